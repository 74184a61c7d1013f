// Find Next and Replace All over 100 full notes, against plain string searches
// over the same texts. Run with QT_QPA_PLATFORM=offscreen.
#include "platform/Prompter.h"
#include "tools/FindReplace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvane;

namespace {

class Notes : public SearchNotes
{
public:
    int noteCount() const override { return int(memos.size()); }
    QPlainTextEdit *memo(int slot) const override { return memos[std::size_t(slot - 1)].get(); }
    int currentSlot() const override { return current; }
    void setCurrentSlot(int slot) override { current = slot; }
    void bringToFront(int) override {}
    std::vector<std::unique_ptr<QPlainTextEdit>> memos;
    int current = 1;
};

QString noteText(QRandomGenerator &rng)
{
    static const char *words[] = {"alpha", "bravo", "note", "meeting", "Tuesday", "call",
                                  "shopping", "milk", "reminder", "project", "letter", "dentist"};
    QString t;
    while (t.size() < 32767) {
        t += QLatin1String(words[rng.bounded(12)]);
        t += rng.bounded(8) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    t.truncate(32767);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QRandomGenerator rng(42);
    Notes notes;
    QStringList texts;
    for (int i = 0; i < 100; ++i) {
        texts.append(noteText(rng));
        notes.memos.push_back(std::make_unique<QPlainTextEdit>());
        notes.memos.back()->setPlainText(texts.last());
    }
    ScriptedPrompter prompter;
    QWidget parent;
    FindReplaceController controller(notes, prompter, &parent);

    // Find Next that matches nothing: every note once, case-insensitive.
    controller.findDialog()->findChild<QLineEdit *>("txtFindWhat")->setText("zebra");
    QElapsedTimer t;
    t.start();
    controller.dlgFindFind(controller.findDialog());
    const double find = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    int hits = 0;
    for (const auto &m : notes.memos)
        hits += m->toPlainText().indexOf(QLatin1String("zebra"), 0, Qt::CaseInsensitive) >= 0;
    const double findBase = double(t.nsecsElapsed()) / 1e6;
    std::printf("Find Next, no match, 100 x 32767: %.1f ms; plain indexOf: %.1f ms; ratio %.2f\n",
                find, findBase, find / findBase);

    // Replace All with many matches per note.
    auto *replace = controller.replaceDialog();
    replace->findChild<QLineEdit *>("txtFindWhat")->setText("note");
    replace->findChild<QLineEdit *>("txtReplaceWith")->setText("memo");
    t.restart();
    controller.dlgReplaceReplace(true);
    const double all = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    for (std::size_t i = 0; i < notes.memos.size(); ++i) {
        QString s = texts[int(i)];
        s.replace(QLatin1String("note"), QLatin1String("memo"), Qt::CaseInsensitive);
        notes.memos[i]->setPlainText(s);
    }
    const double allBase = double(t.nsecsElapsed()) / 1e6;
    std::printf("Replace All, 100 x 32767: %.1f ms; replace + setPlainText: %.1f ms; ratio %.2f\n",
                all, allBase, all / allBase);
    return hits == 0 ? 0 : 1;
}
