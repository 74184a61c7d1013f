// The pop-up menu that every note window opens: what is chosen in it acts on the note it
// was opened on, and its items stand as that note's state says, whichever note opened
// it before.
#include "tests/support/ProgramRun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    // The note files are written before start(), so the notes come up by being loaded. Numbers
    // begin at 1, and note 2 lies at x = 30 + 320 = 350, twenty pixels right of where the 300 wide
    // first note ends.
    explicit Program(const QStringList &notes)
    {
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i], QRect(30 + 320 * i, 40, 300, 200));
        start();
    }
};

// The item of that name as the open menu (or one of its submenus) shows it.
QAction *shownItem(QMenu *menu, const QString &name)
{
    // Searches depth first: an item's own name is tested before its submenu is entered, and the
    // first match wins. Null means that neither this menu nor one below it holds the name.
    for (QAction *a : menu->actions()) {
        if (a->objectName() == name)
            return a;
        if (a->menu())
            if (QAction *inner = shownItem(a->menu(), name))
                return inner;
    }
    return nullptr;
}

// Opens the note's pop-up the way Esc does, after it was last opened on another note.
void openAfter(TfrmNote *before, TfrmNote *note)
{
    // The other note's menu is really shown and hidden first, so whatever that opening left behind
    // is in place when the second note opens its own.
    before->openPopup();
    QTRY_VERIFY(before->popMain->isVisible());
    before->popMain->hide();
    note->openPopup();
    QTRY_VERIFY(note->popMain->isVisible());
}

enum class Effect { Selected, Copied, Pasted, MainWindowCommand, DeleteCommand };

} // namespace

// Lets an Effect travel in a QVariant, as the test table's column and QFETCH need. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Effect)

class TestNotePopup : public QObject
{
    Q_OBJECT
private slots:
    void choiceGoesToTheNoteItOpenedOn_data();
    void choiceGoesToTheNoteItOpenedOn();
    void itemsStandAsTheirNoteSays();
    void menuOutlivesTheNoteItLastOpenedOn();
};

void TestNotePopup::choiceGoesToTheNoteItOpenedOn_data()
{
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("keys");   // mnemonics typed in the open menu
    QTest::addColumn<Effect>("effect");
    // Each character is one key press: "ea" is sent as e, then a. Rows with a single character
    // choose directly from the first menu.
    QTest::newRow("select all, first") << 1 << "ea" << Effect::Selected;
    QTest::newRow("select all, second") << 2 << "ea" << Effect::Selected;
    QTest::newRow("copy, first") << 1 << "ec" << Effect::Copied;
    QTest::newRow("copy, second") << 2 << "ec" << Effect::Copied;
    QTest::newRow("paste, first") << 1 << "ep" << Effect::Pasted;
    QTest::newRow("paste, second") << 2 << "ep" << Effect::Pasted;
    QTest::newRow("main window, second") << 2 << "m" << Effect::MainWindowCommand;
    QTest::newRow("delete answered no, first") << 1 << "d" << Effect::DeleteCommand;
    QTest::newRow("delete answered no, second") << 2 << "d" << Effect::DeleteCommand;
}

void TestNotePopup::choiceGoesToTheNoteItOpenedOn()
{
    QFETCH(int, opened);
    QFETCH(QString, keys);
    QFETCH(Effect, effect);
    Program p({"alpha note", "bravo note"});
    TfrmNote *on = p.note(opened);
    // 3 - opened gives the note not under test: 1 yields 2, and 2 yields 1.
    TfrmNote *other = p.note(3 - opened);
    for (TfrmNote *n : {on, other}) {
        n->show();
        QVERIFY(QTest::qWaitForWindowExposed(n));
    }
    // Both notes get a selection, so a copy taken from the wrong one would put the other's text on
    // the clipboard and fail the comparison.
    if (effect == Effect::Copied) {
        on->txtNote->selectAll();
        other->txtNote->selectAll();
    }
    // This is what the paste rows insert. For the copy rows it differs from both notes' text, so a
    // copy that did nothing is noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    // Answering No keeps both notes in being for the checks that read them after the menu closes.
    p.prompter.queueAnswer(MessageAnswer::No);
    QSignalSpy onCommands(on, &TfrmNote::commandChosen);
    QSignalSpy otherCommands(other, &TfrmNote::commandChosen);
    const QString onText = on->txtNote->toPlainText();
    const QString otherText = other->txtNote->toPlainText();

    openAfter(other, on);
    QMenu *menu = on->popMain;
    // The active popup is asked for again before each key, because a submenu opened by the first
    // key must receive the second.
    for (const QChar key : keys) {
        QWidget *open = QApplication::activePopupWidget();
        QVERIFY(open);
        QTest::keyClick(open, key.toLatin1());
    }
    QTRY_VERIFY(!menu->isVisible());

    switch (effect) {
    case Effect::Selected:
        QCOMPARE(on->txtNote->textCursor().selectedText(), onText);
        QVERIFY(!other->txtNote->textCursor().hasSelection());
        break;
    case Effect::Copied:
        QCOMPARE(QGuiApplication::clipboard()->text(), onText);
        break;
    case Effect::Pasted:
        QVERIFY(on->txtNote->toPlainText().contains(QStringLiteral("from the clipboard")));
        break;
    case Effect::MainWindowCommand:
        QCOMPARE(onCommands.count(), 1);
        QCOMPARE(onCommands.at(0).at(0).value<NoteCommand>(), NoteCommand::MainWindow);
        break;
    // The command is reported once even though the question is answered No, and exactly one
    // question was put.
    case Effect::DeleteCommand:
        QCOMPARE(onCommands.count(), 1);
        QCOMPARE(onCommands.at(0).at(0).value<NoteCommand>(), NoteCommand::Delete);
        QCOMPARE(p.prompter.messages.size(), 1);
        break;
    }
    QCOMPARE(otherCommands.count(), 0);
    QCOMPARE(other->txtNote->toPlainText(), otherText);
    if (effect != Effect::Pasted)
        QCOMPARE(on->txtNote->toPlainText(), onText);
}

void TestNotePopup::itemsStandAsTheirNoteSays()
{
    Program p({"selected text", "nothing selected"});
    TfrmNote *selected = p.note(1);
    TfrmNote *plain = p.note(2);
    selected->txtNote->selectAll();
    QGuiApplication::clipboard()->clear();

    struct Expect { TfrmNote *before; TfrmNote *on; bool print; bool cut; };
    // Copy is held to the same flag as Cut, since both depend on a selection. Paste must be
    // disabled each time because the clipboard was cleared.
    const auto check = [&](const Expect &e) {
        openAfter(e.before, e.on);
        QMenu *menu = e.on->popMain;
        QAction *print = shownItem(menu, QStringLiteral("popPrintQuickNote"));
        QAction *cut = shownItem(menu, QStringLiteral("popEditCut"));
        QAction *copy = shownItem(menu, QStringLiteral("popEditCopy"));
        QAction *paste = shownItem(menu, QStringLiteral("popEditPaste"));
        QVERIFY(print && cut && copy && paste);
        QCOMPARE(print->isEnabled(), e.print);
        QCOMPARE(cut->isEnabled(), e.cut);
        QCOMPARE(copy->isEnabled(), e.cut);
        QVERIFY(!paste->isEnabled());
        menu->hide();
    };
    // Each note is opened right after the other, so item states left over from the previous
    // opening would show up as wrong values here.
    check({selected, plain, true, false});
    check({plain, selected, true, true});
    // An empty note has nothing to print; the note opened before it still has.
    plain->txtNote->clear();
    check({selected, plain, false, false});
    check({plain, selected, true, true});
}

void TestNotePopup::menuOutlivesTheNoteItLastOpenedOn()
{
    Program p({"stays", "goes"});
    TfrmNote *stays = p.note(1);
    TfrmNote *goes = p.note(2);
    openAfter(stays, goes);
    // The QPointer turns null if the menu is destroyed, which makes the later check possible
    // without touching a dead object.
    QPointer<QMenu> menu = goes->popMain;
    goes->popMain->hide();
    // Deleted from its own pop-up, answered Yes.
    p.prompter.queueAnswer(MessageAnswer::Yes);
    goes->popDelQuickNote->trigger();
    QTRY_COMPARE(p.state->notes.count(), 1);
    // Runs pending deleteLater() calls now. Without this the menu could pass the next check merely
    // because its deletion was still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(menu);
    p.note(1)->openPopup();
    QTRY_VERIFY(menu->isVisible());
    QAction *exit = shownItem(menu, QStringLiteral("popExit"));
    QVERIFY(exit);
    // The menu is the one last opened on the deleted note, but the item it now shows belongs to
    // the remaining note.
    QCOMPARE(exit->parent(), p.note(1));
    menu->hide();
}

QTEST_MAIN(TestNotePopup)
#include "test_notepopup.moc"
