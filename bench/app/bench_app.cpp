// Start-up, keystroke, typing and shutdown of the real program pieces against bare
// Qt widgets doing the same work, and spelling on against off, in one run. Run with
// QT_QPA_PLATFORM=offscreen.
#include "bench/BenchCommon.h"
#include "tests/support/ProgramRun.h"

#include "notes/NoteJournal.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteHighlighter.h"
#include "notes/NoteTextActions.h"
#include "notes/SpellChecker.h"
#include "shared/Settings.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <unistd.h>
#include <fcntl.h>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The loops below read this many texts and files, and the row titles spell the number out, so they
// change together.
constexpr int Notes = 100;

// One run of the real program that can be started and stopped repeatedly over the same note files.
struct Program : orvane::testing::ProgramRun
{
    void writeNotes(const QStringList &texts)
    {
        // Note n takes texts[n - 1], as notes count from 1. Each window is shifted by 3 pixels,
        // from 23, 23 for note 1 to 320, 320 for note 100.
        for (int n = 1; n <= texts.size(); ++n)
            if (!writeNote(n, texts[n - 1], QRect(20 + n * 3, 20 + n * 3, 300, 200)))
                qFatal("cannot write a note file");
    }

    void start()
    {
        if (!ProgramRun::start())
            qFatal("start-up refused");
        // Showing the window and handling the pending events belong to the start, so callers that
        // time start() pay for them too.
        main->show();
        QApplication::processEvents();
    }

    // Ends the run without its shutdown; the recovery journal it leaves is removed
    // so that the next start finds the same directory.
    void stop()
    {
        // The path must be read while the session still exists; the file itself goes last, after
        // the objects of the run are gone.
        const QString journal = session && session->journal() ? session->journal()->path() : QString();
        main.reset();
        session.reset();
        state.reset();
        QApplication::processEvents();
        if (!journal.isEmpty())
            QFile::remove(journal);
    }
};

// The floor: top-level windows holding a plain text editor each.
struct Bare
{
    std::vector<std::unique_ptr<QWidget>> windows;
    // Each editor is a child of its window and is deleted with it, so these pointers are dead once
    // windows is cleared.
    std::vector<QPlainTextEdit *> editors;

    void add(const QString &text, int n)
    {
        auto w = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(w.get());
        auto *e = new QPlainTextEdit(w.get());
        layout->addWidget(e);
        e->setPlainText(text);
        w->setGeometry(20 + n * 3, 20 + n * 3, 300, 200);
        w->show();
        editors.push_back(e);
        windows.push_back(std::move(w));
    }
};

QString fileText(const QString &path)
{
    // A file that cannot be read ends the benchmark; an empty text instead would make the floor
    // look faster than it is.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read a note file");
    return QString::fromUtf8(f.readAll());
}

void startup(const QStringList &texts, int rounds)
{
    Program p;
    p.writeNotes(texts);
    const Rounds r = alternate(
        rounds,
        [&] {
            // Only the start is on the clock. Taking the run down happens after the time is read,
            // as it does for the bare windows.
            const double ms = elapsedMs([&] { p.start(); });
            p.stop();
            return ms;
        },
        [&] {
            Bare b;
            const double ms = elapsedMs([&] {
                // Same files read, whole, as the floor's loader.
                for (int n = 1; n <= Notes; ++n)
                    b.add(fileText(p.path() + NoteFileName(n)), n);
                QApplication::processEvents();
            });
            b.windows.clear();
            QApplication::processEvents();
            return ms;
        });
    row("start-up: 100 notes x 32767 shown", r, "ms", 2.0);

    // The same start with the recovery journal and without it, and what the journal holds.
    qint64 journalBytes = 0;
    const Rounds j = alternate(
        rounds,
        [&] {
            // The journal has to be measured before stop(), which removes it.
            const double ms = elapsedMs([&] { p.start(); });
            journalBytes = QFileInfo(p.path() + QStringLiteral("JOTPAD.JRN")).size();
            p.stop();
            return ms;
        },
        [&] {
            // The variable holds for the whole process, so it is unset again before the next round
            // starts a run that should keep a journal.
            qputenv("ORVANE_JOURNAL", "off");
            const double ms = elapsedMs([&] { p.start(); });
            p.stop();
            qunsetenv("ORVANE_JOURNAL");
            return ms;
        });
    // The target text is given by hand because the default format keeps two significant digits and
    // would print 1.05 as 1.1.
    row("start-up: journal on vs off", j, "ms", 1.05, "<= 1.05x");
    qint64 noteBytes = 0;
    for (int n = 1; n <= Notes; ++n)
        noteBytes += QFileInfo(p.path() + NoteFileName(n)).size();
    // A single entry makes each median the value itself. With a target of 0.01, note files of 3200
    // KiB in total allow a journal of 32 KiB.
    Rounds size;
    size.add(double(journalBytes) / 1024, double(noteBytes) / 1024);
    row("journal at start: bytes vs the note files", size, "KiB", 0.01);
}

// Per call of the change handler, in microseconds.
void keystroke(const QStringList &texts, int rounds)
{
    // Both runs are the real program and stay up together; the short note is the baseline. A
    // handler whose cost grows with the length of the text shows as a high ratio.
    Program full, tiny;
    full.writeNotes({texts[0]});
    tiny.writeNotes({texts[0].left(10)});
    full.start();
    tiny.start();
    TfrmNote *big = full.main->noteWindow(1);
    TfrmNote *small = tiny.main->noteWindow(1);
    constexpr int Calls = 2000;
    // The handler is called directly, with no change to the text and no event handling in between.
    // 50 ms for the 2000 calls gives 25 us per call.
    auto run = [](TfrmNote *w) {
        return elapsedMs([w] {
                   for (int i = 0; i < Calls; ++i)
                       w->txtNoteChange();
               }) * 1000.0 / Calls;
    };
    const Rounds r = alternate(rounds, [&] { return run(big); }, [&] { return run(small); });
    row("keystroke: change handler, 32767 vs 10 chars", r, "us", 2.0);
}

// Activates the note and puts the caret at position, for keys sent to it.
void TypeInto(TfrmNote *note, int position)
{
    note->activateWindow();
    note->txtNote->setFocus();
    QTextCursor c = note->txtNote->textCursor();
    c.setPosition(position);
    note->txtNote->setTextCursor(c);
}

// One typed character and one backspace, event to handlers done, per key, in
// microseconds. The text leaves room for the typed characters under the limit.
void typing(const QStringList &texts, int rounds)
{
    const QString text = texts[0].left(32000);
    Program p;
    p.writeNotes({text});
    p.start();
    TfrmNote *note = p.main->noteWindow(1);
    note->activateWindow();
    note->txtNote->setFocus();
    QWidget bareWindow;
    auto *layout = new QVBoxLayout(&bareWindow);
    auto *bare = new QPlainTextEdit(&bareWindow);
    layout->addWidget(bare);
    bare->setPlainText(text);
    bareWindow.show();
    QApplication::processEvents();
    // Both carets go to the middle of the 32000 characters, so each editor has the same amount of
    // text behind the caret to deal with. The cast gives both list elements one type, which the
    // braced list needs.
    for (QPlainTextEdit *e : {static_cast<QPlainTextEdit *>(note->txtNote), bare}) {
        QTextCursor c = e->textCursor();
        c.setPosition(16000);
        e->setTextCursor(c);
    }
    constexpr int Keys = 200;
    // Every X is taken back by a Backspace, so each round starts from the same text. 20 ms for the
    // 400 keys gives 50 us per key. Events still waiting are handled after the clock is read, so
    // they do not fall into the other side's run.
    auto run = [](QWidget *editor) {
        const double ms = elapsedMs([editor] {
            for (int i = 0; i < Keys; ++i) {
                QTest::keyClick(editor, Qt::Key_X);
                QTest::keyClick(editor, Qt::Key_Backspace);
            }
        });
        QApplication::processEvents();
        return ms * 1000.0 / (2 * Keys);
    };
    const Rounds r = alternate(rounds, [&] { return run(note->txtNote); }, [&] { return run(bare); });
    // Keys that went astray would make the timing meaningless, and a lost X or Backspace shows
    // here as a changed text.
    if (note->txtNote->toPlainText() != text || bare->toPlainText() != text)
        qFatal("typing left the texts changed");
    row("typing: one key in a note of 32000 chars", r, "us", 1.5);

    // The same window with the recovery journal told of every change, and in a run
    // that keeps none.
    if (!p.session->journalRecorder())
        qFatal("the program started without its recovery journal");
    // The first run is already up with its journal, so the variable is set just for this second
    // start. The checks on either side make sure that one run records and the other does not.
    Program unjournalled;
    unjournalled.writeNotes({text});
    qputenv("ORVANE_JOURNAL", "off");
    unjournalled.start();
    qunsetenv("ORVANE_JOURNAL");
    if (unjournalled.session->journalRecorder())
        qFatal("the run that keeps no journal keeps one");
    TfrmNote *plain = unjournalled.main->noteWindow(1);
    TypeInto(plain, 16000);
    QApplication::processEvents();
    const Rounds j = alternate(rounds, [&] { return run(note->txtNote); }, [&] { return run(plain->txtNote); });
    row("typing: journal on vs off", j, "us", 1.1);
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // The temporary file lies beside the target, so the rename stays within one directory. The
    // bytes are flushed to the system and synced before the rename, so the new name never stands
    // for data that has not reached the disk. Any failed step returns false and leaves the old
    // file in place.
    const QString temp = path + QStringLiteral(".tmp");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()
        || ::fsync(f.handle()) != 0)
        return false;
    f.close();
    return ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
}

void save(const QStringList &texts, int rounds)
{
    Program p;
    p.writeNotes(texts);
    QList<QByteArray> written;
    QTemporaryDir plain;
    const Rounds r = alternate(
        rounds,
        [&] {
            p.start();
            // Only the close query is timed; the start before it and the teardown after it are
            // left out.
            const double ms = elapsedMs([&] { p.main->FormCloseQuery(); });
            // The first shutdown's files supply the bytes for the plain writer, so both sides
            // write the same content. This relies on alternate() running the program first in
            // round 0.
            if (written.isEmpty())
                for (int n = 1; n <= Notes; ++n) {
                    QFile f(p.path() + NoteFileName(n));
                    if (!f.open(QIODevice::ReadOnly))
                        qFatal("shutdown lost a note file");
                    written.append(f.readAll());
                }
            p.stop();
            return ms;
        },
        [&] {
            if (written.isEmpty()) // the program's round runs first
                qFatal("no bytes to write");
            const double ms = elapsedMs([&] {
                for (int n = 1; n <= Notes; ++n)
                    if (!writeAtomically(plain.path() + u'/' + NoteFileName(n), written[n - 1]))
                        qFatal("plain write failed");
                // The program makes its renames durable too.
                const int fd = ::open(QFile::encodeName(plain.path()).constData(), O_RDONLY);
                ::fsync(fd);
                ::close(fd);
            });
            return ms;
        });
    // Each start reads what the previous shutdown wrote, so a change made by any save along the
    // way would still show against the bytes of the first.
    for (int n = 1; n <= Notes; ++n) {
        QFile f(p.path() + NoteFileName(n));
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != written[n - 1])
            qFatal("a note changed over the shutdowns");
    }
    row("save: shutdown writing 100 x 32767", r, "ms", 1.5);
}

// Spelling on against off: the start with 100 notes of 32000 characters, the check of
// all of them that follows when the program is idle, and typing in one of them.
void spelling(const QStringList &all, int rounds)
{
    QStringList texts;
    for (const QString &t : all)
        texts.append(t.left(32000));
    SpellChecker &checker = SpellChecker::forUser();
    if (!checker.available())
        qFatal("no dictionary: run scripts/install-deps.sh");
    Program p;
    p.writeNotes(texts);
    const QString ini = p.path() + QLatin1String(SettingsFileName);
    SettingsRecord off = SettingsRecord::defaultsWithoutFile();
    off.spelling = false;
    // With spelling on there is no settings file and the program starts from its defaults; with it
    // off, a file that says so is written first. That file work stays off the clock, and the
    // callers check that the checker really followed.
    auto startWith = [&](bool on) {
        QFile::remove(ini);
        if (!on && !SaveSettings(p.path(), off))
            qFatal("cannot write the settings file");
        return elapsedMs([&] { p.start(); });
    };
    const Rounds r = alternate(
        rounds,
        [&] {
            const double ms = startWith(true);
            if (!checker.wanted())
                qFatal("spelling did not come on");
            p.stop();
            return ms;
        },
        [&] {
            const double ms = startWith(false);
            if (checker.wanted())
                qFatal("spelling did not go off");
            p.stop();
            return ms;
        });
    row("start-up: 100 x 32000, spelling on vs off", r, "ms", 1.05, "<= 1.05x");
    // What the start leaves for the idle time: the spelling of every line of every note.
    // Measured apart, so the memory it leaves does not weigh on the starts above.
    startWith(true);
    const double checkAll = elapsedMs([] { NoteHighlighter::checkAllNotesNow(); });
    p.stop();
    QFile::remove(ini);
    Rounds later;
    // The baseline is the median start with spelling on, so the ratio tells how many starts the
    // idle check is worth: 5000 ms against 500 ms gives 10.
    later.add(checkAll, r.medianProgram());
    row("spelling of 100 x 32000 when idle, vs start-up", later, "ms", 100, "(idle)");

    Program one;
    one.writeNotes({texts[0]});
    one.start();
    TfrmNote *note = one.main->noteWindow(1);
    TypeInto(note, 16000);
    NoteHighlighter *h = note->popText->highlighter();
    constexpr int Keys = 200;
    // The same window serves both sides and only the checker's switch differs. The full check and
    // the pending events are finished before the clock starts, so the time covers the keys and not
    // the switching.
    auto run = [&](bool on) {
        checker.setWanted(on);
        h->checkAllNow();
        QApplication::processEvents();
        const double ms = elapsedMs([&] {
            for (int i = 0; i < Keys; ++i) {
                QTest::keyClick(note->txtNote, Qt::Key_X);
                QTest::keyClick(note->txtNote, Qt::Key_Backspace);
            }
        });
        return ms * 1000.0 / (2 * Keys);
    };
    const Rounds t = alternate(rounds, [&] { return run(true); }, [&] { return run(false); });
    // The last run may have left the switch off: with 7 rounds, round 6 runs the program side
    // first and ends with spelling off.
    checker.setWanted(true);
    if (note->txtNote->toPlainText() != texts[0])
        qFatal("typing left the text changed");
    row("typing: 32000 chars, spelling on vs off", t, "us", 1.1, "<= 1.1x");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An unset, unreadable, zero or negative value falls back to 7 rounds. With an odd number the
    // median is a measured round, not the mean of two.
    const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 7;
    const QStringList texts = noteTexts(Notes, NoteTextLimit);
    // Without arguments every part runs; otherwise just the named ones, so "typing save" runs
    // those two, in the order below.
    auto want = [&](const char *name) { return args.size() < 2 || args.contains(QLatin1String(name)); };
    if (want("startup"))
        startup(texts, rounds);
    if (want("keystroke"))
        keystroke(texts, rounds);
    if (want("typing"))
        typing(texts, rounds);
    if (want("save"))
        save(texts, rounds);
    if (want("spelling"))
        spelling(texts, rounds);
    // A missed target does not change the exit code; it is told by the verdict in its row.
    return 0;
}
