#pragma once

#include "notes/NoteLinks.h"
#include "notes/SpellChecker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextBlock>

#include <optional>

class QPlainTextEdit;
class QTextDocument;

namespace orvane {

// Underlines the addresses and the misspelt words of a memo. What it marks is shown
// only: the formats live in the lines' layouts, not in the text, so the note's text and
// file stay as they are. Only a line with a mark gets a layout from here: a layout for
// every line of a long note is a quarter of its memory (a QSyntaxHighlighter makes one
// for every line it looks at).
//
// Spelling must not hold up the start or a key: the line being typed in is checked at
// once, every other line when the program is idle, the lines in view first.
class NoteHighlighter : public QObject
{
    Q_OBJECT
public:
    NoteHighlighter(QPlainTextEdit *memo, SpellChecker &spelling);
    ~NoteHighlighter() override;

    // The address at that position of the memo's text, if any.
    std::optional<NoteLink> linkAt(int position) const;
    // The word spelling looked at there, with its start in the text, if any.
    std::optional<std::pair<int, QString>> wordAt(int position) const;
    // Whether the word at that position shows as misspelt.
    bool misspeltAt(int position) const;
    // The ranges of the line that show as misspelt (start and length in the line).
    QList<QPair<int, int>> misspeltRanges(const QTextBlock &block) const;
    // Whether lines wait for their spelling to be checked.
    bool spellingPending() const;
    // Checks every line that waits, now: of this note, or of all notes.
    void checkAllNow();
    static void checkAllNotesNow();

    SpellChecker &spelling() const { return m_spelling; }

private:
    QTextDocument *document() const;
    void contentsChange(int position, int removed, int added);
    // Sets the line's marks: its addresses, and its misspelt words when spell is true but
    // for the word at the caret of a line typedIn.
    void mark(const QTextBlock &block, bool spell, bool typedIn = false);
    friend class SpellingQueue;
    void spellingChanged();
    void caretMoved();
    void checkWhenIdle();
    // Checks waiting lines, those in view first, until the deadline; false once none waits.
    bool idleStep(const QElapsedTimer &spent, qint64 budgetMs);
    bool inView() const;
    void checkBlock(const QTextBlock &block);
    bool pending(const QTextBlock &block) const;

    QPlainTextEdit *m_memo;
    SpellChecker &m_spelling;
    bool m_queued = false;    // waits in the idle queue
    int m_heldBlock = -1;     // the line of the word being typed, left unmarked, and where
    int m_heldFrom = 0;       // that word is
    int m_heldTo = 0;
    int m_resume = 0;         // the line the last idle slice stopped at
};

} // namespace orvane
