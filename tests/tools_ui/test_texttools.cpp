// Find and replace, printing, font and colour through the real main window and note windows.
#include "tests/support/ProgramRun.h"
#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Look.h"
#include "platform/Prompter.h"
#include "tools/Color.h"
#include "tools/FindReplace.h"
#include "tools/Printing.h"
#include "shared/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Runs the real program in-process and uses it as a user would: each test writes note files,
// starts the main window with its note windows, sends menu commands, keys or clicks, then checks
// memos, settings, recorded messages, saved files or PDF output. Program does the start-up and
// gives access to the find and replace dialogs. A modal dialog blocks the command that opens it,
// so whenModal has to queue the dialog's answer before the command is triggered. Printing goes
// through PdfDialog into a file, which pdfText reads back. Slots and note numbers count from 1.
struct Program : testing::ProgramRun
{
    void writeNote(int n, const QString &text)
    {
        // The windows are staggered by 30 pixels: note 1 lies at 70, 80 and note 2 at 100, 110.
        // QVERIFY returns from this helper only, so a failed write marks the test as failed but
        // does not stop start().
        QVERIFY(ProgramRun::writeNote(n, text, QRect(40 + 30 * n, 50 + 30 * n, 300, 200)));
    }

    // Writes notes[0] as note 1 and so on, then launches; the files must be there first because
    // the launch is what loads them. Returns false if the launch fails or the main window does not
    // become active.
    bool start(const QStringList &notes = {})
    {
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i]);
        // The qualifier is needed: a plain start() would call this method again.
        if (!ProgramRun::start())
            return false;
        main->show();
        return activate(main.get());
    }

    // Activation is a request to the window system and completes later. Key presses and focus
    // checks depend on it, hence the wait and the result that callers test.
    static bool activate(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    // Tests use the results of these two without a null check, even before a command has opened a
    // dialog. A test that counts dialogs, such as dialogMadeWhenFirstAsked, therefore looks among
    // the children of the main window instead.
    FindReplaceDialog *findDialog() const { return main->findReplace().findDialog(); }
    FindReplaceDialog *replaceDialog() const { return main->findReplace().replaceDialog(); }
    // Gives a null string when nothing was shown, so a comparison fails cleanly where last() on an
    // empty list would not be allowed.
    QString lastMessage() const { return prompter.messages.isEmpty() ? QString() : prompter.messages.last().text; }
};

// Selects length characters from start: with 0 and 5 on "note one" the selection is "note ".
void setSelection(QPlainTextEdit *memo, int start, int length)
{
    QTextCursor c = memo->textCursor();
    // The first setPosition moves anchor and cursor together, the second moves only the cursor.
    // The other order would leave no selection.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the memo shows nothing of the change until the cursor is
    // set back.
    memo->setTextCursor(c);
}

// Runs once the next modal dialog of type T is up, then lets the caller's command go on.
template <typename T>
void whenModal(std::function<void(T *)> act)
{
    // The zero timer fires in the event loop that the dialog itself runs, while the triggering
    // call is still waiting. The act is copied into the timer, but whatever it captures by
    // reference must live until the command returns.
    QTimer::singleShot(0, [act] {
        // If no dialog of this type appears in time, the macro returns from the lambda and act is
        // never called with null.
        QTRY_VERIFY(qobject_cast<T *>(QApplication::activeModalWidget()));
        act(qobject_cast<T *>(QApplication::activeModalWidget()));
    });
}

// Returns what the tool writes to standard output, or a null string if it cannot start or needs
// more than 30 seconds. The "-" sends the output of pdftotext there instead of to a file; pdffonts
// prints its table there with just the file name.
QString pdfText(const QString &pdf, const QString &tool = QStringLiteral("pdftotext"))
{
    QProcess p;
    p.start(tool, tool == u"pdftotext" ? QStringList{"-layout", pdf, "-"} : QStringList{pdf});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs the matching test once for each row.
// Every test builds its own Program, so rows share no notes, settings or messages.
class TestTextTools : public QObject
{
    Q_OBJECT
private slots:
    void dialogMadeWhenFirstAsked_data();
    void dialogMadeWhenFirstAsked();
    void commandOpensOneDialog_data();
    void commandOpensOneDialog();
    void nothingWithoutNotes_data();
    void nothingWithoutNotes();
    void findBringsMatchToFront_data();
    void findBringsMatchToFront();
    void notFoundMessage();
    void replaceAllThroughEveryNote();
    void replacementAsANoteHoldsIt_data();
    void replacementAsANoteHoldsIt();
    void shutdownClosesDialogs_data();
    void shutdownClosesDialogs();
    void colourDialogOnTheNotes_data();
    void colourDialogOnTheNotes();
    void colourDialogRoundTrip_data();
    void colourDialogRoundTrip();
    void fontReachesEveryMemo_data();
    void fontReachesEveryMemo();
    void classicFontRoundTrip_data();
    void classicFontRoundTrip();
    void dialogsFollowTheLook_data();
    void dialogsFollowTheLook();
    void printsTheSelectedNote_data();
    void printsTheSelectedNote();
    void printFooterInTheWindowFont();
    void printNothing_data();
    void printNothing();
};

void TestTextTools::commandOpensOneDialog_data()
{
    QTest::addColumn<bool>("fromNote");
    QTest::addColumn<bool>("replace");
    QTest::newRow("main Ctrl+F") << false << false;
    QTest::newRow("main Ctrl+R") << false << true;
    QTest::newRow("note Ctrl+F") << true << false;
    QTest::newRow("note Ctrl+R") << true << true;
}

void TestTextTools::dialogMadeWhenFirstAsked_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Find") << false;
    QTest::newRow("Replace") << true;
}

void TestTextTools::dialogMadeWhenFirstAsked()
{
    QFETCH(bool, replace);
    Program p;
    QVERIFY(p.start({"one", "two"}));
    // Start-up alone must not make either dialog. Asking through findDialog() here could itself
    // create one and spoil the count.
    QVERIFY(p.main->findChildren<FindReplaceDialog *>().isEmpty());
    p.main->findChild<QAction *>(replace ? "mnuEditReplace" : "mnuEditFind")->trigger();
    const QList<FindReplaceDialog *> made = p.main->findChildren<FindReplaceDialog *>();
    QCOMPARE(made.size(), 1);
    QCOMPARE(made.first()->objectName(), replace ? QStringLiteral("dlgReplace") : QStringLiteral("dlgFind"));
    QTRY_VERIFY(made.first()->isVisible());
    // Made once: the command again shows the same dialog.
    made.first()->close();
    p.main->findChild<QAction *>(replace ? "mnuEditReplace" : "mnuEditFind")->trigger();
    // The lists hold pointers, so equality means that closing kept the object and that the second
    // command added no other.
    QCOMPARE(p.main->findChildren<FindReplaceDialog *>(), made);
    QTRY_VERIFY(made.first()->isVisible());
}

void TestTextTools::commandOpensOneDialog()
{
    QFETCH(bool, fromNote);
    QFETCH(bool, replace);
    Program p;
    QVERIFY(p.start({"one", "two"}));
    FindReplaceDialog *wanted = replace ? p.replaceDialog() : p.findDialog();
    FindReplaceDialog *other = replace ? p.findDialog() : p.replaceDialog();
    QCOMPARE(wanted->objectName(), replace ? QStringLiteral("dlgReplace") : QStringLiteral("dlgFind"));
    // The other dialog is put up first so that the later check proves the command takes it down.
    other->show();

    // The cast gives both branches one pointer type. Note 2 is used, not the first note, for the
    // rows that start from a note window.
    QWidget *from = fromNote ? static_cast<QWidget *>(p.note(2)) : p.main.get();
    QVERIFY(Program::activate(from));
    // The key goes through the window's shortcuts, which is why the window had to be activated
    // just before.
    QTest::keyClick(from, replace ? Qt::Key_R : Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(wanted->isVisible());
    QVERIFY(!other->isVisible());
    // Asking again while it is open brings the same dialog forward.
    QVERIFY(Program::activate(from));
    QTest::keyClick(from, replace ? Qt::Key_R : Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), wanted);
}

void TestTextTools::nothingWithoutNotes_data()
{
    QTest::addColumn<bool>("fromNote");
    QTest::newRow("main menu, no notes") << false;
    QTest::newRow("pop-up of the note just deleted") << true;
}

void TestTextTools::nothingWithoutNotes()
{
    QFETCH(bool, fromNote);
    Program p;
    QVERIFY(p.start(fromNote ? QStringList{"only note"} : QStringList{}));
    // A QPointer turns null when its window is destroyed, so the check after the deletion proves
    // that the note window still exists and its pop-up commands can still be triggered.
    QPointer<TfrmNote> n = fromNote ? p.note(1) : nullptr;
    if (fromNote) {
        // The answer has to be waiting before the command runs, because the confirmation is taken
        // from this queue and not from a user.
        p.prompter.queueAnswer(MessageAnswer::Yes);
        p.main->mnuDeleteAllClick();
        QCOMPARE(p.state->notes.count(), 0);
        QVERIFY(n);
        n->popEditFind->trigger();
        n->popEditReplace->trigger();
    } else {
        p.main->findChild<QAction *>("mnuEditFind")->trigger();
        p.main->findChild<QAction *>("mnuEditReplace")->trigger();
    }
    QVERIFY(!p.findDialog()->isVisible());
    QVERIFY(!p.replaceDialog()->isVisible());
}

void TestTextTools::findBringsMatchToFront_data()
{
    QTest::addColumn<int>("windowState");   // of the note with the match: 0 shown, 1 hidden, 2 minimised
    QTest::newRow("shown") << 0;
    QTest::newRow("hidden") << 1;
    QTest::newRow("minimised") << 2;
}

void TestTextTools::findBringsMatchToFront()
{
    QFETCH(int, windowState);
    Program p;
    QVERIFY(p.start({"groceries: bread", "call the plumber\nabout the sink", "pay rent"}));
    TfrmNote *second = p.note(2);
    if (windowState == 1)
        second->hide();
    else if (windowState == 2)
        second->showMinimized();
    // The search starts in note 1, which has no match, so it must move on to note 2 whatever state
    // that window is in.
    p.state->notes.currentSlot = 1;

    QVERIFY(Program::activate(p.main.get()));
    QTest::keyClick(p.main.get(), Qt::Key_F, Qt::ControlModifier);
    FindReplaceDialog *d = p.findDialog();
    QTRY_VERIFY(d->isVisible());
    QVERIFY(Program::activate(d));
    auto *what = d->findChild<QLineEdit *>("txtFindWhat");
    // Typed in capitals while the note has "sink": the search ignores case, and the selection
    // checked below keeps the note's own spelling.
    QTest::keyClicks(what, "SINK");
    QTest::keyClick(what, Qt::Key_Return);

    QTRY_VERIFY(second->isVisible());
    // Qt counts a minimised window as visible, so the check above would pass for the minimised row
    // even if the window had not been restored.
    QVERIFY(!second->isMinimized());
    QCOMPARE(second->txtNote->textCursor().selectedText(), QStringLiteral("sink"));
    QCOMPARE(p.state->notes.currentSlot, 2);
    QVERIFY(p.prompter.messages.isEmpty());
    // The dialog is in front again, ready for the next Find Next.
    QTRY_COMPARE(QApplication::activeWindow(), d);
}

void TestTextTools::notFoundMessage()
{
    Program p;
    QVERIFY(p.start({"alpha", "beta", "gamma"}));
    // From note 2 the run goes through 3 and 1, comes back to 2 and steps on to 3, which explains
    // the slot checked at the end.
    p.state->notes.currentSlot = 2;
    p.main->findChild<QAction *>("mnuEditFind")->trigger();
    FindReplaceDialog *d = p.findDialog();
    d->findChild<QLineEdit *>("txtFindWhat")->setText("zebra");
    d->findChild<QPushButton *>("btnFindNext")->click();
    // A whole round through three notes gives one message, not one for each note.
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages[0].kind, MessageKind::Information);
    QCOMPARE(p.lastMessage(), QStringLiteral("Could not find \"zebra\" in any note."));
    // The run stops after note 2 was searched again from its start and moved on.
    QCOMPARE(p.state->notes.currentSlot, 3);
    QCOMPARE(p.note(3)->txtNote->textCursor().position(), 0);
}

void TestTextTools::replacementAsANoteHoldsIt_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("Replace") << false;
    QTest::newRow("Replace All") << true;
}

// A replacement must end up in the form a note can hold: the line separator and the CR LF each
// become one line break and the bell is dropped, so "dog", "and" and "mouse" stand on three lines
// before the untouched " food".
void TestTextTools::replacementAsANoteHoldsIt()
{
    QFETCH(bool, all);
    Program p;
    QVERIFY(p.start({"cat food"}));
    p.state->notes.currentSlot = 1;
    p.main->findChild<QAction *>("mnuEditReplace")->trigger();
    FindReplaceDialog *d = p.replaceDialog();
    d->findChild<QLineEdit *>("txtFindWhat")->setText("cat");
    // Pasted into the field: a line separator, a bell, CR LF.
    d->findChild<QLineEdit *>("txtReplaceWith")->setText(QStringLiteral("dog\u2028and") + QChar(7) + "\r\nmouse");
    TfrmNote *n = p.note(1);
    if (all) {
        d->findChild<QPushButton *>("btnReplaceAll")->click();
    } else {
        // The match as Find Next leaves it selected.
        QTextCursor c(n->txtNote->document());
        // A new cursor stands at 0, so this selects the three letters of "cat".
        c.setPosition(3, QTextCursor::KeepAnchor);
        n->txtNote->setTextCursor(c);
        d->findChild<QPushButton *>("btnReplace")->click();
    }
    // toRawText is used because toPlainText turns a line separator into a newline by itself and
    // would hide one left in the memo. Only real paragraph breaks are mapped here.
    QCOMPARE(n->txtNote->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'),
             QStringLiteral("dog\nand\nmouse food"));
    // The caption is the first line only, so it also shows that the separator really ended that
    // line.
    QCOMPARE(n->windowTitle(), QStringLiteral("dog"));
}

void TestTextTools::replaceAllThroughEveryNote()
{
    Program p;
    QVERIFY(p.start({"cat food", "no pets here", "the cat and\nanother cat"}));
    // Starting in note 2 makes the run wrap around, since note 1 holds a match too.
    p.state->notes.currentSlot = 2;
    p.main->findChild<QAction *>("mnuEditReplace")->trigger();
    FindReplaceDialog *d = p.replaceDialog();
    QVERIFY(d->isVisible());
    d->findChild<QLineEdit *>("txtFindWhat")->setText("CAT");
    d->findChild<QLineEdit *>("txtReplaceWith")->setText("dog");
    d->findChild<QPushButton *>("btnReplaceAll")->click();

    QCOMPARE(p.note(1)->txtNote->toPlainText(), QStringLiteral("dog food"));
    QCOMPARE(p.note(2)->txtNote->toPlainText(), QStringLiteral("no pets here"));
    // Two matches in one note: the run must go on within a note before leaving it.
    QCOMPARE(p.note(3)->txtNote->toPlainText(), QStringLiteral("the dog and\nanother dog"));
    // Replace All ends when nothing more is found, so the ordinary not-found message appears even
    // after replacements, quoting the search text as it was typed.
    QCOMPARE(p.lastMessage(), QStringLiteral("Could not find \"CAT\" in any note."));
    // A replacement is an edit of the note: caption, list item and update time follow.
    QCOMPARE(p.note(1)->windowTitle(), QStringLiteral("dog food"));
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->itemText(3), QStringLiteral("the dog and"));
    // Note 1 was changed and takes the time of the test clock. Note 2 had no match and keeps the
    // time from its file.
    QCOMPARE(p.state->notes.slot(1).updated, p.clock.now());
    QCOMPARE(p.state->notes.slot(2).updated, *DateTime::encode(1997, 3, 7, 14, 5));

    // And the replaced texts are what shutdown saves.
    p.main->close();
    // In the file, lines end in CR LF and a blank line separates the text from the part that
    // begins with "{*".
    QVERIFY(p.file(3).startsWith("the dog and\r\nanother dog\r\n\r\n{*"));
}

void TestTextTools::shutdownClosesDialogs_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("find") << false;
    QTest::newRow("replace") << true;
}

void TestTextTools::shutdownClosesDialogs()
{
    QFETCH(bool, replace);
    Program p;
    QVERIFY(p.start({"a note"}));
    (replace ? p.main->findChild<QAction *>("mnuEditReplace") : p.main->findChild<QAction *>("mnuEditFind"))->trigger();
    FindReplaceDialog *d = replace ? p.replaceDialog() : p.findDialog();
    QVERIFY(d->isVisible());
    p.main->close();
    QVERIFY(p.main->hasShutDown());
    // The dialog is still used after the shutdown, so closing the program has to hide it and not
    // destroy it while the main window object lives.
    QVERIFY(!d->isVisible());
}

void TestTextTools::colourDialogOnTheNotes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK keeps the new colours") << true;
    QTest::newRow("Cancel puts the old ones back") << false;
}

void TestTextTools::colourDialogOnTheNotes()
{
    QFETCH(bool, confirm);
    Program p;
    QVERIFY(p.start({"one", "two", "three"}));
    // A copy, taken before the dialog changes the settings; the Cancel row is compared with it.
    const SettingsRecord before = p.state->settings;
    const QColor oldText = ColorFromWindows(before.textColor);
    const QColor oldNote = ColorFromWindows(before.noteColor);
    const QColor red(255, 0, 0), navy(0, 0, 128);

    // Colours are only collected while the dialog is open and compared afterwards. A failing
    // comparison inside the lambda would return before the button is clicked and leave the dialog
    // up.
    QList<QColor> textWhileOpen, noteWhileOpen;
    whenModal<TfrmColor>([&](TfrmColor *c) {
        ColorGrid *grid = c->clgColor;
        // The left button picks the text colour and the right button the note colour, here cell 9
        // for red and cell 4 for navy.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(9).center());
        QTest::mouseClick(grid, Qt::RightButton, {}, grid->cellRect(4).center());
        for (int s = 1; s <= 3; ++s) {
            textWhileOpen << p.note(s)->txtNote->palette().color(QPalette::Text);
            noteWhileOpen << p.note(s)->txtNote->palette().color(QPalette::Base);
        }
        (confirm ? c->btnSet : c->btnCancel)->click();
    });
    p.main->findChild<QAction *>("mnuColor")->trigger();

    // All three notes must show the choice before OK or Cancel, so Cancel has something to undo.
    QCOMPARE(textWhileOpen, QList<QColor>(3, red));
    QCOMPARE(noteWhileOpen, QList<QColor>(3, navy));
    for (int s = 1; s <= 3; ++s) {
        const QPalette pal = p.note(s)->txtNote->palette();
        QCOMPARE(pal.color(QPalette::Text), confirm ? red : oldText);
        QCOMPARE(pal.color(QPalette::Base), confirm ? navy : oldNote);
    }
    // The settings follow the same rule as the memos: new values after OK, the earlier ones after
    // Cancel.
    QCOMPARE(p.state->settings.textColorIndex, confirm ? quint8(9) : before.textColorIndex);
    QCOMPARE(p.state->settings.noteColor, confirm ? ColorTableEntry(4) : before.noteColor);
}

void TestTextTools::colourDialogRoundTrip_data()
{
    QFile shipped(QStringLiteral(ORVANE_DIST_DIR "/JOTPAD.INI"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray dist = shipped.readAll();
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("noteCell");
    QTest::newRow("shipped settings") << dist << 11;
    QByteArray flat = dist;
    // replace() leaves the bytes alone when the pattern is absent, so these patterns must match
    // the shipped file exactly, CR LF included; otherwise a row would quietly repeat the first
    // one.
    flat.replace("TRUE\r\n0\r\n65535", "FALSE\r\n0\r\n65535");
    QTest::newRow("shipped settings, flat look") << flat << 11;
    QByteArray teal = dist;
    // Colour and stored index disagree here. The expected mark is cell 6, the colour that the
    // notes show, and not the green that index 2 stands for.
    teal.replace("\r\n65535\r\n0\r\n14\r\n", "\r\n8421376\r\n0\r\n2\r\n");
    QTest::newRow("teal notes stored with the green index") << teal << 6;
    QByteArray odd = dist;
    // No cell has this colour, so there is nothing to match; the expected mark is 14, the same as
    // the index left in the file.
    odd.replace("\r\n65535\r\n", "\r\n1193046\r\n");
    QTest::newRow("a colour of no cell") << odd << 14;
}

// The colour dialog opens on the colour the notes show and OK without a choice leaves the
// notes and the settings file as they were.
void TestTextTools::colourDialogRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(int, noteCell);
    Program p;
    QVERIFY(WriteFile(p.path() + SettingsFileName, file));
    QVERIFY(p.start({"one", "two"}));
    const SettingsRecord stored = p.state->settings;
    const QColor shown = p.note(1)->txtNote->palette().color(QPalette::Base);
    QCOMPARE(shown, ColorFromWindows(stored.noteColor));
    const QColor window = p.note(1)->palette().color(p.note(1)->backgroundRole());

    // Starts at a value no cell has, so the comparison fails if the dialog never came up.
    int marked = -1;
    QColor whileOpen;
    whenModal<TfrmColor>([&](TfrmColor *c) {
        marked = c->clgColor->backgroundIndex();
        // Read from note 2 before any click: merely opening the dialog must not recolour the
        // notes.
        whileOpen = p.note(2)->txtNote->palette().color(QPalette::Base);
        c->btnSet->click();
    });
    p.main->findChild<QAction *>("mnuColor")->trigger();

    QCOMPARE(marked, noteCell);
    QCOMPARE(whileOpen, shown);
    for (int s = 1; s <= 2; ++s) {
        QCOMPARE(p.note(s)->txtNote->palette().color(QPalette::Base), shown);
        // The window behind the memo is compared as well, because applying colours must not
        // disturb the background that the look gives it.
        QCOMPARE(p.note(s)->palette().color(p.note(s)->backgroundRole()), window);
    }
    QCOMPARE(p.state->settings, stored);
    p.main->close();
    QVERIFY(p.main->hasShutDown());
    // Compared byte for byte after shutdown, so a rewritten colour or index would show even if the
    // notes look the same.
    QCOMPARE(p.file(SettingsFileName), file);
}

void TestTextTools::fontReachesEveryMemo_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestTextTools::fontReachesEveryMemo()
{
    QFETCH(bool, confirm);
    Program p;
    QVERIFY(p.start({"one", "two", "three"}));
    const SettingsRecord before = p.state->settings;
    // A memo that lost the settings' font gets it back even when the dialog is cancelled.
    p.note(2)->txtNote->setFont(QFont("Liberation Mono", 30));

    whenModal<QFontDialog>([&](QFontDialog *d) {
        QCOMPARE(d->objectName(), QStringLiteral("dlgFont"));
        QFont f("DejaVu Serif");
        f.setPointSize(20);
        f.setBold(true);
        d->setCurrentFont(f);
        confirm ? d->accept() : d->reject();
    });
    p.main->findChild<QAction *>("mnuFont")->trigger();

    const QString family = confirm ? QStringLiteral("DejaVu Serif") : before.fontName;
    const int size = confirm ? 20 : before.fontSize;
    const bool bold = confirm ? true : before.bold;
    QCOMPARE(p.state->settings.fontName, family);
    QCOMPARE(int(p.state->settings.fontSize), size);
    QCOMPARE(p.state->settings.bold, bold);
    // Every memo shows one installed face: the chosen one, or the one the stored name maps to.
    const QString shown = QFontInfo(p.note(1)->txtNote->font()).family();
    QVERIFY2(QFontDatabase::hasFamily(shown), qPrintable(shown));
    // Only the chosen family is known to be installed. After Cancel the stored name may map to
    // another face, so the notes are compared with each other instead.
    if (confirm)
        QCOMPARE(shown, family);
    for (int s = 1; s <= 3; ++s) {
        const QFont f = p.note(s)->txtNote->font();
        QCOMPARE(QFontInfo(f).family(), shown);
        QCOMPARE(f.pointSize(), size);
        QCOMPARE(f.bold(), bold);
    }
}

void TestTextTools::classicFontRoundTrip_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("MS Sans Serif bold (the default)") << "MS Sans Serif" << true << false;
    QTest::newRow("MS Sans Serif plain") << "MS Sans Serif" << false << false;
    QTest::newRow("MS Serif bold italic") << "MS Serif" << true << true;
    QTest::newRow("Arial bold") << "Arial" << true << false;
    QTest::newRow("Times New Roman italic") << "Times New Roman" << false << true;
    QTest::newRow("Courier New bold") << "Courier New" << true << false;
    QTest::newRow("Courier bold") << "Courier" << true << false;
    QTest::newRow("System bold") << "System" << true << false;
    QTest::newRow("lower case ms sans serif") << "ms sans serif" << true << false;
}

// The font dialog opens on the face the notes show, with their style; OK without a change
// leaves the settings and their file as they were, and the notes as they were.
void TestTextTools::classicFontRoundTrip()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    Program p;
    SettingsRecord stored;
    stored.fontName = family;
    stored.bold = bold;
    stored.italic = italic;
    // Only name, bold and italic differ from a default record. The same bytes serve as the input
    // file and as the expected file after shutdown.
    const QByteArray file = FormatSettings(stored);
    QVERIFY(WriteFile(p.path() + SettingsFileName, file));
    QVERIFY(p.start({"one", "two"}));
    const QFont noteFont = p.note(1)->txtNote->font();
    const QFontInfo shown(noteFont);
    QVERIFY2(QFontDatabase::hasFamily(shown.family()), qPrintable(shown.family()));
    QCOMPARE(shown.bold(), bold);
    QCOMPARE(shown.italic(), italic);

    QFont preset;
    // Stays -1 if the dialog has no sample field and becomes 0 if the field is hidden; both fail
    // the height check below, since a font's height is positive.
    int sampleHeight = -1;
    whenModal<QFontDialog>([&](QFontDialog *d) {
        preset = d->currentFont();
        // This is the object name inside Qt's own font dialog, so the lookup also depends on that
        // dialog being used and not a native one.
        if (auto *sample = d->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit")))
            sampleHeight = sample->isVisible() ? sample->height() : 0;
        d->accept();
    });
    p.main->findChild<QAction *>("mnuFont")->trigger();

    QCOMPARE(preset.family(), shown.family());
    QVERIFY2(QFontDatabase::hasFamily(preset.family()), qPrintable(preset.family()));
    QCOMPARE(preset.bold(), bold);
    // Compared with StyleNormal so that a slanted face reported as oblique counts as italic too.
    QCOMPARE(preset.style() != QFont::StyleNormal, italic);
    QCOMPARE(preset.pointSize(), 12);
    QVERIFY2(sampleHeight >= QFontMetrics(preset).height(), qPrintable(QString::number(sampleHeight)));

    // The dialog was accepted with the installed face, yet the stored name must survive: "MS Sans
    // Serif" may not be replaced by the family that stands in for it on screen.
    QCOMPARE(p.state->settings, stored);
    const QFontInfo after(p.note(1)->txtNote->font());
    QCOMPARE(after.family(), shown.family());
    QCOMPARE(after.bold(), bold);
    p.main->close();
    QVERIFY(p.main->hasShutDown());
    QCOMPARE(p.file(SettingsFileName), file);
}

void TestTextTools::dialogsFollowTheLook_data()
{
    QTest::addColumn<bool>("style3D");
    QTest::newRow("3D style") << true;
    QTest::newRow("Windows default") << false;
}

void TestTextTools::dialogsFollowTheLook()
{
    QFETCH(bool, style3D);
    Program p;
    QVERIFY(p.start({"one"}));
    // Away from the look and back, so each row sees a change.
    (style3D ? p.main->findChild<QAction *>("mnuWindowsDefault") : p.main->findChild<QAction *>("mnu3DStyle"))->trigger();
    (style3D ? p.main->findChild<QAction *>("mnu3DStyle") : p.main->findChild<QAction *>("mnuWindowsDefault"))->trigger();
    // Neither dialog was asked for earlier in this test, so one that is made only now must also
    // come up in the current look.
    QCOMPARE(p.findDialog()->property(kLookIs3D).toBool(), style3D);
    QCOMPARE(p.replaceDialog()->property(kLookIs3D).toBool(), style3D);
    // Kept as QVariant, not bool: a dialog without the property gives an invalid value, which
    // differs from false and so fails the Windows default row as well.
    QVariant fontLook, colourLook;
    whenModal<QFontDialog>([&](QFontDialog *d) { fontLook = d->property(kLookIs3D); d->reject(); });
    p.main->findChild<QAction *>("mnuFont")->trigger();
    whenModal<TfrmColor>([&](TfrmColor *c) { colourLook = c->property(kLookIs3D); c->btnCancel->click(); });
    p.main->findChild<QAction *>("mnuColor")->trigger();
    QCOMPARE(fontLook, QVariant(style3D));
    QCOMPARE(colourLook, QVariant(style3D));
}

namespace {

// Prints into a PDF file in place of the print dialog; remembers what the dialog was offered.
struct PdfDialog
{
    // Must stay the first member, because the tests set it by brace initialisation with a single
    // value and leave the others at their defaults.
    QString file;
    int shown = 0;
    bool selectionOffered = false;
    bool accept = true;

    // The runner holds a pointer to this object, so the object must stay alive and in place while
    // the printer can still open a dialog.
    void install(NotePrinter &printer)
    {
        // Answers yes whether or not the machine has a printer, so the tests reach the dialog
        // step.
        printer.setPrinterCheck([] { return true; });
        printer.setDialogRunner([this](QPrinter &pr, bool selection) {
            ++shown;
            selectionOffered = selection;
            // Format and file name are set even when the answer will be false; printNothing relies
            // on that to show that cancelling writes no file.
            pr.setOutputFormat(QPrinter::PdfFormat);
            pr.setOutputFileName(file);
            return accept;
        });
    }
};

} // namespace

void TestTextTools::printsTheSelectedNote_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("listed");     // selected list item before the command
    QTest::addColumn<int>("printed");
    QTest::newRow("Ctrl+P in the main window") << "ctrl+p" << 2 << 2;
    QTest::newRow("tool bar button") << "button" << 3 << 3;
    QTest::newRow("File menu item") << "menu" << 1 << 1;
    // The list stands on note 1 while the pop-up belongs to note 3, so the two can be told apart
    // in the output.
    QTest::newRow("note pop-up prints its own note") << "popup" << 1 << 3;
}

void TestTextTools::printsTheSelectedNote()
{
    QFETCH(QString, how);
    QFETCH(int, listed);
    QFETCH(int, printed);
    Program p;
    QVERIFY(p.start({"note one\nmilk", "note two\nbread\n\njam", "note three\ntea"}));
    PdfDialog dlg{p.path() + "out.pdf"};
    dlg.install(p.main->notePrinter());
    p.state->settings.dateTime = true;
    // Selects the first five characters of the note to be printed, so that the dialog is offered a
    // selection. The test does not choose it, and the whole text is still expected on paper.
    setSelection(p.note(printed)->txtNote, 0, 5);
    p.main->findChild<NoteList *>("lstOnFile")->select(listed);
    p.main->listStatusUpdate();
    // Set to true so that the pop-up branch can show that its command clears it.
    p.state->notes.listKey = true;

    if (how == u"ctrl+p") {
        QVERIFY(Program::activate(p.main.get()));
        QTest::keyClick(p.main.get(), Qt::Key_P, Qt::ControlModifier);
    } else if (how == u"button") {
        QVERIFY(p.main->findChild<QPushButton *>("btnPrn")->isEnabled());
        QTest::mouseClick(p.main->findChild<QPushButton *>("btnPrn"), Qt::LeftButton);
    } else if (how == u"menu") {
        p.main->findChild<QAction *>("mnuPrintQuickNote")->trigger();
    } else {
        p.note(printed)->popPrintQuickNote->trigger();
        QVERIFY(!p.state->notes.listKey);
    }

    QCOMPARE(dlg.shown, 1);
    QVERIFY(dlg.selectionOffered);
    // Whatever the route, the printed note becomes the current one, the list selects it and the
    // focus returns to the list. For the pop-up row the selection moves from 1 to 3.
    QCOMPARE(p.state->notes.currentSlot, printed);
    QCOMPARE(p.main->findChild<NoteList *>("lstOnFile")->selectedIndex(), printed);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.main->findChild<NoteList *>("lstOnFile")));
    const QString text = pdfText(dlg.file);
    const QStringList lines = p.note(printed)->txtNote->toPlainText().split(u'\n');
    int at = -1;
    for (const QString &line : lines) {
        // An empty string is found at position 0, which would break the rising order; in note 2
        // this skips the gap between "bread" and "jam".
        if (line.isEmpty())
            continue;
        const int next = int(text.indexOf(line));
        // Each line must be found further on than the one before. A missing line gives -1, which
        // is not greater than the starting value of -1 either.
        QVERIFY2(next > at, qPrintable(line + " in\n" + text));
        at = next;
    }
    for (int other = 1; other <= 3; ++other)
        if (other != printed)
            QVERIFY2(!text.contains(p.note(other)->txtNote->toPlainText().split(u'\n')[0]), qPrintable(text));
    // The date stands after the last line of the note, so it is printed as a footer and not as a
    // heading.
    QVERIFY2(text.indexOf(p.note(printed)->lblDateTime->text()) > at, qPrintable(text));
}

void TestTextTools::printFooterInTheWindowFont()
{
    Program p;
    QVERIFY(p.start({"body line"}));
    PdfDialog dlg{p.path() + "fonts.pdf"};
    dlg.install(p.main->notePrinter());
    // Three fonts are kept apart by name: this one for the note's text, a bold serif for the
    // window, and the PDF's font list shows which were used.
    p.state->settings.fontName = QStringLiteral("DejaVu Sans Mono");
    p.state->settings.dateTime = true;
    p.state->notes.slot(1).alarm = *DateTime::encode(2024, 5, 7, 9, 0);
    // The alarm was put straight into the slot, so the label has to be refreshed before its text
    // can be printed or compared.
    p.note(1)->hintAndAlarmRefresh();
    QFont windowFont("Liberation Serif");
    windowFont.setPixelSize(15);
    windowFont.setBold(true);
    p.note(1)->setFont(windowFont);
    p.main->findChild<NoteList *>("lstOnFile")->select(1);
    p.main->btnPrnClick();

    QCOMPARE(dlg.shown, 1);
    const QString text = pdfText(dlg.file);
    // The check for "Alarm: " matters because every text contains an empty string, and a blank
    // label would otherwise pass.
    QVERIFY2(text.contains(p.note(1)->lblAlarm->text()) && p.note(1)->lblAlarm->text().startsWith("Alarm: "),
             qPrintable(text));
    const QString fonts = pdfText(dlg.file, QStringLiteral("pdffonts"));
    QVERIFY2(fonts.contains("DejaVuSansMono"), qPrintable(fonts));
    // The bold serif was set on the window alone, so finding it in the PDF ties the footer to the
    // window's font and weight.
    QVERIFY2(fonts.contains("LiberationSerif-Bold"), qPrintable(fonts));
}

void TestTextTools::printNothing_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("empty note") << "" << true << 0;
    QTest::newRow("dialog cancelled") << "some text" << false << 1;
}

void TestTextTools::printNothing()
{
    QFETCH(QString, note);
    QFETCH(bool, accept);
    QFETCH(int, dialogs);
    Program p;
    QVERIFY(p.start({"other", "x"}));
    // The text is replaced after start-up, so the empty row has a loaded note that is empty, not a
    // note file without text.
    p.note(2)->txtNote->setPlainText(note);
    PdfDialog dlg{p.path() + "none.pdf"};
    dlg.accept = accept;
    dlg.install(p.main->notePrinter());
    // Current slot and list selection differ on purpose: the command follows the list, and slot 2
    // is expected afterwards even though nothing was printed.
    p.state->notes.currentSlot = 1;
    p.main->findChild<NoteList *>("lstOnFile")->select(2);
    p.main->btnPrnClick();
    // An empty note stops before the dialog, giving 0; a cancelled one has shown it once.
    QCOMPARE(dlg.shown, dialogs);
    QVERIFY(!QFile::exists(dlg.file));
    QCOMPARE(p.state->notes.currentSlot, 2);
    QVERIFY(p.prompter.messages.isEmpty());
}

// The macro creates the application object that the windows need and runs the slots. The class is
// declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestTextTools)
#include "test_texttools.moc"
