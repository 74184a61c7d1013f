/*
 * Runs the find and replace controller on real text memos without note windows, and checks where a
 * search goes and what it leaves behind. Notes plays the program's set of notes and logs each slot
 * change and each note brought to the front; Fixture joins it with a scripted prompter and the
 * controller. A test fills in the dialog fields by object name, places a caret, presses a button
 * and compares logs, selections, texts and messages. A search that leaves the current note walks
 * the slots in its direction, wraps round at the end and reports with a message when nothing is
 * found.
 */
#include "platform/Prompter.h"
#include "tools/FindReplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

// Real memos in slot order; records where the run went.
class Notes : public SearchNotes
{
public:
    // Slots count from 1, so the first text becomes slot 1 at vector index 0.
    explicit Notes(const QStringList &texts)
    {
        for (const QString &t : texts) {
            auto memo = std::make_unique<QPlainTextEdit>();
            memo->setPlainText(t);
            m_memos.push_back(std::move(memo));
        }
    }
    int noteCount() const override { return int(m_memos.size()); }
    QPlainTextEdit *memo(int slot) const override
    {
        // A slot outside 1 to noteCount() gives null instead of reading past the vector. Slot 0
        // does occur, as the value for no current note.
        return slot >= 1 && slot <= noteCount() ? m_memos[std::size_t(slot - 1)].get() : nullptr;
    }
    int currentSlot() const override { return current; }
    // Only moves made through this call are logged. Tests set the field current directly for their
    // starting point, which keeps visited free for the controller's own moves.
    void setCurrentSlot(int slot) override
    {
        current = slot;
        visited.append(slot);
    }
    void bringToFront(int slot) override { fronted.append(slot); }

    // The first setPosition() moves anchor and caret together, the second moves the caret alone. A
    // length of 0 thus leaves a plain caret at start. The slot must exist, as the memo is used
    // unchecked.
    void setSelection(int slot, int start, int length)
    {
        QTextCursor c = memo(slot)->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        memo(slot)->setTextCursor(c);
    }
    int selStart(int slot) const { return memo(slot)->textCursor().selectionStart(); }
    int selLength(int slot) const
    {
        const QTextCursor c = memo(slot)->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    // Destroys the memo at once; from then on memo() returns null for its slot.
    void removeLast() { m_memos.pop_back(); }

    int current = 1;
    QList<int> visited;
    QList<int> fronted;

private:
    std::vector<std::unique_ptr<QPlainTextEdit>> m_memos;
};

// The controller is built from the parent, the notes and the prompter, so these are declared
// before it; they are also destroyed after it.
struct Fixture
{
    explicit Fixture(const QStringList &texts) : notes(texts), controller(notes, prompter, &parent) {}
    // The names must match the object names in the dialog, since findChild() returns null for an
    // unknown one. The two directions are radio buttons, so it is enough to check the wanted one.
    void setFind(const QString &text, bool matchCase = false, bool down = true)
    {
        auto *d = controller.findDialog();
        d->findChild<QLineEdit *>("txtFindWhat")->setText(text);
        d->findChild<QCheckBox *>("chkMatchCase")->setChecked(matchCase);
        d->findChild<QRadioButton *>(down ? "optDown" : "optUp")->setChecked(true);
    }
    void setReplace(const QString &text, const QString &with)
    {
        auto *d = controller.replaceDialog();
        d->findChild<QLineEdit *>("txtFindWhat")->setText(text);
        d->findChild<QLineEdit *>("txtReplaceWith")->setText(with);
    }
    // click() runs the connected handlers before it returns, so a whole search is over when the
    // test goes on to its checks.
    void click(FindReplaceDialog *d, const char *button)
    {
        d->findChild<QPushButton *>(button)->click();
    }
    QWidget parent;
    Notes notes;
    ScriptedPrompter prompter;
    FindReplaceController controller;
};

// Find and Replace All end with the same message, so both tests take the expected text from here.
QString notFound(const QString &t)
{
    return QStringLiteral("Could not find \"%1\" in any note.").arg(t);
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void upwardFromStartGoesToPreviousNoteEnd();
    void nextFindNextContinuesAndWraps();
    void replaceAll_data();
    void replaceAll();
    void replaceAllIsOneUndoStepPerNote();
    void replaceSelection_data();
    void replaceSelection();
    void replaceDialogSearchesDownward();
    void commandsOpenOneDialog();
    void noNotesNothingHappens();
    void noteRemovedDuringRunStops();
};

void TestFindReplace::run_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("visited");
    QTest::addColumn<int>("foundIn");   // 0: not found
    QTest::addColumn<int>("foundAt");

    const QStringList three{"alpha needle", "beta", "gamma"};
    // From note 2 the run goes to 3, wraps to 1 and finds the word at offset 6, after "alpha ".
    QTest::newRow("only in note 1, from note 2")
        << three << 2 << 0 << "needle" << QList<int>{3, 1} << 1 << 6;
    // A failed run makes one move more than there are notes: with three notes from slot 2 it
    // visits 3, 1, 2 and 3. The single note below is visited twice for the same reason.
    QTest::newRow("nowhere")
        << three << 2 << 0 << "zebra" << QList<int>{3, 1, 2, 3} << 0 << 0;
    QTest::newRow("in current note after caret")
        << three << 1 << 0 << "NEEDLE" << QList<int>{} << 1 << 6;
    QTest::newRow("one note, absent")
        << QStringList{"hello"} << 1 << 2 << "x" << QList<int>{1, 1} << 0 << 0;
    // The word lies before the caret at 5, so it is found only after the run has moved round to
    // the same note and starts at its beginning.
    QTest::newRow("one note, only before caret")
        << QStringList{"one two"} << 1 << 5 << "one" << QList<int>{1} << 1 << 0;
    // With slot 0 the first move leads to slot 1, so note 1 is logged as visited too.
    QTest::newRow("current slot unset starts at 1")
        << three << 0 << 0 << "gamma" << QList<int>{1, 2, 3} << 3 << 0;
}

void TestFindReplace::run()
{
    QFETCH(QStringList, texts);
    QFETCH(int, start);
    QFETCH(int, caret);
    QFETCH(QString, search);
    QFETCH(QList<int>, visited);
    QFETCH(int, foundIn);
    QFETCH(int, foundAt);

    Fixture f(texts);
    f.notes.current = start;
    // Slot 0 has no memo to hold a caret, so the caret is put into note 1.
    const int first = start >= 1 ? start : 1;
    f.notes.setSelection(first, caret, 0);
    f.setFind(search);
    f.controller.mnuEditFindClick(false);
    f.click(f.controller.findDialog(), "btnFindNext");

    QCOMPARE(f.notes.visited, visited);
    if (foundIn == 0) {
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].text, notFound(search));
        QCOMPARE(f.prompter.messages[0].kind, MessageKind::Information);
        QVERIFY(f.notes.fronted.isEmpty());
        // The run stops on the note it moved to last, caret at its start.
        QCOMPARE(f.notes.selStart(f.notes.current), 0);
        QCOMPARE(f.notes.selLength(f.notes.current), 0);
    } else {
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(f.notes.current, foundIn);
        // A note comes to the front only for a hit, and only once; the notes passed on the way
        // stay where they are.
        QCOMPARE(f.notes.fronted, QList<int>{foundIn});
        QCOMPARE(f.notes.selStart(foundIn), foundAt);
        QCOMPARE(f.notes.selLength(foundIn), int(search.size()));
    }
}

void TestFindReplace::upwardFromStartGoesToPreviousNoteEnd()
{
    Fixture f({"x target", "target y", "none"});
    f.notes.current = 1;
    // Nothing lies before offset 0, so an upward search has to leave note 1 at once.
    f.notes.setSelection(1, 0, 0);
    f.setFind("target", false, false);
    f.click(f.controller.findDialog(), "btnFindNext");
    // Before slot 1 comes the last note, searched from its end, then note 2.
    QCOMPARE(f.notes.visited, (QList<int>{3, 2}));
    QCOMPARE(f.notes.selStart(3), 4);   // left at its end when nothing was found
    QCOMPARE(f.notes.selStart(2), 0);
    QCOMPARE(f.notes.selLength(2), 6);
    QCOMPARE(f.notes.fronted, QList<int>{2});
}

void TestFindReplace::nextFindNextContinuesAndWraps()
{
    Fixture f({"ab ab", "ab"});
    f.notes.setSelection(1, 0, 0);
    f.setFind("ab");
    auto *d = f.controller.findDialog();
    QList<QPair<int, int>> hits;
    for (int i = 0; i < 4; ++i) {
        f.click(d, "btnFindNext");
        hits.append({f.notes.current, f.notes.selStart(f.notes.current)});
    }
    // The second search starts behind the selected first match and finds offset 3. The third goes
    // on to note 2. The fourth wraps to note 1 and finds offset 0, although the match at 3 was
    // still selected there: entering a note starts the search from its beginning.
    QCOMPARE(hits, (QList<QPair<int, int>>{{1, 0}, {1, 3}, {2, 0}, {1, 0}}));
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestFindReplace::replaceAll_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QStringList>("expected");

    // The inserted text holds the search text again. Three matches must give exactly three
    // replacements, "bababa"; a search that went back into inserted text would never end.
    QTest::newRow("replacement holds the text")
        << QStringList{"aaa"} << 1 << "a" << "ba" << QStringList{"bababa"};
    // Case does not matter here, and the match after the line break is replaced as well.
    QTest::newRow("every note, from current note's start")
        << QStringList{"cat x", "no", "Cat cAT\ncat"} << 3 << "cat" << "dog"
        << QStringList{"dog x", "no", "dog dog\ndog"};
    // An empty replacement deletes the matches.
    QTest::newRow("current note without match")
        << QStringList{"1 a", "b", "a a"} << 2 << "a" << "" << QStringList{"1 ", "b", " "};
    QTest::newRow("none anywhere")
        << QStringList{"x", "y"} << 1 << "q" << "z" << QStringList{"x", "y"};
}

void TestFindReplace::replaceAll()
{
    QFETCH(QStringList, texts);
    QFETCH(int, start);
    QFETCH(QString, search);
    QFETCH(QString, with);
    QFETCH(QStringList, expected);

    Fixture f(texts);
    f.notes.current = start;
    // The caret is put behind the last character, so matches in the current note are replaced only
    // if the run starts from the beginning of the note and not from the caret.
    f.notes.setSelection(start, int(texts[start - 1].size()), 0);
    f.setReplace(search, with);
    f.controller.mnuEditFindClick(true);
    f.click(f.controller.replaceDialog(), "btnReplaceAll");

    QStringList result;
    for (int s = 1; s <= f.notes.noteCount(); ++s)
        result.append(f.notes.memo(s)->toPlainText());
    QCOMPARE(result, expected);
    // The message also appears after successful replacements, because the run goes on until it
    // finds nothing more.
    QCOMPARE(f.prompter.messages.size(), 1);
    QCOMPARE(f.prompter.messages[0].text, notFound(search));
    QVERIFY(!f.controller.replaceAllRunning());
    QVERIFY(f.notes.fronted.isEmpty());
}

void TestFindReplace::replaceAllIsOneUndoStepPerNote()
{
    Fixture f({"a-a-a", "b"});
    f.notes.setSelection(2, 1, 0);
    int changes = 0;
    connect(f.notes.memo(1), &QPlainTextEdit::textChanged, [&] { ++changes; });
    f.setReplace("a", "xy");
    f.click(f.controller.replaceDialog(), "btnReplaceAll");
    QCOMPARE(f.notes.memo(1)->toPlainText(), QStringLiteral("xy-xy-xy"));
    // Three replacements may signal only one change, and one undo must take all three back; they
    // have to form a single edit of the document.
    QCOMPARE(changes, 1);
    f.notes.memo(1)->undo();
    QCOMPARE(f.notes.memo(1)->toPlainText(), QStringLiteral("a-a-a"));
}

void TestFindReplace::replaceSelection_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");

    // Only the selected characters change: 0 with length 3 turns the first abc into NEW, 8 with
    // length 3 the second. A bare caret at 4 changes nothing, even though the text holds matches.
    QTest::newRow("selection that is no match") << 0 << 3 << "NEW def abc";
    QTest::newRow("selection that is a match") << 8 << 3 << "abc def NEW";
    QTest::newRow("no selection") << 4 << 0 << "abc def abc";
}

void TestFindReplace::replaceSelection()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);

    Fixture f({"other", "abc def abc"});
    f.notes.current = 2;
    f.notes.setSelection(2, selStart, selLength);
    f.setReplace("abc", "NEW");
    f.click(f.controller.replaceDialog(), "btnReplace");
    QCOMPARE(f.notes.memo(2)->toPlainText(), expected);
    QCOMPARE(f.notes.memo(1)->toPlainText(), QStringLiteral("other"));
    QVERIFY(f.notes.visited.isEmpty());     // no search follows
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestFindReplace::replaceDialogSearchesDownward()
{
    Fixture f({"hit one hit"});
    // The caret stands between the hits at 0 and 8. Down gives 8; if the direction chosen in Find
    // were used, the result would be 0.
    f.notes.setSelection(1, 5, 0);
    f.setFind("hit", false, false);     // last choice in Find: up
    f.setReplace("hit", "x");
    f.click(f.controller.replaceDialog(), "btnFindNext");
    QCOMPARE(f.notes.selStart(1), 8);
    QCOMPARE(f.notes.selLength(1), 3);
}

void TestFindReplace::commandsOpenOneDialog()
{
    Fixture f({"a"});
    auto *find = f.controller.findDialog();
    auto *replace = f.controller.replaceDialog();
    QCOMPARE(find->objectName(), QStringLiteral("dlgFind"));
    QCOMPARE(replace->objectName(), QStringLiteral("dlgReplace"));
    f.controller.mnuEditFindClick(false);
    QVERIFY(find->isVisible());
    QVERIFY(!find->isModal());
    // These entries must survive the switch to Replace and back: the Find dialog is only hidden,
    // so the same object shows up again with its fields as they were.
    f.setFind("kept", true);
    f.controller.mnuEditFindClick(true);
    QVERIFY(!find->isVisible());
    QVERIFY(replace->isVisible());
    f.controller.mnuEditFindClick(false);
    QVERIFY(find->isVisible());
    QVERIFY(!replace->isVisible());
    QCOMPARE(find->findText(), QStringLiteral("kept"));
    QVERIFY(find->matchCase());
    f.controller.closeDialogs();
    QVERIFY(!find->isVisible());
    QVERIFY(!replace->findChild<QRadioButton *>());   // no direction in Replace
}

void TestFindReplace::noNotesNothingHappens()
{
    Fixture f({});
    f.controller.mnuEditFindClick(false);
    f.controller.mnuEditFindClick(true);
    QVERIFY(!f.controller.findDialog()->isVisible());
    QVERIFY(!f.controller.replaceDialog()->isVisible());
    f.setFind("a");
    // The dialogs did not open, so the handlers are called directly. With no note they must return
    // without a message.
    f.controller.dlgFindFind(f.controller.findDialog());
    f.controller.dlgReplaceReplace(true);
    QVERIFY(f.prompter.messages.isEmpty());
}

void TestFindReplace::noteRemovedDuringRunStops()
{
    Fixture f({"a", "b", "c"});
    f.setFind("zzz");
    // A note deleted while the run lets events through ends the run without touching it.
    QTimer::singleShot(0, [&] { f.notes.removeLast(); });
    f.click(f.controller.findDialog(), "btnFindNext");
    QVERIFY(f.prompter.messages.isEmpty());
    QCOMPARE(f.notes.visited, QList<int>{2});   // moved on once, then stopped
}

QTEST_MAIN(TestFindReplace)
#include "test_findreplace.moc"
