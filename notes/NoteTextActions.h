#pragma once

#include <QList>
#include <QObject>

class QAction;
class QPlainTextEdit;

namespace orvane {

class NoteHighlighter;

// What a memo offers on the words its highlighter marks: Ctrl+click on an address and
// "Open Link" in the pop-up menu open it with the desktop's handler; on a misspelt word
// the menu offers the dictionary's suggestions, "Add to Dictionary" and "Ignore". The
// items stand at the top of the note's pop-up menu and show only where they apply.
class NoteTextActions : public QObject
{
    Q_OBJECT
public:
    explicit NoteTextActions(QPlainTextEdit *memo);

    NoteHighlighter *highlighter() const { return m_highlighter; }
    // The items in menu order; the hidden ones are left out by the menu.
    QList<QAction *> items() const { return m_items; }
    // Before the menu shows: the items for the text under the mouse, or at the caret
    // when the menu came by key.
    void prepare();

    QAction *popOpenLink = nullptr;
    QList<QAction *> popSuggestions;
    QAction *popAddToDictionary = nullptr;
    QAction *popIgnore = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addItem(const char *name, const QString &caption);
    void openLink();
    void replaceWord(const QString &with);

    int m_wordStart = -1;     // the misspelt word the menu is about
    QString m_word;

    QPlainTextEdit *m_memo;
    QObject *m_viewport = nullptr;
    NoteHighlighter *m_highlighter;
    QList<QAction *> m_items;
    QAction *m_separator = nullptr;
    int m_aim = -1;            // the text position the menu is about, -1 none
    int m_mouseAim = -2;       // set by a right click on the memo, -1 beside its text
    int m_pressedLink = -1;    // where a Ctrl+press on an address began
};

} // namespace orvane
