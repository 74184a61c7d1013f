/*
 * Runs the note program inside the test process and checks its main window from start to shutdown.
 * Apart from the tests of IsInstallationMode, ClampToScreen and LookFor, which call plain
 * functions, each test builds its own Program, so no notes or settings carry over between tests.
 * The usual path is to write numbered note files into p.path(), call start() to load them, act
 * through named child widgets, handlers or synthetic events, and then read back widgets, p.state,
 * recorded prompts or files. Note files, stored settings and queued answers must be in place
 * before start(), because loading and its questions happen there. Tests of saving call close() or
 * press Ctrl+Q and look at the files afterwards.
 */
#include "app/About.h"
#include "app/CommandLine.h"
#include "alarm/AlarmTimer.h"
#include "app/Primer.h"
#include "tests/support/ProgramRun.h"
#include "shared/ProgramState.h"
#include "notes/NoteWindows.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/HelpViewer.h"
#include "platform/Prompter.h"
#include "translations/Translations.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBrowser>
#include <QHelpEvent>
#include <QDialog>
#include <QTimer>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Hides the base writeNote, whose result has to be tested, behind a void one that does the
// checking, so a test can write a note in one plain statement. The base class still supplies
// start(), path(), file() and the members the tests read.
struct Program : testing::ProgramRun
{
    // QVERIFY returns from this helper only. If a file can't be written the test is marked as
    // failed, but its remaining lines still run, so the first failure reported is the one to look
    // at.
    void writeNote(int n, const QString &text, QRect bounds = {40, 50, 300, 200})
    {
        QVERIFY(ProgramRun::writeNote(n, text, bounds));
    }
};

} // namespace

// Qt Test calls the private slots by itself, in the order declared here. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once per
// row and takes its values with QFETCH.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void setupModeParameter_data();
    void setupModeParameter();
    void layoutAt281();
    void clampToScreen_data();
    void clampToScreen();
    void firstActivationPullsWindowOntoScreen();
    void lookMargins_data();
    void lookMargins();
    void startWithoutNotes();
    void startLoadsNotesIntoWindowsAndList();
    void failedNoteStopsLoading();
    void atMostHundredNotesLoad();
    void listStatusEnabling_data();
    void listStatusEnabling();
    void ctrlArrowsWrap_data();
    void ctrlArrowsWrap();
    void keysInAnyStateAreSafe();
    void viewCommandsReachEveryNote();
    void checkableItemsReadWithTheirMarks_data();
    void checkableItemsReadWithTheirMarks();
    void countLabelOnTheClocksLine();
    void listKeyFlagSwallowsOneKeyUp();
    void aboutWindowWhiteWithRedLine_data();
    void aboutWindowWhiteWithRedLine();
    void printFollowsKeyboardSelection_data();
    void printFollowsKeyboardSelection();
    void minimisingMainKeepsNotesUp();
    void helpOpensAndShutdownClosesIt();
    void contextHelpOpensItsTopic();
    void helpSpeaksTheProgramsLanguage_data();
    void helpSpeaksTheProgramsLanguage();
    void shutdownWritesNotesAndSettings();
    void shutdownFilesHoldWhatTheWindowsHold_data();
    void shutdownFilesHoldWhatTheWindowsHold();
    void ctrlQEndsTheProgram_data();
    void ctrlQEndsTheProgram();
    void unwritableSettingsStillSavesNotes();
    void cdromNoEndsWithoutReading();
    void cdromYesWritesNothing();
};

// args[0] is the program's own name, so the word is looked for in args[1] alone. Case is ignored,
// but the whole word must match: "SeTuP" counts, "SETUPX" does not, and neither does "SETUP"
// standing behind another parameter.
void TestMainWindow::setupModeParameter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("setup");
    QTest::newRow("capitals") << QStringList{"jotpad", "SETUP"} << true;
    QTest::newRow("small letters") << QStringList{"jotpad", "setup"} << true;
    QTest::newRow("mixed") << QStringList{"jotpad", "SeTuP"} << true;
    QTest::newRow("second parameter") << QStringList{"jotpad", "x", "SETUP"} << false;
    QTest::newRow("none") << QStringList{"jotpad"} << false;
    QTest::newRow("longer word") << QStringList{"jotpad", "SETUPX"} << false;
}

void TestMainWindow::setupModeParameter()
{
    QFETCH(QStringList, args);
    QFETCH(bool, setup);
    QCOMPARE(IsInstallationMode(args), setup);
}

// Pins the pixel layout for a client area 281 wide. Five buttons of 46 end at 230, and the exit
// button takes the remaining 51, so the row closes exactly at 281. The list runs from 6 to 275,
// which leaves the same margin of 6 on both sides, and the clock label ends at 275 too (94 + 181).
void TestMainWindow::layoutAt281()
{
    Program p;
    QVERIFY(p.start());
    p.main->show();
    // The inner area is sized, not the window, because the expected numbers are relative to it.
    // FormResize is then called by hand so that the layout is computed for this size before the
    // checks read it.
    p.main->findChild<QWidget *>("clientArea")->resize(281, 361);
    p.main->FormResize();
    QPushButton *buttons[] = {p.main->findChild<QPushButton *>("btnNew"), p.main->findChild<QPushButton *>("btnOpen"), p.main->findChild<QPushButton *>("btnDel"),
                              p.main->findChild<QPushButton *>("btnPrn"), p.main->findChild<QPushButton *>("btnHelp")};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(buttons[i]->geometry(), QRect(46 * i, 0, 46, 42));
        // The buttons must not take focus: a click on one would otherwise pull the keyboard away
        // from the list.
        QCOMPARE(buttons[i]->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(p.main->findChild<QPushButton *>("btnExit")->geometry(), QRect(230, 0, 51, 42));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->geometry(), QRect(6, 50, 269, 284));
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->geometry(), QRect(6, 340, 150, 25));
    QCOMPARE(p.main->findChild<QLabel *>("lblTimer")->geometry(), QRect(94, 340, 181, 25));
}

// The rule has two steps: a side longer than the screen is cut to the screen's length, then a
// window past the right or bottom edge is moved back. For 500,400 with 300x200 on 640x480, the
// right edge would be 800 and the bottom 600, so it moves to 640 - 300 = 340 and 480 - 200 = 280.
// Negative positions are left alone, so a window may still hang over the left or top edge.
void TestMainWindow::clampToScreen_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect vga(0, 0, 640, 480);
    QTest::newRow("too large") << QRect(0, 0, 2000, 2000) << vga << QRect(0, 0, 640, 480);
    QTest::newRow("too large, off origin") << QRect(100, 100, 2000, 2000) << vga << QRect(0, 0, 640, 480);
    QTest::newRow("past right and bottom") << QRect(500, 400, 300, 200) << vga << QRect(340, 280, 300, 200);
    QTest::newRow("left of origin stays") << QRect(-50, 10, 300, 200) << vga << QRect(-50, 10, 300, 200);
    QTest::newRow("above origin stays") << QRect(10, -40, 300, 200) << vga << QRect(10, -40, 300, 200);
    // A right edge of 1500 + 300 = 1800 still fits into a width of 1920, so nothing moves.
    QTest::newRow("two monitors") << QRect(1500, 0, 300, 200) << QRect(0, 0, 1920, 1080)
                                  << QRect(1500, 0, 300, 200);
}

void TestMainWindow::clampToScreen()
{
    QFETCH(QRect, bounds);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QCOMPARE(ClampToScreen(bounds, screen), expected);
}

void TestMainWindow::firstActivationPullsWindowOntoScreen()
{
    Program p;
    // The settings file has to exist before start(), which reads it. Its 2000 by 2000 bounds are
    // meant to be larger than the test screen, so that activation has something to correct.
    QVERIFY(WriteFile(p.path() + "JotPad.INI", "0\r\n0\r\n2000\r\n2000\r\nTRUE\r\n"));
    QVERIFY(p.start());
    p.main->show();
    p.main->FormActivate();
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // The window system may apply a new size late, so the first check polls until the width fits.
    // The plain checks after it rely on that wait.
    QTRY_VERIFY(p.main->frameGeometry().width() <= screen.width());
    QVERIFY(p.main->frameGeometry().height() <= screen.height());
    QVERIFY(p.main->frameGeometry().right() <= screen.right());
}

// The label height is fixed at 16 for all rows. With the date line shown, the bottom margin makes
// room for the label plus 6, giving 22 in both looks. With it hidden, the margin falls back to 4
// in the 3D look and to 0 in the default one. The border follows the 3D flag alone.
void TestMainWindow::lookMargins_data()
{
    QTest::addColumn<bool>("style3D");
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("border");
    QTest::newRow("3D, date shown") << true << true << 4 << 6 << 4 << 16 + 6 << true;
    QTest::newRow("3D, date hidden") << true << false << 4 << 6 << 4 << 4 << true;
    QTest::newRow("default, date shown") << false << true << 7 << 7 << 0 << 16 + 6 << false;
    QTest::newRow("default, date hidden") << false << false << 7 << 7 << 0 << 0 << false;
}

void TestMainWindow::lookMargins()
{
    QFETCH(bool, style3D);
    QFETCH(bool, dateTime);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    QFETCH(bool, border);
    const LookValues look = LookFor(style3D, dateTime, 16);
    // The casts are needed because braces refuse to narrow int to qint16. The outer parentheses
    // keep the commas inside the braces from being read as separate macro arguments.
    QCOMPARE(look.margins, (MemoMargins{qint16(left), qint16(top), qint16(right), qint16(bottom)}));
    QCOMPARE(look.memoBorder, border);
    QCOMPARE(look.noteButtonFace, style3D);
}

void TestMainWindow::startWithoutNotes()
{
    Program p;
    // The time is set to 45 seconds past the minute before start(), which leaves 15 seconds to the
    // next minute. The timer check further down depends on exactly that remainder.
    p.clock.set(*DateTime::encode(2024, 5, 6, 10, 30, 45));
    QVERIFY(p.start());
    QCOMPARE(p.main->windowTitle(), QStringLiteral("Orvane Notes Pro"));
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("0 Notes"));
    QCOMPARE(p.state->notes.count(), 0);
    QVERIFY(p.main->findChild<AlarmTimer *>("tmrMain")->isActive());
    // After the first tick the clock line wakes at the start of the program's next
    // minute, not every second.
    auto *tmrMain = p.main->findChild<AlarmTimer *>("tmrMain");
    QCOMPARE(tmrMain->interval(), FirstTickWait);
    // The interval changes only when the first tick has been handled, so this waits in the event
    // loop. The expected value is the 15 seconds left in the minute, in milliseconds, plus a
    // margin that puts the wake-up just past the minute change.
    QTRY_COMPARE(tmrMain->interval(), 15000 + MinuteWakeMargin);
    QVERIFY(tmrMain->isActive());
    QVERIFY(!p.main->findChild<QLabel *>("lblTimer")->isHidden());
    QVERIFY(!p.state->notes.loading);
    QVERIFY(p.state->notes.layout);
    // Defaults without a settings file: 3D style, vertical scroll bars, hints, date line.
    QVERIFY(p.main->findChild<QAction *>("mnu3DStyle")->isChecked());
    QVERIFY(!p.main->findChild<QAction *>("mnuWindowsDefault")->isChecked());
    QVERIFY(p.main->findChild<QAction *>("mnuSBVertical")->isChecked());
    QVERIFY(p.main->findChild<QAction *>("mnuShowHints")->isChecked());
    QVERIFY(p.main->findChild<QAction *>("mnuDateTime")->isChecked());
    QCOMPARE(p.main->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 700);

    // Emitting the signal runs what is connected to the menu's opening without showing a menu.
    // With no notes, the commands that act on all notes must come out disabled.
    emit p.main->findChild<QMenu *>("mnuFile")->aboutToShow();
    for (QAction *a : {p.main->findChild<QAction *>("mnuHideAll"), p.main->findChild<QAction *>("mnuShowAll"), p.main->findChild<QAction *>("mnuCascadeAll"), p.main->findChild<QAction *>("mnuDeleteAll")})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(!p.main->findChild<QAction *>("mnuDelQuickNote")->isEnabled());
    QVERIFY(!p.main->findChild<QPushButton *>("btnDel")->isEnabled());
    QVERIFY(!p.main->findChild<QPushButton *>("btnPrn")->isEnabled());
}

// Notes are numbered files read from 1 upwards, and the first gap ends the reading: with 1, 2 and
// 4 on disk, two are loaded. List items and note windows use the same numbers, starting at 1, not
// 0.
void TestMainWindow::startLoadsNotesIntoWindowsAndList()
{
    Program p;
    p.writeNote(1, "Buy milk\nand bread", {40, 50, 300, 200});
    p.writeNote(2, "A first line that is much longer than thirty", {60, 70, 320, 220});
    p.writeNote(4, "not read: 3 is missing");
    QVERIFY(p.start());
    QCOMPARE(p.state->notes.count(), 2);
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("2 Notes"));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 2);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(1), QStringLiteral("Buy milk"));
    // A list item shows the first line only, cut after 30 characters with " ..." added. "A first
    // line that is much long" is exactly 30 characters, so the cut falls inside the word "longer".
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(2), QStringLiteral("A first line that is much long ..."));
    TfrmNote *n1 = p.main->noteWindow(1);
    QVERIFY(n1 && n1->isVisible());
    QCOMPARE(n1->windowTitle(), QStringLiteral("Buy milk"));
    QCOMPARE(n1->txtNote->toPlainText(), QStringLiteral("Buy milk\nand bread"));
    // Loading keeps the stored update time.
    QCOMPARE(p.state->notes.slot(1).updated, *DateTime::encode(1997, 3, 7, 14, 5));
    QVERIFY(n1->lblDateTime->text().startsWith(QStringLiteral("Upd.: ")));
    // The bounds are polled because a window just shown may reach its final place only after some
    // events have been handled.
    QTRY_COMPARE(n1->restoredBounds(), QRect(40, 50, 300, 200));
    QCOMPARE(p.main->noteWindow(2)->restoredBounds(), QRect(60, 70, 320, 220));
}

// A note that can't be read ends the loading in the same way as a gap does: note 1 stays, and note
// 3 is not tried although its file is good. Start-up itself still succeeds, with the clock timer
// running, so the user can go on working with what was loaded.
void TestMainWindow::failedNoteStopsLoading()
{
    Program p;
    p.writeNote(1, "fine");
    QVERIFY(WriteFile(p.path() + "2.JTN", "broken\r\n\r\n{*  10  10 300 2000199713071405000101010101000000000*}"));
    p.writeNote(3, "after the broken one");
    QVERIFY(p.start());
    QCOMPARE(p.state->notes.count(), 1);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 1);
    QCOMPARE(p.main->findChild<QLabel *>("lblOnFile")->text(), QStringLiteral("1 Notes"));
    QCOMPARE(p.prompter.messages.size(), 2);
    // Two prompts are expected, and this one, that loading was cut short, must come second. The
    // comparison is with the exact text, so a change of wording has to be made here as well.
    QCOMPARE(p.prompter.messages[1].text, QStringLiteral("Out of memory. Some notes could not be loaded."));
    // The slot taken for the broken note must be given back, or the count and the list would no
    // longer agree with the slots in use.
    QVERIFY(!p.state->notes.inUse(2));
    QVERIFY(p.main->findChild<AlarmTimer *>("tmrMain")->isActive());
}

// One file more than the limit is written. Note 101 is left out without a message, which sets this
// case apart from a broken note, where the user is told.
void TestMainWindow::atMostHundredNotesLoad()
{
    Program p;
    for (int n = 1; n <= 101; ++n)
        p.writeNote(n, QStringLiteral("note %1").arg(n));
    QVERIFY(p.start());
    QCOMPARE(p.state->notes.count(), 100);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 100);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(100), QStringLiteral("note 100"));
    QVERIFY(p.prompter.messages.isEmpty());
}

// A select value of 0 stands for no selection. With notes present, the update then picks item 1,
// so the delete and print commands always have a target; with no notes, all of them stay off.
void TestMainWindow::listStatusEnabling_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("del");
    QTest::addColumn<bool>("print");
    QTest::newRow("no notes") << QStringList{} << 0 << false << false;
    QTest::newRow("nothing selected picks 1") << QStringList{"a", "b"} << 0 << true << true;
    QTest::newRow("note with text") << QStringList{"a", "b"} << 2 << true << true;
}

void TestMainWindow::listStatusEnabling()
{
    QFETCH(QStringList, notes);
    QFETCH(int, select);
    QFETCH(bool, del);
    QFETCH(bool, print);
    Program p;
    for (int i = 0; i < notes.size(); ++i)
        p.writeNote(i + 1, notes[i]);
    QVERIFY(p.start());
    p.main->findChild<NoteList *>("lstOnFile")->select(select);
    p.main->listStatusUpdate();
    if (!notes.isEmpty())
        QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), select ? select : 1);
    QCOMPARE(p.main->findChild<QAction *>("mnuDelQuickNote")->isEnabled(), del);
    QCOMPARE(p.main->findChild<QPushButton *>("btnDel")->isEnabled(), del);
    QCOMPARE(p.main->findChild<QAction *>("mnuPrintQuickNote")->isEnabled(), print);
    QCOMPARE(p.main->findChild<QPushButton *>("btnPrn")->isEnabled(), print);
    for (QAction *a : {p.main->findChild<QAction *>("mnuHideAll"), p.main->findChild<QAction *>("mnuShowAll"), p.main->findChild<QAction *>("mnuCascadeAll"), p.main->findChild<QAction *>("mnuDeleteAll")})
        QCOMPARE(a->isEnabled(), del);

    if (!notes.isEmpty()) {
        // Emptying the selected note takes away the print commands.
        p.main->noteWindow(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex())->txtNote->clear();
        QVERIFY(!p.main->findChild<QPushButton *>("btnPrn")->isEnabled());
        QVERIFY(!p.main->findChild<QAction *>("mnuPrintQuickNote")->isEnabled());
        QVERIFY(p.main->findChild<QPushButton *>("btnDel")->isEnabled());
    }
}

// Selection moves in a ring: from 3 of 3, Down leads to 1, and from 1, Up leads to 3. With nothing
// selected, item 1 is picked first and the key then moves on from there, so Down ends at 2. With a
// single note the ring leads back to the same item.
void TestMainWindow::ctrlArrowsWrap_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("down") << 3 << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("down from last wraps") << 3 << 3 << int(Qt::Key_Down) << 1;
    QTest::newRow("up") << 3 << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("up from first wraps") << 3 << 1 << int(Qt::Key_Up) << 3;
    QTest::newRow("one note") << 1 << 1 << int(Qt::Key_Down) << 1;
    QTest::newRow("nothing selected") << 3 << 0 << int(Qt::Key_Down) << 2;
}

void TestMainWindow::ctrlArrowsWrap()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, expected);
    Program p;
    for (int i = 1; i <= count; ++i)
        p.writeNote(i, QStringLiteral("note %1").arg(i));
    QVERIFY(p.start());
    p.main->show();
    // The target note is hidden first, so that finding it visible afterwards proves that the key
    // both selected it and brought it up.
    p.main->noteWindow(expected)->hide();
    p.main->findChild<NoteList *>("lstOnFile")->select(selected);
    // Cleared so that the check after the key press shows that FormKeyDown itself sets the flag.
    // What the flag does to key releases is covered by listKeyFlagSwallowsOneKeyUp.
    p.state->notes.listKey = false;
    QVERIFY(p.main->FormKeyDown(key, Qt::ControlModifier));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), expected);
    QVERIFY(p.main->noteWindow(expected)->isVisible());
    QVERIFY(p.state->notes.listKey);
    // Ctrl+Shift is no command of the main window.
    QVERIFY(!p.main->FormKeyDown(key, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), expected);
}

// Sends 9 keys with 5 modifier sets, once with no notes and once with two, to the main window, the
// list and a note. Apart from the final selection check, the point is that nothing crashes or
// hangs and that the number of notes stays the same.
void TestMainWindow::keysInAnyStateAreSafe()
{
    const int keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape, Qt::Key_F10, Qt::Key_Return,
                        Qt::Key_Space, Qt::Key_A, Qt::Key_Tab, Qt::Key_Delete};
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier,
                                          Qt::ShiftModifier, Qt::ControlModifier | Qt::ShiftModifier};
    // Some keys open modal dialogs (Ctrl+A the alarm); cancel whatever opens.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    closer.start();
    for (int notes : {0, 2}) {
        Program p;
        for (int i = 1; i <= notes; ++i)
            p.writeNote(i, QStringLiteral("n%1").arg(i));
        QVERIFY(p.start());
        p.main->show();
        for (int k : keys)
            for (auto m : mods) {
                // Each round starts without a selection, the state in which a handler could most
                // easily use an item that isn't there. The handler is called directly first, then
                // the same key goes through the list's real event path.
                p.main->findChild<NoteList *>("lstOnFile")->select(0);
                p.main->FormKeyDown(k, m);
                QTest::keyClick(p.main->findChild<NoteList *>("lstOnFile"), Qt::Key(k), m);
                if (notes) {
                    TfrmNote *n = p.main->noteWindow(1);
                    // Alt is masked out for the note, so its Alt rounds repeat the plain key. A
                    // key may leave the note's popup menu open, and hiding it keeps the next round
                    // from starting with it still up.
                    n->FormKeyDown(k, m & ~Qt::AltModifier);
                    n->popMain->hide();
                }
            }
        // Any key with notes and no selection selects item 1.
        if (notes) {
            p.main->findChild<NoteList *>("lstOnFile")->select(0);
            p.main->FormKeyDown(Qt::Key_B, Qt::NoModifier);
            QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), 1);
        }
        QCOMPARE(p.state->notes.count(), notes);
    }
}

// Items of which one is chosen from several must be announced as radio buttons, and independent
// switches as check boxes. One or two items of each kind stand for their groups.
void TestMainWindow::checkableItemsReadWithTheirMarks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("role");
    QTest::newRow("look") << "mnuWindowsDefault" << int(QAccessible::RadioButton);
    QTest::newRow("scroll bars") << "mnuSBHorizontal" << int(QAccessible::RadioButton);
    QTest::newRow("hints") << "mnuShowHints" << int(QAccessible::CheckBox);
    QTest::newRow("date/time") << "mnuDateTime" << int(QAccessible::CheckBox);
}

void TestMainWindow::checkableItemsReadWithTheirMarks()
{
    QFETCH(QString, item);
    QFETCH(int, role);
    Program p;
    QVERIFY(p.start());
    auto *a = p.main->findChild<QAction *>(item);
    QVERIFY(a);
    // The menu asks for its items' interfaces; so does a screen reader.
    QMenu *menu = nullptr;
    // An action doesn't know which menu shows it, so its associated objects are searched for a
    // menu. The menu's accessible children are then matched by their object(), which must be the
    // action itself.
    for (QObject *o : a->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            menu = m;
    QVERIFY(menu);
    QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface *iface = nullptr;
    for (int i = 0; i < m->childCount(); ++i)
        if (m->child(i)->object() == a)
            iface = m->child(i);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    // The ampersand in the action's text only marks the shortcut letter and must not be read out,
    // so it is removed before comparing.
    QCOMPARE(iface->text(QAccessible::Name), QString(a->text()).remove(u'&'));
    QVERIFY(iface->state().checkable);
    const bool before = a->isChecked();
    QCOMPARE(bool(iface->state().checked), before);
    a->trigger();
    QCOMPARE(bool(iface->state().checked), a->isChecked());
    // Triggering a check box flips it. Triggering a radio item always ends with it checked,
    // whatever its state was before, because a choice can't be undone by picking it again.
    if (role == int(QAccessible::CheckBox))
        QCOMPARE(a->isChecked(), !before);
    else
        QVERIFY(a->isChecked());
}

// Compares where the two bottom labels stand as painted, not by their geometry, since the same box
// can hold text at different heights. The texts are set by hand so that the result doesn't depend
// on the time of day.
void TestMainWindow::countLabelOnTheClocksLine()
{
    Program p;
    p.writeNote(1, "one");
    QVERIFY(p.start());
    p.main->show();
    p.main->findChild<QLabel *>("lblTimer")->setText(QStringLiteral("12/22/26 - 1:25pm"));
    p.main->findChild<QLabel *>("lblOnFile")->setText(QStringLiteral("1 Notes"));
    QApplication::processEvents();
    // Where each label's text stands, as painted: the last row that still holds much ink.
    const QImage img = p.main->findChild<QWidget *>("clientArea")->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    auto baseline = [&](const QLabel *l) {
        const QRect g = l->geometry();
        // Label geometry is in logical pixels but the grabbed image is in device pixels, so each
        // value is scaled. At a ratio of 1.5, a y of 340 becomes row 510. The loops below are also
        // limited to the image, in case a label reaches past its edge.
        const QRect r(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr), qRound(g.height() * dpr));
        QList<int> counts;
        int peak = 0;
        for (int y = r.top(); y <= qMin(r.bottom(), img.height() - 1); ++y) {
            int c = 0;
            for (int x = r.left(); x <= qMin(r.right(), img.width() - 1); ++x)
                c += qGray(img.pixel(x, y)) < 90;
            counts.append(c);
            peak = qMax(peak, c);
        }
        int line = -1;
        // The baseline is the last row with at least 35% of the fullest row's dark pixels. With a
        // peak of 20 the limit is 7, so a row with just the 2 or 3 pixels of a "p" tail is passed
        // over. If nothing dark was found, the result stays -1, and the caller checks for that.
        for (int i = 0; i < counts.size(); ++i)
            if (peak > 0 && counts[i] >= 0.35 * peak)
                line = r.top() + i;
        return line;
    };
    const int count = baseline(p.main->findChild<QLabel *>("lblOnFile"));
    const int clock = baseline(p.main->findChild<QLabel *>("lblTimer"));
    QVERIFY(count >= 0 && clock >= 0);
    QVERIFY2(qAbs(count - clock) <= 1, qPrintable(QStringLiteral("count %1, clock %2").arg(count).arg(clock)));
}

// The commands run one after another on the same program, so each step builds on the last: the
// date line switched off here stays off until the end and shapes the final margin check.
void TestMainWindow::viewCommandsReachEveryNote()
{
    Program p;
    p.writeNote(1, "one");
    p.writeNote(2, "two");
    QVERIFY(p.start());
    p.main->findChild<QAction *>("mnuWindowsDefault")->trigger();
    QVERIFY(!p.state->settings.style3D);
    QVERIFY(p.main->findChild<QAction *>("mnuWindowsDefault")->isChecked() && !p.main->findChild<QAction *>("mnu3DStyle")->isChecked());
    // The real label height depends on the font, so it is read from the program and not written as
    // a number. The check that it is above 0 matters, as a height of 0 would make the margin
    // comparison prove little.
    const int lh = p.state->labelHeight;
    QVERIFY(lh > 0);
    QCOMPARE(p.state->memoMargins, (MemoMargins{7, 7, 0, qint16(lh + 6)}));
    for (int s : {1, 2})
        QCOMPARE(p.main->noteWindow(s)->txtNote->frameShape(), QFrame::NoFrame);

    p.main->findChild<QAction *>("mnuDateTime")->trigger();
    QVERIFY(!p.state->settings.dateTime);
    QCOMPARE(p.state->memoMargins.bottom, 0);
    for (int s : {1, 2}) {
        TfrmNote *n = p.main->noteWindow(s);
        QVERIFY(n->lblDateTime->isHidden());
        // QRect's bottom() is the last row inside the rectangle, so an editor that fills the note
        // to its lower edge ends at height - 1. With the date label gone, no strip may be left
        // free.
        QCOMPARE(n->txtNote->geometry().bottom(), n->height() - 1);
    }

    p.main->findChild<QAction *>("mnuSBBoth")->trigger();
    QCOMPARE(p.state->settings.scrollBarMode, quint8(3));
    QVERIFY(p.main->findChild<QAction *>("mnuSBBoth")->isChecked() && !p.main->findChild<QAction *>("mnuSBVertical")->isChecked());
    // A horizontal scroll bar has a use only if long lines are not wrapped, so the mode with both
    // bars turns wrapping off, and the mode with none turns it back on.
    QCOMPARE(p.main->noteWindow(2)->txtNote->lineWrapMode(), QPlainTextEdit::NoWrap);
    p.main->findChild<QAction *>("mnuSBNone")->trigger();
    QCOMPARE(p.main->noteWindow(2)->txtNote->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(p.main->noteWindow(2)->txtNote->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    p.main->findChild<QAction *>("mnuShowHints")->trigger();
    QVERIFY(!p.state->settings.showHints);
    QVERIFY(!p.main->findChild<QAction *>("mnuShowHints")->isChecked());
    // A tool tip event is eaten while hints are off.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), p.main->findChild<QPushButton *>("btnNew")->mapToGlobal(QPoint(2, 2)));
    // A result of true from an event filter stops the event, so the button never gets to show its
    // tip. The filter is called directly, which makes its answer visible without waiting for the
    // tip delay.
    QVERIFY(p.main->eventFilter(p.main->findChild<QPushButton *>("btnNew"), &tip));

    p.main->findChild<QAction *>("mnu3DStyle")->trigger();
    // The bottom margin is 4 and not label height + 6, because the date line is still hidden from
    // the earlier step. This is the "3D, date hidden" row of lookMargins.
    QCOMPARE(p.state->memoMargins, (MemoMargins{4, 6, 4, 4}));
    QCOMPARE(p.main->noteWindow(1)->txtNote->frameShape(), QFrame::Box);
}

void TestMainWindow::helpSpeaksTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << "en_US" << "Contents";
    QTest::newRow("German") << "de_DE" << "Inhalt";
}

void TestMainWindow::helpSpeaksTheProgramsLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    Program p;
    // Both help files are present in both rows, so the text shown tells which one was chosen. With
    // only one file there, a fallback could pass for the right choice.
    for (const auto &[name, text] : {std::pair{"JOTPAD.HLP", "Contents"}, std::pair{"JOTPAD_DE.HLP", "Inhalt"}}) {
        QVERIFY(WriteFile(p.path() + QLatin1String(name), QByteArray("<html><body><a name=\"HLP_MAIN\"></a>") + text + "</body></html>"));
    }
    ProgramTranslations translations;
    // The language must be installed before start(), so that the program is built and looks for
    // its help with it already in force.
    translations.install(QLocale(locale));
    QVERIFY(p.start());
    p.main->findChild<QAction *>("mnuHelpIndex")->trigger();
    QVERIFY(p.main->helpViewer());
    QCOMPARE(p.main->helpViewer()->findChild<QTextBrowser *>()->toPlainText().trimmed(), shown);
    QVERIFY(p.prompter.messages.isEmpty());
}

void TestMainWindow::contextHelpOpensItsTopic()
{
    Program p;
    // The file carries three anchors, and the test tells topics apart by the anchor that the
    // viewer was sent to, not by the visible text.
    QVERIFY(WriteFile(p.path() + "JOTPAD.HLP", "<html><body><a name=\"HLP_MAIN\"></a>main<a name=\"10\"></a>contents"
                      "<a name=\"20\"></a>tool bar</body></html>"));
    QVERIFY(p.start());
    p.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.main.get()));
    // Gives the anchor of the page now open, or an empty string as long as there is no viewer. A
    // help request that does nothing therefore shows up as a failed comparison and not as a crash.
    auto topic = [&] {
        auto *browser = p.main->helpViewer() ? p.main->helpViewer()->findChild<QTextBrowser *>() : nullptr;
        return browser ? browser->source().fragment() : QString();
    };

    // F1 while "Help Contents" is highlighted: its context 10.
    p.main->findChild<QMenu *>("mnuHelp")->popup(QPoint(0, 0));
    p.main->findChild<QMenu *>("mnuHelp")->setActiveAction(p.main->findChild<QAction *>("mnuHelpIndex"));
    QTest::keyClick(p.main->findChild<QMenu *>("mnuHelp"), Qt::Key_F1);
    QCOMPARE(topic(), QStringLiteral("10"));
    QVERIFY(!p.main->findChild<QMenu *>("mnuHelp")->isVisible());

    // F1 on another item: the contents.
    p.main->findChild<QMenu *>("mnuFile")->popup(QPoint(0, 0));
    p.main->findChild<QMenu *>("mnuFile")->setActiveAction(p.main->findChild<QAction *>("mnuNewQuickNote"));
    QTest::keyClick(p.main->findChild<QMenu *>("mnuFile"), Qt::Key_F1);
    QCOMPARE(topic(), QStringLiteral("HLP_MAIN"));

    // What's this on the help button: its context 20.
    QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), p.main->findChild<QPushButton *>("btnHelp")->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(p.main->findChild<QPushButton *>("btnHelp"), &whatsThis);
    QCOMPARE(topic(), QStringLiteral("20"));
    QVERIFY(p.main->findChild<QAction *>(QStringLiteral("actContextHelp")));
}

void TestMainWindow::ctrlQEndsTheProgram_data()
{
    QTest::addColumn<bool>("inNote");
    QTest::newRow("in the main window") << false;
    QTest::newRow("in a note") << true;
}

// The quit key has to work wherever the focus is, in the list or in a note's editor. The note is
// changed first, so that the file afterwards shows that this way out saves just as closing the
// window does.
void TestMainWindow::ctrlQEndsTheProgram()
{
    QFETCH(bool, inNote);
    Program p;
    p.writeNote(1, "first");
    QVERIFY(p.start());
    p.main->show();
    TfrmNote *n = p.main->noteWindow(1);
    n->txtNote->setPlainText("changed");
    // The cast gives both branches of the conditional a common type; TfrmNote and the main window
    // are different classes. The window must be active before the key is sent, since shortcuts are
    // matched against the active window.
    QWidget *window = inNote ? static_cast<QWidget *>(n) : p.main.get();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *focus = inNote ? static_cast<QWidget *>(n->txtNote) : p.main->findChild<NoteList *>("lstOnFile");
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(p.main->hasShutDown());
    // A note file starts with its text, followed by an empty line and then the record that opens
    // with "{*".
    QVERIFY(p.file("1.JTN").startsWith("changed\r\n\r\n{*"));
}

// An emptied note is not saved, and the notes behind it move up: with 1 changed, 2 cleared and 3
// untouched, "third" ends in 2.JTN. The old 3.JTN must go, or the next start would load that note
// twice, as numbers 2 and 3.
void TestMainWindow::shutdownWritesNotesAndSettings()
{
    Program p;
    p.writeNote(1, "first");
    p.writeNote(2, "second");
    p.writeNote(3, "third");
    QVERIFY(p.start());
    p.main->show();
    p.main->noteWindow(1)->txtNote->setPlainText("changed");
    p.main->noteWindow(2)->txtNote->clear();
    p.main->close();
    QVERIFY(p.main->hasShutDown());
    QVERIFY(p.file("1.JTN").startsWith("changed\r\n\r\n{*"));
    QVERIFY(p.file("2.JTN").startsWith("third\r\n\r\n{*"));
    QVERIFY(!QFile::exists(p.path() + "3.JTN"));
    QCOMPARE(p.file("JotPad.INI").count("\r\n"), 16);
    QVERIFY(p.prompter.messages.isEmpty());
}

// Each file holds its window's note after the quit, however the note came to differ from
// the file: typed into, moved, or holding characters the editor gives back otherwise.
void TestMainWindow::shutdownFilesHoldWhatTheWindowsHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("change");
    QTest::newRow("untouched") << "milk and bread" << "";
    QTest::newRow("typed into") << "milk and bread" << "type";
    QTest::newRow("moved") << "milk and bread" << "move";
    // The editor's toPlainText() returns a no-break space as a plain space and a line separator as
    // a newline. These two rows thus differ from their files as soon as they are loaded, without
    // any change by the user.
    QTest::newRow("a no-break space") << QString::fromUtf8("milk\u00a0and bread") << "";
    QTest::newRow("a line separator") << QString::fromUtf8("milk\u2028and bread") << "";
}

void TestMainWindow::shutdownFilesHoldWhatTheWindowsHold()
{
    QFETCH(QString, text);
    QFETCH(QString, change);
    Program p;
    p.writeNote(1, QStringLiteral("first"));
    p.writeNote(2, text);
    QVERIFY(p.start());
    p.main->show();
    TfrmNote *n = p.note(2);
    if (change == "type") {
        n->txtNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(n->txtNote, QStringLiteral(" and tea"));
    } else if (change == "move") {
        n->move(n->pos() + QPoint(30, 20));
    }
    QCoreApplication::processEvents();
    // The expected contents are taken before close(), while the windows still hold their notes, by
    // formatting the live records in the same way as a file. Hex strings make a difference in line
    // ends or special characters visible in the failure message.
    QStringList held;
    for (int s = 1; s <= 2; ++s)
        held << QString::fromLatin1(FormatNoteFile(p.state->notes.record(s)).toHex());
    p.main->close();
    QCOMPARE((QStringList{QString::fromLatin1(p.file(1).toHex()), QString::fromLatin1(p.file(2).toHex())}), held);
}

// Settings and notes are saved independently: when the settings file can't be written, the user
// gets a single message, and the edited note still reaches the disk.
void TestMainWindow::unwritableSettingsStillSavesNotes()
{
    Program p;
    p.writeNote(1, "keep me");
    QVERIFY(p.start());
    p.main->noteWindow(1)->txtNote->setPlainText("kept");
    // A directory in the settings file's place cannot be replaced by a file.
    QVERIFY(QDir(p.path()).mkdir("JotPad.INI"));
    p.main->close();
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages[0].text,
             QStringLiteral("An error occurred while trying to save the notes. "
                            "The disk is either full or write-protected."));
    QVERIFY(p.file("1.JTN").startsWith("kept\r\n"));
}

// The answer is queued ahead because the question comes up inside start(). On No, start() returns
// false before a single note has been read, although one is there.
void TestMainWindow::cdromNoEndsWithoutReading()
{
    Program p;
    p.writeNote(1, "on the disc");
    p.prompter.queueAnswer(MessageAnswer::No);
    QVERIFY(!p.start(true));
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages[0].buttons, MessageButtons::YesNo);
    QVERIFY(p.prompter.messages[0].text.startsWith("You are running this application from a CD-ROM drive.\n"));
    QVERIFY(p.prompter.messages[0].text.endsWith("\nDo you want to continue?"));
    QCOMPARE(p.state->notes.count(), 0);
}

// On Yes the notes are loaded and can be edited, but closing leaves the disk as it was: the note
// file keeps its bytes and no settings file appears.
void TestMainWindow::cdromYesWritesNothing()
{
    Program p;
    p.writeNote(1, "on the disc");
    const QByteArray before = p.file("1.JTN");
    p.prompter.queueAnswer(MessageAnswer::Yes);
    QVERIFY(p.start(true));
    QCOMPARE(p.state->notes.count(), 1);
    p.main->noteWindow(1)->txtNote->setPlainText("edited");
    p.main->close();
    QCOMPARE(p.file("1.JTN"), before);
    QVERIFY(!QFile::exists(p.path() + "JotPad.INI"));
}

// While listKey is false, one key release is ignored and sets the flag. Here Return is swallowed
// and the note stays hidden; "A" then passes but is not a key that opens notes; Space opens it.
// This keeps a release that belongs to an earlier key press elsewhere from opening a note.
void TestMainWindow::listKeyFlagSwallowsOneKeyUp()
{
    Program p;
    p.writeNote(1, "one");
    QVERIFY(p.start());
    TfrmNote *n = p.main->noteWindow(1);
    n->hide();
    p.main->findChild<NoteList *>("lstOnFile")->select(1);
    p.state->notes.listKey = false;
    p.main->lstOnFileKeyUp(Qt::Key_Return);
    QVERIFY(n->isHidden());
    QVERIFY(p.state->notes.listKey);
    p.main->lstOnFileKeyUp(Qt::Key_A);
    QVERIFY(n->isHidden());
    p.main->lstOnFileKeyUp(Qt::Key_Space);
    QVERIFY(n->isVisible());
}

void TestMainWindow::aboutWindowWhiteWithRedLine_data()
{
    QTest::addColumn<bool>("style3D");
    QTest::newRow("3D look") << true;
    QTest::newRow("flat look") << false;
}

// The Help menu's about window looks as the splash does, whatever the look.
void TestMainWindow::aboutWindowWhiteWithRedLine()
{
    QFETCH(bool, style3D);
    Program p;
    p.writeNote(1, "one");
    QVERIFY(p.start());
    p.main->show();
    p.state->settings.style3D = style3D;
    p.main->noteWindows().ApplyViewSettings(1, 1);
    QImage shot;
    // Triggering the about command blocks until the window is closed, so the picture must be taken
    // from inside its event loop. The call is queued beforehand, runs once the dialog is up, grabs
    // it and then clicks it closed, which lets trigger() return.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<TfrmAbout *>(QApplication::activeModalWidget()));
        auto *about = qobject_cast<TfrmAbout *>(QApplication::activeModalWidget());
        shot = about->grab().toImage();
        about->btnClose->click();
    });
    p.main->findChild<QAction *>("mnuAbout")->trigger();
    // The image stays null if the queued call never found the about window, so this must come
    // before any pixel is read.
    QVERIFY(!shot.isNull());
    for (QPoint background : {QPoint(300, 300), QPoint(40, 360), QPoint(420, 150)})
        QCOMPARE(shot.pixelColor(background), QColor(Qt::white));
    // Samples the red line at row 69 near both ends and in between, so a line that is too short or
    // has moved is noticed.
    for (int x : {18, 100, 300, 451})
        QCOMPARE(shot.pixelColor(x, 69), QColor(Qt::red));
}

void TestMainWindow::printFollowsKeyboardSelection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("print");
    // Notes: 1 "first", 2 empty, 3 "third".
    QTest::newRow("down onto the empty note") << 1 << int(Qt::Key_Down) << 2 << false;
    QTest::newRow("down off the empty note") << 2 << int(Qt::Key_Down) << 3 << true;
    QTest::newRow("up onto the empty note") << 3 << int(Qt::Key_Up) << 2 << false;
    QTest::newRow("home off the empty note") << 2 << int(Qt::Key_Home) << 1 << true;
    QTest::newRow("end from the empty note") << 2 << int(Qt::Key_End) << 3 << true;
}

// Printing follows the text of the selected note: on for 1 and 3, off for the empty note 2.
void TestMainWindow::printFollowsKeyboardSelection()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QFETCH(bool, print);
    Program p;
    p.writeNote(1, "first");
    p.writeNote(2, "");
    p.writeNote(3, "third");
    QVERIFY(p.start());
    p.main->show();
    p.main->findChild<NoteList *>("lstOnFile")->select(from);
    // Needed for the starting state only, since select() is done from code. After the key press it
    // is not called again, so the list's own key handling has to bring the button and the menu
    // item up to date.
    p.main->listStatusUpdate();
    QCOMPARE(p.main->findChild<QPushButton *>("btnPrn")->isEnabled(), from != 2);
    p.main->findChild<NoteList *>("lstOnFile")->setFocus();
    QTest::keyClick(p.main->findChild<NoteList *>("lstOnFile"), Qt::Key(key));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), to);
    QCOMPARE(p.main->findChild<QPushButton *>("btnPrn")->isEnabled(), print);
    QCOMPARE(p.main->findChild<QAction *>("mnuPrintQuickNote")->isEnabled(), print);
}

// Minimising the main window must leave the notes on the desktop. One note starts minimised and
// the other hidden, so both ways of being out of sight have to be undone.
void TestMainWindow::minimisingMainKeepsNotesUp()
{
    Program p;
    p.writeNote(1, "one");
    p.writeNote(2, "two");
    QVERIFY(p.start());
    p.main->show();
    p.main->noteWindow(1)->showMinimized();
    p.main->noteWindow(2)->hide();
    p.main->showMinimized();
    for (int s : {1, 2}) {
        QVERIFY(p.main->noteWindow(s)->isVisible());
        QVERIFY(!p.main->noteWindow(s)->isMinimized());
    }
}

void TestMainWindow::helpOpensAndShutdownClosesIt()
{
    Program p;
    QVERIFY(p.start());
    p.main->findChild<QAction *>("mnuHelpIndex")->trigger();
    QCOMPARE(p.prompter.messages.size(), 1);   // no help file yet: said so
    // The file is added while the program is running, so the second request succeeds only if the
    // lookup is made afresh each time. Its name is in small letters here and in capitals in other
    // tests, so the lookup must not depend on case.
    QVERIFY(WriteFile(p.path() + "jotpad.hlp", "<html><body><a name=\"HLP_MAIN\"></a><h1>Orvane Notes</h1></body></html>"));
    p.main->findChild<QPushButton *>("btnHelp")->click();
    QCOMPARE(p.prompter.messages.size(), 1);
    QVERIFY(p.main->helpViewer() && p.main->helpViewer()->isVisible());
    p.main->close();
    // The viewer object is still there after shutdown and is only closed, which is why it can be
    // asked for its visibility.
    QVERIFY(!p.main->helpViewer()->isVisible());
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc file is
// included below because a class with Q_OBJECT that is defined in a .cpp file needs its generated
// code in the same unit.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
