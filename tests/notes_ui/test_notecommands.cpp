/*
 * Runs the main window's commands on notes: new, import, delete, delete all, show all, hide all
 * and cascade. Each test that needs the program starts it on note files written beforehand,
 * triggers the command through its button, menu action or handler, and then compares the note
 * book, the windows, the list and, for deletes, the files. Questions are answered from a queue in
 * the prompter, which also records each message, so an answer has to be queued before the command
 * that asks.
 */
#include "tests/support/ProgramRun.h"
#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteCommands.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "notes/NoteWindows.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Look.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Writes the notes and starts the program at once. The clock is set first, so times taken during
// the run are known, and each note gets its own year from 1990 on, which lets a test tell whose
// time a slot holds after notes have moved.
struct Program : testing::ProgramRun
{
    explicit Program(const QStringList &notes)
    {
        clock.set(*DateTime::encode(2024, 5, 6, 14, 5));
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i], QRect(30, 40, 300, 200), *DateTime::encode(1990 + i, 1, 1, 1, 1));
        start();
    }
};

} // namespace

class TestNoteCommands : public QObject
{
    Q_OBJECT
private slots:
    void newNoteAtNewNoteBounds();
    void newNoteRestylesOnlyItself_data();
    void newNoteRestylesOnlyItself();
    void newStopsAtHundred();
    void importSizeLimit_data();
    void importSizeLimit();
    void importFiltersIgnoreCase();
    void importTakesTheTextAsANoteHoldsIt();
    void deleteMovesNotesAndFilesDown();
    void deleteAsksOnlyForText();
    void deleteQuestionCut();
    void deleteAllEmptiesEverything();
    void showAllRestoresHiddenAndMinimized();
    void cascadePlacesByStep();
};

void TestNoteCommands::newNoteAtNewNoteBounds()
{
    Program p({});
    // Set before the click, since the new window takes its place and size from here.
    p.state->notes.newNoteBounds = QRect(0, 0, 400, 300);
    TfrmNote *announced = nullptr;
    // Catches the window the signal announces, to show that it is the same one the note book holds
    // in slot 1.
    QObject::connect(&p.main->noteWindows(), &NoteWindows::created, [&announced](TfrmNote *w) { announced = w; });
    p.main->findChild<QPushButton *>("btnNew")->click();
    QCOMPARE(p.state->notes.count(), 1);
    TfrmNote *n = p.note(1);
    QVERIFY(n && n->isVisible());
    QCOMPARE(announced, n);
    // An empty note has no line to show, so its caption is the dots alone, in the title and in the
    // list.
    QCOMPARE(n->windowTitle(), QStringLiteral(" ..."));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 1);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(1), QStringLiteral(" ..."));
    QCOMPARE(p.state->notes.slot(1).updated, p.clock.now());
    QVERIFY(p.state->notes.slot(1).alarm.isNoAlarm());
    QCOMPARE(p.state->notes.slot(1).repeat, QStringLiteral("00000000"));
    QTRY_COMPARE(n->restoredBounds(), QRect(0, 0, 400, 300));
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("1 Notes"));
    // An empty note can be deleted, but btnPrn stays disabled for it.
    QVERIFY(p.main->findChild<QPushButton *>("btnDel")->isEnabled());
    QVERIFY(!p.main->findChild<QPushButton *>("btnPrn")->isEnabled());
}

void TestNoteCommands::newNoteRestylesOnlyItself_data()
{
    QTest::addColumn<QString>("styleItem");
    QTest::addColumn<bool>("style3D");
    QTest::newRow("3D") << QStringLiteral("mnu3DStyle") << true;
    QTest::newRow("flat") << QStringLiteral("mnuWindowsDefault") << false;
}

void TestNoteCommands::newNoteRestylesOnlyItself()
{
    QFETCH(QString, styleItem);
    QFETCH(bool, style3D);
    Program p({"one", "two"});
    // Counts how often the look is applied, which the end results alone would not show.
    QSignalSpy restyled(&p.main->noteWindows(), &NoteWindows::lookApplied);
    // The background role tells the styles apart: Button for 3D, Base for flat.
    const auto roleFor = [](bool in3D) { return in3D ? QPalette::Button : QPalette::Base; };

    // A style chosen restyles the main window once, and the notes with it.
    p.main->findChild<QAction *>(styleItem)->trigger();
    QCOMPARE(p.state->settings.style3D, style3D);
    // None is accepted as well as one, because a row may choose the style already in force. The
    // later checks count from this number.
    const qsizetype afterStyle = restyled.size();
    QVERIFY(afterStyle <= 1);
    QCOMPARE(p.main->backgroundRole(), roleFor(style3D));
    QCOMPARE(p.note(2)->backgroundRole(), roleFor(style3D));

    // New notes take that look; the main window, whose look did not change, is left alone.
    QPushButton *add = p.main->findChild<QPushButton *>("btnNew");
    add->click();
    add->click();
    QCOMPARE(p.state->notes.count(), 4);
    // The count must stand still over both clicks, although the new windows do take on the look.
    QCOMPARE(restyled.size(), afterStyle);
    for (int s = 3; s <= 4; ++s) {
        QCOMPARE(p.note(s)->backgroundRole(), roleFor(style3D));
        QCOMPARE(p.note(s)->property(kLookIs3D).toBool(), style3D);
    }

    // The other style reaches the main window again.
    p.main->findChild<QAction *>(style3D ? "mnuWindowsDefault" : "mnu3DStyle")->trigger();
    // Here the style is sure to change, so exactly one more is required.
    QCOMPARE(restyled.size(), afterStyle + 1);
    QCOMPARE(p.main->backgroundRole(), roleFor(!style3D));
    QCOMPARE(p.note(4)->backgroundRole(), roleFor(!style3D));
}

void TestNoteCommands::newStopsAtHundred()
{
    Program p({});
    // Filling up to the limit must raise no message; only the click after the hundredth note does.
    for (int i = 0; i < MaxNotes; ++i)
        p.main->btnNewClick();
    QCOMPARE(p.state->notes.count(), 100);
    QVERIFY(p.prompter.messages.isEmpty());
    p.main->btnNewClick();
    QCOMPARE(p.state->notes.count(), 100);
    QCOMPARE(p.prompter.messages.last().text, QStringLiteral("The maximum number of Notes has been reached."));
    // An empty file is offered, so a refusal can only come from the number of notes and not from
    // the size. The import has its own wording, which names the limit.
    p.main->commands().chooseFile = [] { return std::optional<QString>(QStringLiteral("/dev/null")); };
    p.main->btnOpenClick();
    QCOMPARE(p.prompter.messages.last().text, QStringLiteral("The maximum number of 100 Notes has been reached."));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 100);
}

void TestNoteCommands::importSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("imported");
    // The limit itself is still allowed: 32767 bytes go in, 32768 do not.
    QTest::newRow("at the limit") << 32767 << true;
    QTest::newRow("one byte over") << 32768 << false;
}

void TestNoteCommands::importSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, imported);
    Program p({});
    const QString path = p.path() + "import.txt";
    // The opening line and its two line breaks take 10 + 4 = 14 bytes, so the x's fill the file to
    // exactly the size asked for.
    QVERIFY(WriteFile(path, QByteArray("First line\r\n\r\n") + QByteArray(size - 14, 'x')));
    p.main->commands().chooseFile = [path] { return std::optional<QString>(path); };
    p.main->btnOpenClick();
    QCOMPARE(p.state->notes.count(), imported ? 1 : 0);
    if (imported) {
        QCOMPARE(p.note(1)->windowTitle(), QStringLiteral("First line ..."));
        // Each of the two CR LF pairs becomes a single line break, so 32767 bytes give 32765
        // characters.
        QCOMPARE(p.note(1)->txtNote->toPlainText().size(), size - 2);
        QVERIFY(p.prompter.messages.isEmpty());
    } else {
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].text,
                 path + "\nis too large to be imported. Maximum size is 32767 Bytes");
    }
    // Cancel changes nothing.
    p.main->commands().chooseFile = [] { return std::optional<QString>(); };
    p.main->btnOpenClick();
    QCOMPARE(p.state->notes.count(), imported ? 1 : 0);
}

// The escape and the bell go, while the printable rest of the colour codes stays; the page break
// and both Unicode separators become line breaks, and the break at the very end is dropped. In the
// C++ literal the pieces are kept apart because a hex escape would otherwise swallow the "b" of
// "break" and the "e" of "end".
void TestNoteCommands::importTakesTheTextAsANoteHoldsIt()
{
    Program p({});
    const QString path = p.path() + "import.txt";
    // Page breaks, a terminal's colour codes, a bell and Unicode separators, in UTF-8.
    QVERIFY(WriteFile(path, "\x1b[1mReport\x1b[0m\fpage two\r\n\a"
                      "line\xe2\x80\xa8" "break\xe2\x80\xa9" "end\r\n"));
    p.main->commands().chooseFile = [path] { return std::optional<QString>(path); };
    p.main->btnOpenClick();
    QCOMPARE(p.state->notes.count(), 1);
    // toRawText() is used because toPlainText() turns a line separator into a line break by itself
    // and would hide one left in the text.
    QCOMPARE(p.note(1)->txtNote->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'),
             QStringLiteral("[1mReport[0m\npage two\nline\nbreak\nend"));
    // The first line has only 12 characters; the dots come from the whole text, which has 36.
    QCOMPARE(p.note(1)->windowTitle(), QStringLiteral("[1mReport[0m ..."));
}

void TestNoteCommands::importFiltersIgnoreCase()
{
    const QStringList filters = ImportNameFilters();
    QCOMPARE(filters.size(), 3);
    QVERIFY(filters[0].startsWith("Text Files (TXT) "));
    QVERIFY(filters[1].startsWith("ASCII Files (ASC) "));
    QVERIFY(filters[2].startsWith("All Files "));
    // Takes what follows the last opening bracket, without the closing one, since the name of the
    // filter has brackets of its own.
    const QString pattern = filters[0].section(u'(', -1).chopped(1);
    for (const char *name : {"a.TXT", "a.txt", "a.TxT"})
        QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                     .match(QString::fromLatin1(name)).hasMatch(), name);
    // Guards against a pattern so wide that the matches above would prove nothing.
    QVERIFY(!QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                 .match("a.asc").hasMatch());
}

void TestNoteCommands::deleteMovesNotesAndFilesDown()
{
    Program p({"one", "two", "three", "four"});
    // The bytes are kept from before the delete, to show that the files are moved down and not
    // written anew with other content.
    const QByteArray three = p.file(3);
    const QByteArray four = p.file(4);
    const DateTime updThree = p.state->notes.slot(3).updated;
    // The window must survive the move: the same object is expected in slot 2 afterwards, with its
    // slot number changed.
    TfrmNote *w3 = p.note(3);
    // Given to slot 3 only, so finding it in slot 2 shows that the alarm moves with its note.
    p.state->notes.slot(3).alarm = *DateTime::encode(2025, 1, 1, 9, 30, 1, 1);
    p.main->findChild<NoteList *>("lstOnFile")->select(2);
    p.prompter.queueAnswer(MessageAnswer::Yes);
    p.main->findChild<QPushButton *>("btnDel")->click();
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages[0].text, QStringLiteral("Are you sure you want to delete\n\"two\""));
    QCOMPARE(p.prompter.messages[0].buttons, MessageButtons::YesCancel);
    QCOMPARE(p.state->notes.count(), 3);
    QCOMPARE(p.file(2), three);
    QCOMPARE(p.file(3), four);
    // Three notes are left, so the highest file has to go, or a fourth note would be found at the
    // next start.
    QVERIFY(!QFile::exists(p.path() + "4.JTN"));
    QCOMPARE(p.note(2), w3);
    QCOMPARE(w3->slotNumber(), 2);
    QCOMPARE(p.state->notes.slot(2).updated, updThree);
    QCOMPARE(p.state->notes.slot(2).alarm, *DateTime::encode(2025, 1, 1, 9, 30, 1, 1));
    QVERIFY(!p.state->notes.inUse(4));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 3);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(2), QStringLiteral("three"));
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("3 Notes"));

    // The last note: its file goes, nothing moves.
    p.main->findChild<NoteList *>("lstOnFile")->select(3);
    // Slot 3 now holds "four", which moved down from slot 4 in the first delete.
    p.prompter.queueAnswer(MessageAnswer::Yes);
    p.main->btnDelClick();
    QCOMPARE(p.state->notes.count(), 2);
    QVERIFY(!QFile::exists(p.path() + "3.JTN"));
    QCOMPARE(p.file(2), three);
}

void TestNoteCommands::deleteAsksOnlyForText()
{
    Program p({"text", "more"});
    // Clears the text in the window only, so the question must depend on what the note holds now
    // and not on its file.
    p.note(1)->txtNote->clear();
    p.main->findChild<NoteList *>("lstOnFile")->select(2);
    // Cancel must keep the note although the question was asked, which the message count shows.
    p.prompter.queueAnswer(MessageAnswer::Cancel);
    p.main->btnDelClick();
    QCOMPARE(p.state->notes.count(), 2);
    QCOMPARE(p.prompter.messages.size(), 1);

    p.main->findChild<NoteList *>("lstOnFile")->select(1);
    p.main->btnDelClick();
    // Still one message: the empty note went without a question and no answer had been queued.
    // "more" then moves into slot 1.
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.state->notes.count(), 1);
    QCOMPARE(p.note(1)->txtNote->toPlainText(), QStringLiteral("more"));
}

void TestNoteCommands::deleteQuestionCut()
{
    // 33 characters come before the note's text, so with 300 x's the question would be over 333
    // long; it is cut to 255 in all.
    const QString q = DeleteQuestion(QString(300, u'x'));
    QCOMPARE(q.size(), 255);
    QVERIFY(q.startsWith("Are you sure you want to delete\n\"x"));
}

void TestNoteCommands::deleteAllEmptiesEverything()
{
    Program p({"a", "b"});
    // Cancelled first, to show that both notes stay until the question is answered with Yes.
    p.prompter.queueAnswer(MessageAnswer::Cancel);
    p.main->findChild<QAction *>("mnuDeleteAll")->trigger();
    QCOMPARE(p.state->notes.count(), 2);
    // Moved away from the default on purpose, so the check further down shows that deleting
    // everything resets it.
    p.state->notes.newNoteBounds = QRect(5, 5, 100, 100);
    p.prompter.queueAnswer(MessageAnswer::Yes);
    p.main->findChild<QAction *>("mnuDeleteAll")->trigger();
    QCOMPARE(p.prompter.messages.last().text, QStringLiteral("Are you sure you want to delete all Notes?"));
    QCOMPARE(p.state->notes.count(), 0);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 0);
    QVERIFY(!QFile::exists(p.path() + "1.JTN"));
    QVERIFY(!QFile::exists(p.path() + "2.JTN"));
    QCOMPARE(p.state->notes.newNoteBounds, QRect(0, 0, 400, 300));
    QVERIFY(!p.main->findChild<QPushButton *>("btnDel")->isEnabled());
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("0 Notes"));
}

void TestNoteCommands::showAllRestoresHiddenAndMinimized()
{
    Program p({"a", "b", "c"});
    // One note is minimized, one maximized and one left normal before hiding, so the single Show
    // All below has to deal with three states.
    p.note(2)->showMinimized();
    p.note(3)->showMaximized();
    p.main->findChild<QAction *>("mnuHideAll")->trigger();
    QVERIFY(!p.state->notes.listKey);
    for (int s : {1, 2, 3})
        QVERIFY(p.note(s)->isHidden());
    p.main->findChild<QAction *>("mnuShowAll")->trigger();
    for (int s : {1, 2, 3})
        QVERIFY(p.note(s)->isVisible());
    QVERIFY(!p.note(2)->isMinimized());
    QVERIFY(!p.note(3)->isMaximized());   // came back hidden: normal state
    QVERIFY(p.state->notes.layout);

    // A maximized note that is already visible is left as it is; only one coming out of hiding is
    // put back to normal.
    p.note(3)->showMaximized();
    p.main->findChild<QAction *>("mnuShowAll")->trigger();
    QVERIFY(p.note(3)->isMaximized());
}

void TestNoteCommands::cascadePlacesByStep()
{
    Program p({"a", "b", "c"});
    const int step = p.state->cascadeStep;
    QVERIFY(step > 0);
    p.main->findChild<QAction *>("mnuCascadeAll")->trigger();
    // The corner of the whole virtual desktop, not of the area left free by panels.
    const QPoint origin = QGuiApplication::primaryScreen()->virtualGeometry().topLeft();
    for (int s : {1, 2, 3}) {
        // Offsets grow with the slot and start at zero: with a step of 20, note 3 lies 40 pixels
        // right of and below the corner. The size from the file is kept.
        QTRY_COMPARE(p.note(s)->restoredBounds(),
                     QRect(origin + QPoint((s - 1) * step, (s - 1) * step), QSize(300, 200)));
        QVERIFY(p.note(s)->isVisible());
    }
    // Cascading leaves layout set and listKey cleared, as bringing the notes to the screen does.
    QVERIFY(p.state->notes.layout);
    QVERIFY(!p.state->notes.listKey);
}

QTEST_MAIN(TestNoteCommands)
#include "test_notecommands.moc"
