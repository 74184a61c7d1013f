/*
 * Runs the whole program on a temporary directory, ends it with or without its shutdown, and
 * starts it again to see what the recovery journal brings back. Most tests follow one path: write
 * note files, start a Run, edit through its windows, call crash, then start a second Run on the
 * same directory and compare windows, messages and files. The directory is the state the runs
 * share, so the first Run sits in a block of its own or is crashed before the next one starts.
 * Other tests read the journal itself or plant something in its place.
 */
#include "notes/DirectorySync.h"
#include "notes/JournalRecorder.h"
#include "notes/NoteList.h"
#include "notes/RecoveryJournal.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// One run of the program on a program directory that outlives it.
struct Run : ProgramRun
{
    // A fixed clock keeps times written by the program the same from run to run.
    explicit Run(const QString &dir) : ProgramRun(dir) { clock.set(*DateTime::encode(2026, 12, 22, 9, 0)); }
    // The program ends without its shutdown, as after a crash or a kill.
    void crash()
    {
        // Flushed first, so that the last edits are in the journal whatever the timer has done.
        // FormCloseQuery is not called, so the note files are not saved and the journal stays.
        session->flushJournal();
        main.reset();
        session.reset();
        state.reset();
    }
    // Slots count from 1 and close up after a deletion, so a slot is not a lasting name for a
    // note.
    QString text(int slot) const { return main->noteWindow(slot)->noteText(); }
};

void writeNote(const QString &dir, int n, const QString &text, QRect bounds = {})
{
    NoteRecord r;
    r.text = text;
    // Without bounds the note number sets the position: note 2 lies at x = 80.
    r.bounds = bounds.isNull() ? QRect(40 * n, 50, 300, 200) : bounds;
    r.state = 0;
    r.updated = *DateTime::encode(1997, 3, 7, 14, 5);
    // A failure here is recorded and ends this function alone; the calling test runs on.
    QVERIFY(WriteFile(dir + NoteFileName(n), FormatNoteFile(r)));
}

// Lines of 80 characters up to the length.
QString lines(qsizetype length, char letter)
{
    QString t;
    while (t.size() < length)
        t += QString(79, QLatin1Char(letter)) + u'\n';
    // Cuts what the last line has too much: length 100 first grows to 160. Lengths that are
    // multiples of 80, such as 32000, end with a line break.
    t.truncate(length);
    return t;
}

} // namespace

class TestNoteJournal : public QObject
{
    Q_OBJECT
private slots:
    void crashAfterEditsRecoversThem();
    void unchangedRunLeavesFilesAsTheyWere();
    void normalShutdownRemovesJournal();
    void damagedJournalIsKeptAndNotApplied();
    void unwritableJournalSaidOnce();
    void untouchedNotesStayOutOfJournal();
    void loadedNotesNamedByTheirFiles();
    void longNoteRecoveredAfterCrash();
    void plantedLinkNeverWrittenThrough_data();
    void plantedLinkNeverWrittenThrough();
    void sameJournalNotKeptTwice();
    void rewrittenUnchangedNoteStillRecovered();
    void changesFromElsewhereAfterACrashKept_data();
    void changesFromElsewhereAfterACrashKept();
};

void TestNoteJournal::crashAfterEditsRecoversThem()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    writeNote(dir, 2, QStringLiteral("Bravo"));
    writeNote(dir, 3, QStringLiteral("Charlie"));
    {
        Run run(dir);
        QVERIFY(run.start());
        // Delete the second note (asks, answered Yes), change the first, create one.
        run.main->findChild<NoteList *>("lstOnFile")->select(2);
        // Queued before the click, since the question is asked and answered within btnDelClick.
        run.prompter.queueAnswer(MessageAnswer::Yes);
        run.main->btnDelClick();
        QCOMPARE(run.state->notes.count(), 2);
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha, changed"));
        run.main->btnNewClick();
        // Three notes less the deleted one leave two, so the new note gets slot 3.
        run.main->noteWindow(3)->txtNote->setPlainText(QStringLiteral("Delta, created"));
        run.crash();
    }
    // The files are as the deletion left them: the edits exist only in the journal.
    QVERIFY(ReadFile(dir + "1.JTN").startsWith("Alpha\r\n"));
    QVERIFY(QFile::exists(dir + "JOTPAD.JRN"));

    Run again(dir);
    QVERIFY(again.start());
    QCOMPARE(again.state->notes.count(), 3);
    QCOMPARE(again.text(1), QStringLiteral("Alpha, changed"));
    // Charlie moved up when Bravo was deleted; recovery must neither bring Bravo back nor leave a
    // gap.
    QCOMPARE(again.text(2), QStringLiteral("Charlie"));
    QCOMPARE(again.text(3), QStringLiteral("Delta, created"));
    QCOMPARE(again.main->findChild<NoteList *>("lstOnFile")->itemCount(), 3);
    // Told once, written to the files at once, and the old journal gone.
    QCOMPARE(again.prompter.messages.size(), 1);
    QVERIFY(again.prompter.messages.first().text.contains(QStringLiteral("recovered")));
    QVERIFY(ReadFile(dir + "1.JTN").startsWith("Alpha, changed\r\n"));
    QVERIFY(ReadFile(dir + "2.JTN").startsWith("Charlie\r\n"));
    QVERIFY(ReadFile(dir + "3.JTN").startsWith("Delta, created\r\n"));
    // The recovered notes take over the existing files, so three notes may not end up as four.
    QVERIFY(!QFile::exists(dir + "4.JTN"));
    // A second crash right away loses nothing either.
    again.crash();
    Run third(dir);
    QVERIFY(third.start());
    QCOMPARE(third.state->notes.count(), 3);
    QCOMPARE(third.text(3), QStringLiteral("Delta, created"));
    // Files and new journal agree after the first recovery, so the next start has nothing to
    // report.
    QVERIFY(third.prompter.messages.isEmpty());
}

void TestNoteJournal::unchangedRunLeavesFilesAsTheyWere()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    writeNote(dir, 2, QStringLiteral("Bravo\nsecond line"));
    const auto before = FilesIn(dir);
    {
        Run run(dir);
        QVERIFY(run.start());
        // The journal is left behind but holds no change, so the next start must neither announce
        // a recovery nor rewrite a file.
        run.crash();
    }
    Run again(dir);
    QVERIFY(again.start());
    QVERIFY(again.prompter.messages.isEmpty());
    auto after = FilesIn(dir);
    after.remove(QStringLiteral("JOTPAD.JRN"));   // the new run's own journal
    QCOMPARE(after, before);
}

void TestNoteJournal::normalShutdownRemovesJournal()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    Run run(dir);
    QVERIFY(run.start());
    QVERIFY(QFile::exists(dir + "JOTPAD.JRN"));
    run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha and more"));
    // The regular way out: it saves the notes to their files and then has no more use for the
    // journal.
    run.main->FormCloseQuery();
    QVERIFY(!QFile::exists(dir + "JOTPAD.JRN"));
    QVERIFY(ReadFile(dir + "1.JTN").startsWith("Alpha and more\r\n"));
}

void TestNoteJournal::damagedJournalIsKeptAndNotApplied()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    {
        Run run(dir);
        QVERIFY(run.start());
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha, changed"));
        run.crash();
    }
    QByteArray journal = ReadFile(dir + "JOTPAD.JRN");
    // A third of the way in, the damage has further records behind it and cannot pass for a torn
    // end. XOR with a value other than 0 is sure to change the byte.
    journal[journal.size() / 3] = char(journal[journal.size() / 3] ^ 0x55);
    QVERIFY(WriteFile(dir + "JOTPAD.JRN", journal));
    Run again(dir);
    QVERIFY(again.start());
    // The file's text counts, not the edit: nothing is taken from a damaged journal, not even
    // records that might be intact.
    QCOMPARE(again.text(1), QStringLiteral("Alpha"));
    QCOMPARE(again.prompter.messages.size(), 1);
    // The hyphen in the pattern leaves out JOTPAD.JRN, which the second run has written for
    // itself.
    const QStringList kept = QDir(dir).entryList({QStringLiteral("JOTPAD-*.JRN")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(ReadFile(dir + kept.first()), journal);
    QVERIFY(again.prompter.messages.first().text.contains(kept.first()));
}

void TestNoteJournal::unwritableJournalSaidOnce()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    // The journal is written under a temporary name first; a directory there
    // stops it for every user, root included.
    QVERIFY(QDir(dir).mkdir(QStringLiteral("JOTPAD.JRN.new")));
    Run run(dir);
    QVERIFY(run.start());
    QCOMPARE(run.prompter.messages.size(), 1);
    QVERIFY(run.prompter.messages.first().text.contains(QStringLiteral("recovery copy")));
    // After a failed start the session holds no recorder, so code that asks for it has to expect
    // null.
    QVERIFY(run.session->journalRecorder() == nullptr);
    run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha typed"));
    run.main->FormCloseQuery();
    // Neither typing nor closing repeats the message, and the save to the note files works without
    // a journal.
    QCOMPARE(run.prompter.messages.size(), 1);
    QVERIFY(ReadFile(dir + "1.JTN").startsWith("Alpha typed\r\n"));
}

void TestNoteJournal::untouchedNotesStayOutOfJournal()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    // Differing letters and positions, so that one note taken for another would show.
    for (int n = 1; n <= 100; ++n)
        writeNote(dir, n, lines(32000, char('a' + n % 26)), QRect(10 + 3 * n, 10 + 2 * n, 300, 200));
    auto journal = [&] {
        return ParseJournal(ReadFile(dir + "JOTPAD.JRN"), dir);
    };
    QString run8;
    {
        Run run(dir);
        QVERIFY(run.start());
        // The windows report their moves and sizes; none of it changes a note.
        QTest::qWait(JournalRecorder::QuietIntervalMs + 300);
        run.session->flushJournal();
        const qint64 size = QFileInfo(dir + "JOTPAD.JRN").size();
        // The texts come to 3.2 MB; 16 KiB can hold references to the hundred files but not their
        // contents.
        QVERIFY2(size < 16 * 1024, qPrintable(QString::number(size)));
        JournalReading r = journal();
        QCOMPARE(r.status, JournalStatus::Recovered);
        QCOMPARE(r.state.files.size(), 100);
        QVERIFY(r.state.notes.isEmpty());

        // Taken from the window, as that is the text the second run has to show again.
        run8 = run.text(8);
        QTest::keyClicks(run.main->noteWindow(7)->txtNote, QStringLiteral("typed"));
        run.session->flushJournal();
        r = journal();
        QCOMPARE(r.state.notes.keys().size(), 1);
        // Just one note is written whole, so the first entry is the edited one and its id need not
        // be known.
        QVERIFY(r.state.notes.cbegin()->text.contains(QStringLiteral("typed")));
        run.crash();
    }
    Run again(dir);
    QVERIFY(again.start());
    QCOMPARE(again.state->notes.count(), 100);
    QVERIFY(again.text(7).contains(QStringLiteral("typed")));
    QCOMPARE(again.text(8), run8);
    QVERIFY(ReadFile(dir + "7.JTN").contains("typed"));
}

void TestNoteJournal::loadedNotesNamedByTheirFiles()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("short"));
    writeNote(dir, 2, lines(32000, 'q'));
    writeNote(dir, 3, QString());
    // Six characters but nine bytes in UTF-8, so a size counted in characters would not match the
    // file.
    writeNote(dir, 4, QStringLiteral("caf\u00e9 \u20ac"));
    Run run(dir);
    QVERIFY(run.start());
    run.session->flushJournal();
    const JournalReading r = ParseJournal(ReadFile(dir + "JOTPAD.JRN"), dir);
    QCOMPARE(r.status, JournalStatus::Recovered);
    // Sorted by file number, which gives the keys a fixed order to compare.
    QMap<int, JournalFileRef> byNumber;
    for (const JournalFileRef &ref : r.state.files)
        byNumber.insert(ref.number, ref);
    // Each note is named by the size and CRC-32 of its file as it lies on disk; an empty
    // note has no file to be named by after a save, so it is kept whole.
    QCOMPARE(byNumber.keys(), (QList<int>{1, 2, 4}));
    for (int n : {1, 2, 4}) {
        const QByteArray bytes = ReadFile(dir + NoteFileName(n));
        QCOMPARE(byNumber.value(n).size, qint64(bytes.size()));
        QCOMPARE(byNumber.value(n).crc, Crc32(bytes));
    }
}

void TestNoteJournal::longNoteRecoveredAfterCrash()
{
    // Far above what one record of the journal takes.
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    const QString big = lines(3'000'000, 'x');
    writeNote(dir, 1, QStringLiteral("Small"));
    writeNote(dir, 2, big);
    QString loaded;
    {
        Run run(dir);
        QVERIFY(run.start());
        loaded = run.text(2);
        // Makes sure the text was not shortened on loading; otherwise the comparison at the end
        // would prove little.
        QVERIFY(loaded.size() > 2'900'000);
        QTextCursor c(run.main->noteWindow(2)->txtNote->document());
        c.movePosition(QTextCursor::End);
        // Inserts at the end through the document, so the long text changes in place and is not
        // set anew.
        c.insertText(QStringLiteral(" end"));
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Small, changed"));
        run.crash();
    }
    Run again(dir);
    QVERIFY(again.start());
    QCOMPARE(again.prompter.messages.size(), 1);
    QVERIFY(again.prompter.messages.first().text.contains(QStringLiteral("recovered")));
    QCOMPARE(again.text(1), QStringLiteral("Small, changed"));
    // The journal has to give back the full text in several pieces, with the short edit of the
    // other note beside it.
    QVERIFY(again.text(2) == loaded + QStringLiteral(" end"));
}

void TestNoteJournal::plantedLinkNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("temporary name, to a file") << QStringLiteral("JOTPAD.JRN.new") << true;
    // With a dangling link, writing through it would create the target, so the check is that the
    // target still does not exist.
    QTest::newRow("temporary name, dangling") << QStringLiteral("JOTPAD.JRN.new") << false;
    QTest::newRow("journal name, to a file") << QStringLiteral("JOTPAD.JRN") << true;
    QTest::newRow("journal name, dangling") << QStringLiteral("JOTPAD.JRN") << false;
}

void TestNoteJournal::plantedLinkNeverWrittenThrough()
{
    QFETCH(QString, linkName);
    QFETCH(bool, targetExists);
    QTemporaryDir tmp;
    QTemporaryDir outside;
    const QString dir = tmp.path() + u'/';
    const QString target = outside.path() + QStringLiteral("/precious");
    const QByteArray precious("someone else's file\n");
    if (targetExists)
        QVERIFY(WriteFile(target, precious));
    // In place before the program starts, so the very first journal written meets the link.
    QVERIFY(QFile::link(target, dir + linkName));
    writeNote(dir, 1, QStringLiteral("Alpha"));
    {
        Run run(dir);
        QVERIFY(run.start());
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha typed"));
        run.crash();
    }
    // Nothing may have reached the target: an existing file keeps its bytes, a missing one stays
    // missing.
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(ReadFile(target), precious);
    // The journal is the program's own file, and it works.
    QVERIFY(!QFileInfo(dir + "JOTPAD.JRN").isSymLink());
    QVERIFY(!QFileInfo::exists(dir + "JOTPAD.JRN.new"));
    Run again(dir);
    QVERIFY(again.start());
    QCOMPARE(again.text(1), QStringLiteral("Alpha typed"));
    again.main->FormCloseQuery();
    // Checked again, because recovery and shutdown replace and remove files under the same names
    // as the link.
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(ReadFile(target), precious);
}

void TestNoteJournal::sameJournalNotKeptTwice()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    // Well-formed but made for another directory, so it is set aside and not applied.
    const QByteArray unusable = EncodeHeaderRecord(QStringLiteral("/elsewhere/")) + EncodeOrderRecord({});
    for (int start = 0; start < 2; ++start) {
        // The same bytes are put back for the second start, which then finds an equal copy already
        // kept.
        QVERIFY(WriteFile(dir + "JOTPAD.JRN", unusable));
        Run run(dir);
        QVERIFY(run.start());
        // The user is told at both starts, even when no second copy is made.
        QCOMPARE(run.prompter.messages.size(), 1);
        run.main->FormCloseQuery();
    }
    const QStringList kept = QDir(dir).entryList({QStringLiteral("JOTPAD*.JRN*")});
    // The pattern also covers the journal and its temporary name. After a regular end both are
    // gone, which leaves the one kept copy.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(ReadFile(dir + kept.first()), unusable);
}

// A save that did not end may leave an unchanged note rewritten in other bytes (here its
// Windows-1252 file written again as UTF-8): recovery keeps that note and still brings back
// the typing of the others.
void TestNoteJournal::rewrittenUnchangedNoteStillRecovered()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    // The byte E9 is é in Windows-1252 but not valid UTF-8 when followed by a space. Position,
    // state and time equal those of the record built further down, so the two files differ in
    // their bytes but not in the note.
    QVERIFY(WriteFile(dir + "2.JTN", "Caf\xe9 list\r\n\r\n{*  80  50 300 200" "0" "199703071405" "000101010101" "00000000" "*}"));
    {
        Run run(dir);
        QVERIFY(run.start());
        QCOMPARE(run.text(2), QStringLiteral("Caf\u00e9 list"));
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha, changed"));
        run.crash();
    }
    // What the interrupted save had put in place of the second file.
    NoteRecord r;
    r.text = QStringLiteral("Caf\u00e9 list");
    r.bounds = QRect(80, 50, 300, 200);
    r.state = 0;
    r.updated = *DateTime::encode(1997, 3, 7, 14, 5);
    // In UTF-8 the é takes two bytes, so size and CRC-32 no longer match the reference in the
    // journal. Recovery may not take that for a reason to drop the whole journal.
    QVERIFY(WriteFile(dir + "2.JTN", FormatNoteFile(r)));
    Run again(dir);
    QVERIFY(again.start());
    QCOMPARE(again.state->notes.count(), 2);
    QCOMPARE(again.text(1), QStringLiteral("Alpha, changed"));
    QCOMPARE(again.text(2), QStringLiteral("Caf\u00e9 list"));
    QCOMPARE(again.prompter.messages.size(), 1);
    QVERIFY(again.prompter.messages.first().text.contains(QStringLiteral("recovered")));
}

void TestNoteJournal::changesFromElsewhereAfterACrashKept_data()
{
    // Alpha, Bravo, Charlie; this run changes Alpha and crashes; then another machine's
    // save changes the files before the next start here.
    QTest::addColumn<QStringList>("elsewhere");   // "N text": note file N now holds text
    QTest::addColumn<QStringList>("recovered");
    const QString other = OtherMachineMark();
    QTest::newRow("nothing") << QStringList{} << QStringList{"Alpha, here", "Bravo", "Charlie"};
    QTest::newRow("a note unchanged here") << QStringList{"2 Bravo, there"}
                                           << QStringList{"Alpha, here", "Bravo, there", "Charlie"};
    // Both sides changed the same note, so both texts are kept: the one typed here stays in its
    // place, the other is added at the end behind the mark.
    QTest::newRow("the note changed here") << QStringList{"1 Alpha, there"}
        << QStringList{"Alpha, here", "Bravo", "Charlie", other + "Alpha, there"};
    // The journal does not know file 4, which must be taken as a new note and not as a leftover.
    QTest::newRow("a new note") << QStringList{"4 Delta"} << QStringList{"Alpha, here", "Bravo", "Charlie", "Delta"};
}

void TestNoteJournal::changesFromElsewhereAfterACrashKept()
{
    QFETCH(QStringList, elsewhere);
    QFETCH(QStringList, recovered);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    writeNote(dir, 1, QStringLiteral("Alpha"));
    writeNote(dir, 2, QStringLiteral("Bravo"));
    writeNote(dir, 3, QStringLiteral("Charlie"));
    {
        Run run(dir);
        QVERIFY(run.start());
        run.main->noteWindow(1)->txtNote->setPlainText(QStringLiteral("Alpha, here"));
        run.crash();
    }
    // The part before the first blank is the file number, the rest is the text: "2 Bravo, there"
    // writes "Bravo, there" to note file 2.
    for (const QString &change : elsewhere)
        writeNote(dir, change.section(' ', 0, 0).toInt(), change.section(' ', 1));
    Run again(dir);
    QVERIFY(again.start());
    QStringList texts;
    // Read in slot order, so the comparison covers the order of the notes as well as their texts.
    for (int s = 1; s <= again.state->notes.count(); ++s)
        texts << again.text(s);
    QCOMPARE(texts, recovered);
    QCOMPARE(again.main->findChild<NoteList *>("lstOnFile")->itemCount(), recovered.size());
    // Put in their files at once.
    QStringList saved;
    // Stops at the first number without a file, so a gap in the numbering shows up as missing
    // texts.
    for (int n = 1; QFile::exists(dir + NoteFileName(n)); ++n)
        saved << ParseNoteFile(ReadFile(dir + NoteFileName(n)), DateTime()).note.text;
    QCOMPARE(saved, recovered);
}

QTEST_MAIN(TestNoteJournal)
#include "test_notejournal.moc"
