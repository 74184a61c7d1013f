// Find Next and Replace All over 100 full notes, against plain string searches and
// replaces over the same texts, in alternating rounds. Run with QT_QPA_PLATFORM=offscreen.
#include "bench/BenchCommon.h"

#include "notes/Note.h"
#include "platform/Prompter.h"
#include "tools/FindReplace.h"

#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <vector>

using namespace orvane;
using namespace orvane::bench;

namespace {

// Gives the find and replace controller bare memo widgets in place of the program's note windows.
// Slots count from 1 while the vector counts from 0, and memo() does not check the range, so a
// slot must lie between 1 and noteCount().
class Notes : public SearchNotes
{
public:
    explicit Notes(int count)
    {
        for (int i = 0; i < count; ++i) {
            memos.push_back(std::make_unique<NoteMemo>());
            memos.back()->setGeometry(20 + i * 3, 20 + i * 3, 300, 200);
            memos.back()->show();
        }
    }
    int noteCount() const override { return int(memos.size()); }
    QPlainTextEdit *memo(int slot) const override { return memos[std::size_t(slot - 1)].get(); }
    int currentSlot() const override { return current; }
    void setCurrentSlot(int slot) override { current = slot; }
    void bringToFront(int) override {}
    // Needs at least one text per memo. The slot returns to 1 so that each run starts from the
    // same note, and pending events are handled now so that they are not charged to the next
    // timing.
    void set(const QStringList &texts)
    {
        for (std::size_t i = 0; i < memos.size(); ++i)
            memos[i]->setPlainText(texts[int(i)]);
        current = 1;
        QApplication::processEvents();
    }
    std::vector<std::unique_ptr<NoteMemo>> memos;
    int current = 1;
};

// "note" starts every 10 characters; the letters between never spell it.
QStringList denseTexts(int count, int length)
{
    // The fixed seed makes every run work on the same texts.
    QRandomGenerator rng(7);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString t;
        while (t.size() < length) {
            t += QLatin1String(rng.bounded(2) ? "note" : "NoTe");
            // Draws from b to k, which leaves out n, o and t. With the word and the separator this
            // makes 4 + 5 + 1 = 10 characters.
            for (int k = 0; k < 5; ++k)
                t += QLatin1Char(char('b' + rng.bounded(10)));
            t += rng.bounded(8) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        // The cut may fall inside a group: 32767 characters keep a last whole "note" and hold 3277
        // matches, while 16383 end in three letters of one and hold 1638.
        t.truncate(length);
        texts.append(t);
    }
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 7;
    ScriptedPrompter prompter;
    QWidget parent;

    // Find Next that matches nothing: every note once, case-insensitive.
    {
        // The word list behind noteTexts() has no "zebra", so the search cannot stop early at a
        // match.
        const QStringList texts = noteTexts(100, NoteTextLimit);
        Notes notes(100);
        notes.set(texts);
        FindReplaceController controller(notes, prompter, &parent);
        controller.findDialog()->findChild<QLineEdit *>("txtFindWhat")->setText("zebra");
        int hits = 0;
        const Rounds r = alternate(
            rounds,
            [&] { return elapsedMs([&] { controller.dlgFindFind(controller.findDialog()); }); },
            [&] {
                return elapsedMs([&] {
                    for (const auto &m : notes.memos)
                        hits += m->toPlainText().indexOf(QLatin1String("zebra"), 0, Qt::CaseInsensitive) >= 0;
                });
            });
        // hits adds up over all baseline rounds, and a recorded message shows that the controller
        // reported its failed search.
        if (hits != 0 || prompter.messages.isEmpty())
            qFatal("find was to match nothing and say so");
        row("find: Find Next, no match, 100 x 32767", r, "ms", 3.0);
    }

    // Replace All with a match every 10 characters.
    const QStringList full = denseTexts(100, NoteTextLimit);
    const QStringList half = denseTexts(100, NoteTextLimit / 2);
    Notes notes(100);
    FindReplaceController controller(notes, prompter, &parent);
    auto *dialog = controller.replaceDialog();
    dialog->findChild<QLineEdit *>("txtFindWhat")->setText("note");
    dialog->findChild<QLineEdit *>("txtReplaceWith")->setText("memo");
    // The texts are refilled before each timing, since the previous run has used up the matches.
    // Event handling is timed here and in the baseline, so both pay for the updates their edits
    // queue. The check afterwards looks at the first note only.
    auto replaceAll = [&](const QStringList &texts) {
        notes.set(texts);
        const double ms = elapsedMs([&] {
            controller.dlgReplaceReplace(true);
            QApplication::processEvents();
        });
        if (notes.memos.front()->toPlainText().contains(QLatin1String("note"), Qt::CaseInsensitive))
            qFatal("Replace All left a match");
        return ms;
    };
    const Rounds r = alternate(
        rounds, [&] { return replaceAll(full); },
        [&] {
            // Starts the widgets from the same contents as the other side, also untimed.
            notes.set(full);
            return elapsedMs([&] {
                for (std::size_t i = 0; i < notes.memos.size(); ++i) {
                    QString s = full[int(i)];
                    s.replace(QLatin1String("note"), QLatin1String("memo"), Qt::CaseInsensitive);
                    notes.memos[i]->setPlainText(s);
                }
                QApplication::processEvents();
            });
        });
    row("replace all: match every 10 chars, 100 x 32767", r, "ms", 3.0);
    // The baseline here is the same operation on half the text. Linear cost gives a ratio near 2,
    // within the 2.5 allowed; quadratic cost would give about 4.
    const Rounds twice = alternate(rounds, [&] { return replaceAll(full); },
                                   [&] { return replaceAll(half); });
    row("replace all: twice the text (32767 vs 16383)", twice, "ms", 2.5);
    return 0;
}
