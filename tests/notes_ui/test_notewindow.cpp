/*
 * Drives the note windows of a started program with keys, clipboard, drops, input method events
 * and direct calls to their handlers, then compares the window with what the rest of the program
 * holds: the main window's list, the note's slot, the saved file and the messages put to the
 * prompter. Each test builds its own Program, which writes the note files first and then starts,
 * so the notes arrive by loading. The tests set the clock themselves, which lets stamps be
 * compared exactly. Data methods fill the rows that the test of the same name fetches. Clipboard
 * and default locale belong to the whole process, so tests relying on them set them first.
 */
#include "tests/support/ProgramRun.h"
#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteCaption.h"
#include "notes/NoteList.h"
#include "shared/NoteText.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QDropEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    // The clock stands at 2024 while the files carry a 1997 stamp, so a note that was stamped by a
    // change can be told from one that was only loaded. The clock is set before start(), so the
    // program already runs on it while loading.
    explicit Program(const QStringList &notes)
    {
        clock.set(*DateTime::encode(2024, 5, 6, 14, 5));
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i], QRect(30 + 20 * i, 40, 300, 200), *DateTime::encode(1997, 3, 7, 14, 5));
        start();
    }
};

// What the memo holds, its separators as they are (toPlainText() turns them into LF).
QString rawText(const TfrmNote *n)
{
    return n->txtNote->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

QString pasteMessage()
{
    // The size is spelt out in the expected message and does not follow NoteTextLimit; a changed
    // limit needs this text and the one in dropBeyondTheLimit() changed too.
    return QStringLiteral("The text on the clipboard\nis too large to be pasted whole. Maximum size is 32767 "
                          "characters\nWhat was not pasted stays on the clipboard.");
}

// Sends a drop of that text onto the memo's top left corner.
void dropText(TfrmNote *n, const QString &text)
{
    // The mime data lives on the stack, which is enough because sendEvent() delivers before it
    // returns. Enter, move and drop are sent in the order of a real drag, and to the viewport,
    // since that is the widget of a scrolling editor that receives them.
    QMimeData mime;
    mime.setText(text);
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->txtNote->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->txtNote->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->txtNote->viewport(), &drop);
}

} // namespace

class TestNoteWindow : public QObject
{
    Q_OBJECT
private slots:
    void controlsAndPopup();
    void changeKeepsCaptionListAndStamp();
    void typingKeepsCaptionInStep_data();
    void typingKeepsCaptionInStep();
    void keysBelowTheCaptionTellOnlyTheJournal();
    void loadingDoesNotStamp();
    void alarmLabelAndHint();
    void labelsInTheLocalesOrder_data();
    void labelsInTheLocalesOrder();
    void alarmTakesALineOfItsOwnWhereItDoesNotFitBeside_data();
    void alarmTakesALineOfItsOwnWhereItDoesNotFitBeside();
    void labelsStayInsideNarrowNote_data();
    void labelsStayInsideNarrowNote();
    void readAsWindowNamedByCaption();
    void textLimit();
    void pasteBeyondTheLimit_data();
    void pasteBeyondTheLimit();
    void dropBeyondTheLimit();
    void everyEnterStartsALine_data();
    void everyEnterStartsALine();
    void insertedTextAsANoteHoldsIt_data();
    void insertedTextAsANoteHoldsIt();
    void keysReachTheirCommands_data();
    void keysReachTheirCommands();
    void tabTypesTab();
    void activationSelectsAndPullsBack();
    void ctrlArrowsWrap_data();
    void ctrlArrowsWrap();
    void escapeOpensPopup();
    void popupEnabling();
    void closingOnlyHides();
    void boundsReportedAsGiven();
};

void TestNoteWindow::controlsAndPopup()
{
    Program p({"a"});
    TfrmNote *n = p.note(1);
    // The minimum size of a widget leaves out the window frame, so the frame's share is added
    // before comparing. Where the window has no frame the difference is 0 and the minimum itself
    // must be 200 by 100.
    n->FormActivate();
    // The smallest outer frame, frame included.
    QCOMPARE(n->minimumSize() + (n->frameGeometry().size() - n->size()), QSize(200, 100));
    const QStringList items{"popMainWindow", "popNewQuickNote", "popOpenQuickNote", "popDelQuickNote",
                            "popPrintQuickNote", "popSetAlarm", "popEditCut", "popEditCopy",
                            "popEditPaste", "popEditSelectAll", "popEditFind", "popEditReplace",
                            "popHideAll", "popShowAll", "popCascadeAll", "popDeleteAll", "popExit"};
    // findChild() goes by object name, so renaming an item breaks this lookup even if its text
    // stays the same.
    for (const QString &name : items)
        QVERIFY2(n->findChild<QAction *>(name), qPrintable(name));
    // Ctrl+A belongs to the alarm and not to Select All, contrary to what a text editor does by
    // default; keysReachTheirCommands() checks that the memo leaves the key alone.
    QCOMPARE(n->popSetAlarm->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(n->popMainWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QCOMPARE(n->popEditSelectAll->text(), QStringLiteral("Select &All"));
}

void TestNoteWindow::changeKeepsCaptionListAndStamp()
{
    Program p({"first", "second"});
    TfrmNote *n = p.note(2);
    p.clock.set(*DateTime::encode(2024, 5, 6, 14, 5));
    // Replacing the whole text counts as a change like typing does. The new text has 32
    // characters, so the caption keeps the first 30, up to "cha", and adds " ..." to show that
    // more follows.
    n->txtNote->setPlainText(QStringLiteral("A heading well past thirty chars"));
    QCOMPARE(n->windowTitle(), QStringLiteral("A heading well past thirty cha ..."));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(2), n->windowTitle());
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(1), QStringLiteral("first"));
    QCOMPARE(p.state->notes.slot(2).updated, p.clock.now());
    QCOMPARE(n->lblDateTime->text(), QStringLiteral("Upd.: ") + DisplayPattern(p.clock.now()));
    QVERIFY(n->txtNote->toolTip().startsWith(QStringLiteral("Click right mouse button for options.\nUpd.: ")));
    QCOMPARE(n->txtNote->toolTip().count(u'\n'), 1);
    // The alarm label is placed seven pixels after the date label even while it is empty.
    QCOMPARE(n->lblAlarm->x(), n->lblDateTime->x() + n->lblDateTime->width() + 7);

    // Typing keeps the caption in step, also back under 30 characters.
    QTest::keyClick(n->txtNote, Qt::Key_End, Qt::ControlModifier);
    // Ten Backspaces take 32 characters down to 22, which is below the caption's length, so the
    // caption is the whole text again and loses its " ...".
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(n->txtNote, Qt::Key_Backspace);
    QCOMPARE(n->txtNote->toPlainText().size(), 22);
    QCOMPARE(n->windowTitle(), QStringLiteral("A heading well past th"));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(2), QStringLiteral("A heading well past th"));
}

void TestNoteWindow::typingKeepsCaptionInStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");      // "\b" is a Backspace, "\x7f" a Delete
    QTest::addColumn<bool>("captionChanges");
    // "Shopping" has eight characters, so cursor 8 stands before the line break and 9 after it.
    // Backspace at 9 and Delete at 8 therefore both join the lines. The text is 23 characters
    // long, so three more typed in the body make 26 and do not bring in the " ..." either.
    const QString twoLines = QStringLiteral("Shopping\nmilk and bread");
    QTest::newRow("in the body") << twoLines << 15 << QStringLiteral("x y") << false;
    QTest::newRow("at the body's start") << twoLines << 9 << QStringLiteral("z") << false;
    QTest::newRow("at the first line's end") << twoLines << 8 << QStringLiteral("!") << true;
    QTest::newRow("at the first line's start") << twoLines << 0 << QStringLiteral("A ") << true;
    QTest::newRow("joining the body to it") << twoLines << 9 << QStringLiteral("\b") << true;
    QTest::newRow("deleting its line break") << twoLines << 8 << QStringLiteral("\x7f") << true;
    QTest::newRow("a new first line") << twoLines << 0 << QStringLiteral("Top\r") << true;
    QTest::newRow("blank lines above, in them") << QStringLiteral("\n\nLate title\nbody") << 0
                                                << QStringLiteral("Early") << true;
    QTest::newRow("blank lines above, below") << QStringLiteral("\n\nLate title\nbody") << 17
                                               << QStringLiteral("more") << false;
    const QString longLine = QStringLiteral("A first line much longer than thirty characters\nbody");
    QTest::newRow("long line, past its caption") << longLine << 35 << QStringLiteral("xyz") << false;
    // Position 29 is just before the 30th character, so Delete pulls the next one up into the
    // caption. Position 35 in the row above lies past the part shown, so typing there leaves the
    // caption alone.
    QTest::newRow("long line, at its 30th character") << longLine << 29 << QStringLiteral("\x7f") << true;
    QTest::newRow("long line, inside its caption") << longLine << 3 << QStringLiteral("\b") << true;
    // The caption ends in " ..." once the text is longer than the caption's length.
    QTest::newRow("body grows the text past 30") << QStringLiteral("Short\nab") << 9
                                                 << QStringLiteral(" and a good many more words") << true;
    // The text of 35 characters loses 27 and ends as the 8 of "Short\nab". The first line is
    // untouched, yet the caption changes because its " ..." goes.
    QTest::newRow("body shrinks it back") << QStringLiteral("Short\nab and a good many more words") << 35
                                          << QString(27, u'\b') << true;
    QTest::newRow("only line, typed at its end") << QStringLiteral("One") << 3 << QStringLiteral("s") << true;
    QTest::newRow("emptied") << QStringLiteral("ab") << 2 << QStringLiteral("\b\b") << true;
    QTest::newRow("typed into an empty note") << QString() << 0 << QStringLiteral("N") << true;
}

void TestNoteWindow::typingKeepsCaptionInStep()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(bool, captionChanges);
    Program p({"first", "second"});
    TfrmNote *n = p.note(2);
    auto *list = p.main->findChild<NoteList *>("lstOnFile");
    n->txtNote->setPlainText(text);
    // Taken after setPlainText(), so the comparison at the end covers the typed keys only. The spy
    // is likewise created after the text and the cursor are set, or it would count the signal from
    // loading the row's text.
    const QString before = n->windowTitle();
    QCOMPARE(before, NoteCaption(text));
    QTextCursor c = n->txtNote->textCursor();
    c.setPosition(cursor);
    n->txtNote->setTextCursor(c);
    QSignalSpy captions(n, &TfrmNote::captionChanged);
    // The control characters in the row are turned into real key presses, one event each, so the
    // caption is kept up through the same path as a user's typing.
    for (const QChar ch : typed) {
        if (ch == u'\b')
            QTest::keyClick(n->txtNote, Qt::Key_Backspace);
        else if (ch == QChar(0x7f))
            QTest::keyClick(n->txtNote, Qt::Key_Delete);
        else if (ch == u'\r')
            QTest::keyClick(n->txtNote, Qt::Key_Return);
        else
            QTest::keyClicks(n->txtNote, QString(ch));
    }
    // The caption is what the text now calls for, however it was reached.
    const QString expected = NoteCaption(n->txtNote->toPlainText());
    // The expected caption is worked out afresh from the whole resulting text. A shortcut that
    // updates the caption only for some edits must agree with that full calculation, in the
    // window's title and in the list.
    QCOMPARE(n->windowTitle(), expected);
    QCOMPARE(list->itemText(2), expected);
    QCOMPARE(list->itemText(1), QStringLiteral("first"));
    QCOMPARE(expected != before, captionChanges);
    // The signal must be sent exactly when the caption differs: a row that leaves it alone allows
    // no emission at all, not even one with the same text.
    QCOMPARE(!captions.isEmpty(), captionChanges);
}

void TestNoteWindow::keysBelowTheCaptionTellOnlyTheJournal()
{
    Program p({"Title\nbody"});
    TfrmNote *n = p.note(1);
    QSignalSpy changed(&p.state->notes, &NoteBook::changed);
    QSignalSpy listStatus(n, &TfrmNote::listStatusChanged);
    QSignalSpy captions(n, &TfrmNote::captionChanged);
    // The caret goes to the end of the body first, because a key in the first line would alter the
    // caption and so the list.
    QTest::keyClick(n->txtNote, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(n->txtNote, QStringLiteral(" words"));
    // Each key is one change for the journal; nothing the list shows has changed.
    QCOMPARE(changed.size(), 6);
    QCOMPARE(changed.first().first().toULongLong(), n->noteId());
    QCOMPARE(listStatus.size(), 0);
    QCOMPARE(captions.size(), 0);
    QCOMPARE(p.state->notes.slot(1).updated, p.clock.now());
    const QString label = QStringLiteral("Upd.: ") + DisplayPattern(p.clock.now());
    QCOMPARE(n->lblDateTime->text(), label);

    // A key in the next minute shows it on the label and in the hint.
    p.clock.set(*DateTime::encode(2024, 5, 6, 14, 6, 30));
    QTest::keyClicks(n->txtNote, QStringLiteral("!"));
    const QString later = QStringLiteral("Upd.: ") + DisplayPattern(p.clock.now());
    QVERIFY(later != label);
    QCOMPARE(n->lblDateTime->text(), later);
    QVERIFY(n->txtNote->toolTip().endsWith(later));
    QCOMPARE(p.state->notes.slot(1).updated, p.clock.now());
    QCOMPARE(changed.size(), 7);
    QCOMPARE(listStatus.size(), 0);

    // Emptied and typed into again: the list's commands follow whether it holds text.
    QPushButton *print = p.main->findChild<QPushButton *>("btnPrn");
    QVERIFY(print->isEnabled());
    // The status signal follows the step between empty and not empty, not each key. Deleting the
    // selection sends the first one; of the two keys in "ab" only the first fills the note, so the
    // count ends at 2 and not 3.
    n->txtNote->selectAll();
    QTest::keyClick(n->txtNote, Qt::Key_Delete);
    QCOMPARE(listStatus.size(), 1);
    QVERIFY(!print->isEnabled());
    QTest::keyClicks(n->txtNote, QStringLiteral("ab"));
    QCOMPARE(listStatus.size(), 2);
    QVERIFY(print->isEnabled());
}

void TestNoteWindow::loadingDoesNotStamp()
{
    Program p({"stored"});
    QCOMPARE(p.state->notes.slot(1).updated, *DateTime::encode(1997, 3, 7, 14, 5));
    QCOMPARE(p.note(1)->lblDateTime->text(),
             QStringLiteral("Upd.: ") + DisplayPattern(*DateTime::encode(1997, 3, 7, 14, 5)));
    // The flag is set by hand to act as a load in progress. An insertion under it keeps the 1997
    // stamp, and the next one after it is cleared takes the clock's time, so it must be reset once
    // loading ends.
    p.state->notes.loading = true;
    p.note(1)->txtNote->insertPlainText("x");
    QCOMPARE(p.state->notes.slot(1).updated, *DateTime::encode(1997, 3, 7, 14, 5));
    p.state->notes.loading = false;
    p.note(1)->txtNote->insertPlainText("y");
    QCOMPARE(p.state->notes.slot(1).updated, p.clock.now());
}

void TestNoteWindow::alarmLabelAndHint()
{
    Program p({"ring"});
    TfrmNote *n = p.note(1);
    QVERIFY(n->lblAlarm->text().isEmpty());
    const DateTime alarm = *DateTime::encode(2024, 5, 7, 9, 30, 1, 1);
    // Writing the slot does not by itself touch the window; hintAndAlarmRefresh() carries the
    // alarm to the label and to the hint. The hint then has three lines, hence two line breaks,
    // where it has one break without an alarm.
    p.state->notes.slot(1).alarm = alarm;
    n->hintAndAlarmRefresh();
    QCOMPARE(n->lblAlarm->text(), QStringLiteral("Alarm: ") + DisplayPattern(alarm));
    QCOMPARE(n->txtNote->toolTip().count(u'\n'), 2);
    QVERIFY(n->txtNote->toolTip().endsWith(QStringLiteral("\nAlarm: ") + DisplayPattern(alarm)));
}

void TestNoteWindow::labelsInTheLocalesOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("updated");
    QTest::addColumn<QString>("alarm");
    // The same two moments are used in each row, so only order, separators and the clock's form
    // may differ. German writes 18:03 where the others write 6:03pm, and C is expected to read
    // like US.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << "Upd.: 31.12.26 - 18:03" << "Alarm: 01.01.27 - 07:30";
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates)
                        << "Upd.: 12/31/26 - 6:03pm" << "Alarm: 1/1/27 - 7:30am";
    QTest::newRow("C") << QLocale::c() << "Upd.: 12/31/26 - 6:03pm" << "Alarm: 1/1/27 - 7:30am";
}

// The labels and the hint write the moments as the user's locale does; the file keeps its stamps.
void TestNoteWindow::labelsInTheLocalesOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, updated);
    QFETCH(QString, alarm);
    // A default constructed QLocale holds the present default, so it has to be taken before
    // setDefault(). The guard puts it back even when a failed comparison leaves the test early;
    // otherwise later tests would see their labels in the wrong order.
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    Program p({"ring"});
    TfrmNote *n = p.note(1);
    p.clock.set(*DateTime::encode(2026, 12, 31, 18, 3));
    p.state->notes.slot(1).alarm = *DateTime::encode(2027, 1, 1, 7, 30);
    // One inserted character is enough to stamp the note with the clock's time and to refresh both
    // labels and the hint, so the alarm set in the slot shows without a separate refresh.
    n->txtNote->insertPlainText(QStringLiteral("!"));
    QCOMPARE(n->lblDateTime->text(), updated);
    QCOMPARE(n->lblAlarm->text(), alarm);
    QCOMPARE(n->txtNote->toolTip(), QStringLiteral("Click right mouse button for options.\n") + updated
                                        + u'\n' + alarm);
    p.main->FormCloseQuery();
    const QByteArray file = p.file(1);
    // The file holds the update stamp 202612311803 directly followed by the alarm 202701010730,
    // the same digits in each row whatever the locale makes of the labels.
    QVERIFY2(file.contains("202612311803202701010730"), file.constData());
}

void TestNoteWindow::alarmTakesALineOfItsOwnWhereItDoesNotFitBeside_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("ownLine");
    QTest::newRow("a new note's width") << 300 << true;
    QTest::newRow("wide") << 800 << false;
}

// Both labels show their whole text: beside each other where they fit, else the alarm on
// the line above, the memo ending over it.
void TestNoteWindow::alarmTakesALineOfItsOwnWhereItDoesNotFitBeside()
{
    QFETCH(int, width);
    QFETCH(bool, ownLine);
    Program p({"ring"});
    TfrmNote *n = p.note(1);
    // Sets the label's text directly, without a change to the note, so that its width is known and
    // does not depend on the clock.
    n->setUpdateLabel(*DateTime::encode(2026, 12, 31, 18, 3));
    p.state->notes.slot(1).alarm = *DateTime::encode(2026, 12, 31, 23, 30, 1, 1);
    n->hintAndAlarmRefresh();
    n->resize(width, 220);
    // Called directly so that the labels are laid out for the new width before the checks, whether
    // or not a resize event has been delivered by then.
    n->FormResize();
    for (QLabel *l : {n->lblDateTime, n->lblAlarm}) {
        // A label as wide as its size hint shows its whole text. The edges returned by right() and
        // bottom() are the last pixels inside, so they must be strictly less than the note's width
        // and height.
        QCOMPARE(l->width(), l->sizeHint().width());
        QVERIFY2(l->geometry().right() < n->width() && l->geometry().bottom() < n->height(),
                 qPrintable(l->objectName()));
    }
    QVERIFY(!n->lblAlarm->geometry().intersects(n->lblDateTime->geometry()));
    // The alarm stands higher than the date exactly in the rows that expect a line of its own;
    // side by side, its top is not above the date's.
    QCOMPARE(n->lblAlarm->y() < n->lblDateTime->y(), ownLine);
    const int labelsTop = qMin(n->lblAlarm->y(), n->lblDateTime->y());
    QVERIFY2(n->txtNote->geometry().bottom() < labelsTop,
             qPrintable(QStringLiteral("memo ends at %1, labels start at %2").arg(n->txtNote->geometry().bottom()).arg(labelsTop)));

    // Without the alarm the memo takes the line back.
    const int memoHeight = n->txtNote->height();
    // With the alarm gone the label needs no second line, so the memo grows at width 300. At 800
    // both labels shared one line and the memo's height must not increase.
    p.state->notes.slot(1).alarm = DateTime::noAlarm();
    n->hintAndAlarmRefresh();
    QCOMPARE(n->txtNote->height() > memoHeight, ownLine);
}

void TestNoteWindow::labelsStayInsideNarrowNote_data()
{
    QTest::addColumn<bool>("style3D");
    QTest::addColumn<int>("width");
    QTest::newRow("3D, 320") << true << 320;
    QTest::newRow("default, 320") << false << 320;
    QTest::newRow("3D, narrowest") << true << 200;
}

void TestNoteWindow::labelsStayInsideNarrowNote()
{
    QFETCH(bool, style3D);
    QFETCH(int, width);
    Program p({"ring"});
    TfrmNote *n = p.note(1);
    // The style is switched through the main window's own menu handlers, and only when the program
    // is not already in the wanted one.
    if (p.state->settings.style3D != style3D) {
        if (style3D)
            p.main->mnu3DStyleClick();
        else
            p.main->mnuWindowsDefaultClick();
    }
    const DateTime alarm = *DateTime::encode(2026, 12, 23, 21, 9, 1, 1);
    p.state->notes.slot(1).alarm = alarm;
    n->setUpdateLabel(*DateTime::encode(2026, 12, 21, 9, 0));
    n->hintAndAlarmRefresh();
    n->resize(width, 220);
    // Lets events from the style switch and the resize arrive first, so the layout that
    // FormResize() makes is the last one before the checks.
    QApplication::processEvents();
    n->FormResize();
    // Only the right edge is held to the window here: at these widths a label may be cut, unlike
    // in the test before, which asks for the full width.
    for (QLabel *l : {n->lblDateTime, n->lblAlarm})
        QVERIFY2(l->geometry().right() < n->width(),
                 qPrintable(QStringLiteral("%1 ends at %2 in %3").arg(l->objectName()).arg(l->geometry().right()).arg(n->width())));
    // Cut on the screen only: the label, what is read out and the hint keep the whole text.
    const QString full = QStringLiteral("Alarm: ") + DisplayPattern(alarm);
    QCOMPARE(n->lblAlarm->text(), full);
    QVERIFY(n->txtNote->toolTip().endsWith(u'\n' + full));
    // Widened again, the labels take their whole width back.
    n->resize(800, 220);
    n->FormResize();
    // Shows that narrowing did not leave a lasting width limit on the label, since at 800 it has
    // to reach its size hint again.
    QCOMPARE(n->lblAlarm->width(), n->lblAlarm->sizeHint().width());
}

void TestNoteWindow::readAsWindowNamedByCaption()
{
    Program p({"Shopping\nmilk", "\n\n"});
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(p.note(1));
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Shopping"));
    // A note of line breaks only has an empty caption; its window is still named.
    QAccessibleInterface *empty = QAccessible::queryAccessibleInterface(p.note(2));
    QCOMPARE(empty->role(), QAccessible::Window);
    // The name is trimmed before the test, so a name of blanks or line breaks would not pass as
    // one that a screen reader can speak.
    QVERIFY(!empty->text(QAccessible::Name).trimmed().isEmpty());
}

void TestNoteWindow::textLimit()
{
    Program p({"x"});
    TfrmNote *n = p.note(1);
    n->show();
    // The note is filled to the last character, so neither a letter nor a line break, which counts
    // as one character, may get in.
    n->txtNote->setPlainText(QString(NoteTextLimit, u'a'));
    QTest::keyClick(n->txtNote, Qt::Key_B);
    QTest::keyClick(n->txtNote, Qt::Key_Return);
    QCOMPARE(n->txtNote->toPlainText().size(), NoteTextLimit);

    // Room for three is left, so of "123456" just "123" goes in. The cursor has to be moved to the
    // end because setPlainText() leaves it at the start.
    n->txtNote->setPlainText(QString(NoteTextLimit - 3, u'a'));
    n->txtNote->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    n->txtNote->paste();
    QCOMPARE(n->txtNote->toPlainText().size(), NoteTextLimit);
    QVERIFY(n->txtNote->toPlainText().endsWith(QStringLiteral("a123")));

    // Text from an input method is held to the limit as well.
    n->txtNote->setPlainText(QString(NoteTextLimit - 1, u'a'));
    n->txtNote->moveCursor(QTextCursor::End);
    // An input method delivers finished text in its own event and not as key presses, so a limit
    // applied to keys alone would let these three characters into a note with room for one.
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("xyz"));
    QApplication::sendEvent(n->txtNote, &ime);
    QCOMPARE(n->txtNote->toPlainText().size(), NoteTextLimit);
}

void TestNoteWindow::pasteBeyondTheLimit_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("left");   // on the clipboard afterwards
    QTest::newRow("fits exactly") << 6 << "123456" << "123456" << "123456";
    // With no line break inside the room there is no whole line to end at, so the text is cut at
    // the tenth character.
    QTest::newRow("one long line") << 10 << "abcdefghijklmnopqrst" << "abcdefghij" << "klmnopqrst";
    // Ten characters would reach into "defghij", so the paste goes back to the last line break
    // that fits and takes only the four of "abc\n".
    QTest::newRow("ends at the last whole line")
        << 10 << "abc\ndefghij\nkl" << "abc\n" << "defghij\nkl";
    QTest::newRow("line end just fits") << 4 << "abc\ndef" << "abc\n" << "def";
    // The emoji takes two UTF-16 units. After nine digits one unit is left, so the paste stops
    // before it and both halves stay on the clipboard together.
    QTest::newRow("never half a character")
        << 10 << QStringLiteral("123456789\U0001F600xyz") << "123456789" << QStringLiteral("\U0001F600xyz");
    QTest::newRow("full note") << 0 << "abc" << "" << "abc";
    // As the note holds it, the clipboard's text is "ab\ncd\nefgh", ten characters for a room of
    // eight, and the last whole line ends at six.
    QTest::newRow("line breaks counted as the note holds them")
        << 8 << "ab\r\ncd\r\nefgh" << "ab\ncd\n" << "efgh";
}

void TestNoteWindow::pasteBeyondTheLimit()
{
    QFETCH(int, room);
    QFETCH(QString, clip);
    QFETCH(QString, pasted);
    QFETCH(QString, left);
    Program p({"x"});
    TfrmNote *n = p.note(1);
    n->show();
    // Leaves exactly the row's room: with room 0 the note is already full, and nothing of the
    // clipboard goes in.
    const QString before(NoteTextLimit - room, u'a');
    n->txtNote->setPlainText(before);
    n->txtNote->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(clip);
    n->txtNote->paste();
    QCOMPARE(rawText(n), before + pasted);
    QCOMPARE(QGuiApplication::clipboard()->text(), left);
    // The sizes are compared as the row writes them, so a row meant to fit whole must not contain
    // CR LF: it is shortened on entry and would count as cut.
    const bool whole = pasted.size() == clip.size();
    // The user is told once the paste is over, and only when it was not whole.
    QCOMPARE(p.prompter.messages.size(), 0);
    // The message comes through the event loop, which is why none is there right after paste().
    // For a whole paste the wanted 0 is met at once, so the 50 ms that follow give a message sent
    // by mistake time to turn up.
    QTRY_COMPARE(p.prompter.messages.size(), whole ? 0 : 1);
    QTest::qWait(whole ? 50 : 0);
    QCOMPARE(p.prompter.messages.size(), whole ? 0 : 1);
    if (!whole) {
        QCOMPARE(p.prompter.messages[0].kind, MessageKind::Error);
        QCOMPARE(p.prompter.messages[0].text, pasteMessage());
        // The rest goes into the next note with another paste.
        n->txtNote->setPlainText(QString());
        n->txtNote->paste();
        // The clipboard still has its own line ends, so the rest is put into the note's form
        // before it is compared with the memo.
        QCOMPARE(rawText(n), TextForNote(left));
    }
}

void TestNoteWindow::dropBeyondTheLimit()
{
    Program p({"x"});
    TfrmNote *n = p.note(1);
    n->show();
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Room for four is left and seven characters are dropped, so the line "one" with its break
    // goes in and "two" does not. The drop point lies in the top left corner, which puts the text
    // at the very start.
    n->txtNote->setPlainText(QString(NoteTextLimit - 4, u'a'));
    dropText(n, QStringLiteral("one\ntwo"));
    QCOMPARE(n->txtNote->toPlainText().size(), NoteTextLimit);
    QVERIFY(n->txtNote->toPlainText().startsWith(QStringLiteral("one\naaa")));
    QTRY_COMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages[0].text,
             QStringLiteral("The dropped text\nis too large to be inserted whole. Maximum size is 32767 characters"));
    // A drop is not a paste: the clipboard keeps what it held.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestNoteWindow::everyEnterStartsALine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("text");   // the key's text
    // The modifiers are stored as plain integers and turned back into flags when the event is
    // built.
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "\r";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r";
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r";
    QTest::newRow("Shift+keypad Enter")
        << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << "\r";
    QTest::newRow("Meta+Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier | Qt::MetaModifier) << "\r";
    // Keyboard layouts and tools such as xdotool can type the separators themselves.
    QTest::newRow("typed line separator") << int(Qt::Key_unknown) << int(Qt::NoModifier) << QString(QChar(0x2028));
    QTest::newRow("typed paragraph separator")
        << int(Qt::Key_unknown) << int(Qt::NoModifier) << QString(QChar(0x2029));
    QTest::newRow("typed next line") << int(Qt::Key_unknown) << int(Qt::NoModifier) << QString(QChar(0x85));
}

void TestNoteWindow::everyEnterStartsALine()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, text);
    Program p({"Shopping"});
    TfrmNote *n = p.note(1);
    n->show();
    n->txtNote->setFocus();
    n->txtNote->moveCursor(QTextCursor::End);
    // The event is built by hand because the row decides the text that goes with the key, while
    // QTest::keyClick() would work it out from the key itself.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), text);
    QApplication::sendEvent(n->txtNote, &press);
    QTest::keyClicks(n->txtNote, QStringLiteral("milk"));
    // Read through rawText() because Qt's text editors by default insert U+2028 for Shift+Enter.
    // That looks the same on the screen but stays in one block, so the block count of 2 is checked
    // as well.
    QCOMPARE(rawText(n), QStringLiteral("Shopping\nmilk"));
    QCOMPARE(n->txtNote->document()->blockCount(), 2);
    QCOMPARE(n->windowTitle(), QStringLiteral("Shopping"));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(1), QStringLiteral("Shopping"));
    // Ctrl+Enter, no line break of any kind in a note, types nothing.
    QTest::keyClick(n->txtNote, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rawText(n), QStringLiteral("Shopping\nmilk"));
}

void TestNoteWindow::insertedTextAsANoteHoldsIt_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("held");
    QTest::newRow("line separator") << QStringLiteral("one\u2028two") << "one\ntwo";
    QTest::newRow("paragraph separator") << QStringLiteral("one\u2029two") << "one\ntwo";
    QTest::newRow("next line") << QStringLiteral("one") + QChar(0x85) + QStringLiteral("two") << "one\ntwo";
    // CR LF makes one line break and not two, while a CR without LF makes one as well.
    QTest::newRow("CR LF and CR") << "one\r\ntwo\rthree" << "one\ntwo\nthree";
    QTest::newRow("vertical tab, form feed") << "one\vtwo\fthree" << "one\ntwo\nthree";
    // NUL, BEL, ESC, DEL and U+009B vanish without a trace, but the printable "[1m" after ESC
    // stays, as no escape sequence is interpreted. U+0085 is the exception among the controls of
    // that upper range: the row above has it as a line break.
    QTest::newRow("other controls dropped")
        << QStringLiteral("a") + QChar(0) + u'b' + QChar(7) + u'c' + QChar(0x1b) + QStringLiteral("[1md")
               + QChar(0x7f) + QChar(0x9b) + u'e'
        << "abc[1mde";
    // The zero width joiner U+200D is invisible but no control character, so it must stay, as must
    // both halves of the emoji.
    QTest::newRow("tabs and the rest stay") << QStringLiteral("tab\tkept \u00e9\u200d\U0001F600") << QStringLiteral("tab\tkept \u00e9\u200d\U0001F600");
}

void TestNoteWindow::insertedTextAsANoteHoldsIt()
{
    QFETCH(QString, in);
    QFETCH(QString, held);
    Program p({"x"});
    TfrmNote *n = p.note(1);
    n->show();
    // Worked out from the text as held, not as it came in, so a separator that slipped through
    // would also show as a wrong caption.
    const QString caption = NoteCaption(held);
    // Each way text comes in from outside: paste, drop, input method.
    for (int way = 0; way < 3; ++way) {
        // Emptying the note before each way takes the caption back too, so each way has to set the
        // text, the title and the list entry by itself.
        n->txtNote->setPlainText(QString());
        if (way == 0) {
            QGuiApplication::clipboard()->setText(in);
            n->txtNote->paste();
        } else if (way == 1) {
            dropText(n, in);
        } else {
            QInputMethodEvent ime;
            ime.setCommitString(in);
            QApplication::sendEvent(n->txtNote, &ime);
        }
        QCOMPARE(rawText(n), held);
        QCOMPARE(n->windowTitle(), caption);
        QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(1), caption);
    }
}

void TestNoteWindow::keysReachTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<NoteCommand>("command");
    QTest::newRow("Ctrl+A sets the alarm") << int(Qt::Key_A) << NoteCommand::SetAlarm;
    QTest::newRow("Ctrl+Q quits") << int(Qt::Key_Q) << NoteCommand::Exit;
    QTest::newRow("Ctrl+M brings the main window") << int(Qt::Key_M) << NoteCommand::MainWindow;
}

void TestNoteWindow::keysReachTheirCommands()
{
    QFETCH(int, key);
    QFETCH(NoteCommand, command);
    Program p({"first line\nsecond"});
    TfrmNote *n = p.note(1);
    n->show();
    n->activateWindow();
    // Qt gives shortcuts to the active window only, so the key must not be sent before the window
    // system has made this one active.
    QVERIFY(QTest::qWaitForWindowActive(n));
    n->txtNote->setFocus();
    n->txtNote->moveCursor(QTextCursor::End);
    // Seen here, the command does not run: its dialog would wait for an answer.
    disconnect(n, &TfrmNote::commandChosen, nullptr, nullptr);
    // The spy must come after the disconnect above, which drops the signal's receivers without
    // distinction and would cut off the spy too.
    QSignalSpy chosen(n, &TfrmNote::commandChosen);
    QTest::keyClick(n->txtNote, Qt::Key(key), Qt::ControlModifier);
    // Exactly one signal: a key handled both by the memo and by its menu item, or by neither,
    // would not give this count.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<NoteCommand>(), command);
    // The memo did not take the key for itself (Ctrl+A would select all).
    QVERIFY(!n->txtNote->textCursor().hasSelection());
    QCOMPARE(n->txtNote->toPlainText(), QStringLiteral("first line\nsecond"));
}

void TestNoteWindow::tabTypesTab()
{
    Program p({""});
    TfrmNote *n = p.note(1);
    n->show();
    n->txtNote->setFocus();
    QTest::keyClick(n->txtNote, Qt::Key_Tab);
    QCOMPARE(n->txtNote->toPlainText(), QStringLiteral("\t"));
    // A widget has no focus while its window is inactive, so the focus is only asked for where the
    // window system did activate the note. There a Tab must not have moved on to another control.
    QVERIFY(n->txtNote->hasFocus() || !n->isActiveWindow());
}

void TestNoteWindow::activationSelectsAndPullsBack()
{
    Program p({"one", "two"});
    TfrmNote *n = p.note(2);
    const QRect scr = QGuiApplication::primaryScreen()->virtualGeometry();
    // The note is 300 wide and starts 50 pixels before the right edge, so most of it lies outside
    // the screens and activation moves it to their top left corner.
    n->move(scr.right() - 50, 10);
    n->FormActivate();
    // Activating the note also makes it the selected list entry and the current slot, which is why
    // FormActivate() has to run before these are read.
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), 2);
    QCOMPARE(p.state->notes.currentSlot, 2);
    QCOMPARE(n->frameGeometry().topLeft(), scr.topLeft());
    // The next note would stick out too, so it goes to the corner.
    QCOMPARE(p.state->notes.newNoteBounds, QRect(scr.topLeft(), n->frameGeometry().size()));

    // Sticking out only at the left stays.
    n->move(-40, 20);
    n->FormActivate();
    QCOMPARE(n->frameGeometry().topLeft(), QPoint(-40, 20));
    // The next note is normally placed one cascade step right of and below this one, with the same
    // outer size, frame included. Here that starts from (-40, 20), the position that was left
    // alone.
    QCOMPARE(p.state->notes.newNoteBounds,
             QRect(QPoint(-40 + p.state->cascadeStep, 20 + p.state->cascadeStep), n->frameGeometry().size()));
}

void TestNoteWindow::ctrlArrowsWrap_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // Three notes are open in the test, so Down from 3 goes on to 1, and Up from 1 goes back to 3.
    QTest::newRow("down from last") << 3 << int(Qt::Key_Down) << 1;
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("up from first") << 1 << int(Qt::Key_Up) << 3;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
}

void TestNoteWindow::ctrlArrowsWrap()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Program p({"a", "b", "c"});
    // The target is hidden first, so finding it visible afterwards shows that the key brought it
    // up and did not just select it in the list.
    p.note(to)->hide();
    p.state->notes.listKey = false;
    // True means that the key was used up. Ctrl+B below returns false, so it can go on to the
    // memo, although it sets the flag all the same.
    QVERIFY(p.note(from)->FormKeyDown(key, Qt::ControlModifier));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), to);
    QVERIFY(p.note(to)->isVisible());
    QVERIFY(p.state->notes.listKey);
    // Other Ctrl keys only arm the list key flag.
    p.state->notes.listKey = false;
    QVERIFY(!p.note(from)->FormKeyDown(Qt::Key_B, Qt::ControlModifier));
    QVERIFY(p.state->notes.listKey);
}

void TestNoteWindow::escapeOpensPopup()
{
    Program p({"a"});
    TfrmNote *n = p.note(1);
    n->show();
    // A popup placed by a window that is not yet on the screen may fail to show, so the key is
    // sent only once the note is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(n));
    QTest::keyClick(n->txtNote, Qt::Key_Escape);
    QTRY_VERIFY(n->popMain->isVisible());
    n->popMain->hide();
    QCOMPARE(n->txtNote->toPlainText(), QStringLiteral("a"));
    // Each of the three modifiers has to open the menu with F10, and it is hidden again each time
    // so that the next round cannot pass on a menu still open.
    for (auto mods : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        QVERIFY(n->FormKeyDown(Qt::Key_F10, mods));
        QTRY_VERIFY(n->popMain->isVisible());
        n->popMain->hide();
    }
    // So does the right mouse button, as the memo's hint says.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(n->txtNote->viewport(), &menu);
    QTRY_VERIFY(n->popMain->isVisible());
    n->popMain->hide();
}

void TestNoteWindow::popupEnabling()
{
    Program p({"some text"});
    TfrmNote *n = p.note(1);
    QGuiApplication::clipboard()->clear();
    // Called directly, this brings the items' enabled states up to date. They are not followed
    // continuously, so it is called again after each change below before the items are read.
    n->popMainPopup();
    QVERIFY(n->popPrintQuickNote->isEnabled());
    QVERIFY(!n->popEditCut->isEnabled());
    QVERIFY(!n->popEditCopy->isEnabled());
    QVERIFY(!n->popEditPaste->isEnabled());

    // One handler serves several edit items and goes by the item passed to it: here it selects
    // everything, and further down, given the Cut item, it empties the note.
    n->popEditCutClick(n->popEditSelectAll);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    n->popMainPopup();
    QVERIFY(n->popEditCut->isEnabled());
    QVERIFY(n->popEditCopy->isEnabled());
    QVERIFY(n->popEditPaste->isEnabled());

    n->popEditCutClick(n->popEditCut);
    QCOMPARE(n->txtNote->toPlainText(), QString());
    n->popMainPopup();
    QVERIFY(!n->popPrintQuickNote->isEnabled());

    // A main command from the pop-up clears the list key flag first.
    p.state->notes.listKey = true;
    // This handler too is shared and goes by its argument: given the main window's item it shows
    // that window, despite its own name.
    n->popNewQuickNoteClick(n->popMainWindow);
    QVERIFY(!p.state->notes.listKey);
    QVERIFY(p.main->isVisible());
}

void TestNoteWindow::closingOnlyHides()
{
    Program p({"keep"});
    TfrmNote *n = p.note(1);
    // Read before the text is changed, so that the last comparison shows that closing the window
    // wrote nothing to disk.
    const QByteArray before = p.file(1);
    QVERIFY(before.startsWith("keep\r\n"));
    n->txtNote->setPlainText("changed");
    // close() returns false because the close is refused; the window is hidden instead and lives
    // on, so its slot and its list entry must still be there.
    QVERIFY(!n->close());
    QVERIFY(!n->isVisible());
    // The cast gives both sides the same pointer type, as QCOMPARE needs.
    QCOMPARE(p.state->notes.slot(1).view, static_cast<NoteView *>(n));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemCount(), 1);
    QCOMPARE(p.file(1), before);
}

void TestNoteWindow::boundsReportedAsGiven()
{
    Program p({"a"});
    TfrmNote *n = p.note(1);
    // The window system may place the window a little later, so the bounds are waited for. They
    // are those that Program wrote for the first note.
    QTRY_COMPARE(n->restoredBounds(), QRect(30, 40, 300, 200));
    QCOMPARE(n->windowStateDigit(), 0);
    n->showMinimized();
    QCOMPARE(n->windowStateDigit(), 1);
    // While minimized, the note still reports the bounds it would be restored to, not those of the
    // minimized window.
    QCOMPARE(n->restoredBounds(), QRect(30, 40, 300, 200));
}

QTEST_MAIN(TestNoteWindow)
#include "test_notewindow.moc"
