#include "notes/NoteHighlighter.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace orvane {

namespace {

// Kept with a line: the checker's generation it was last checked under, 0 while it waits.
// (Not the line's state: a changed state would have the next line highlighted again.)
struct SpellingMark : QTextBlockUserData
{
    quint64 generation = 0;
};

SpellingMark *MarkOf(const QTextBlock &block)
{
    return static_cast<SpellingMark *>(block.userData());
}

bool IsSpellingFormat(const QTextCharFormat &f)
{
    return f.underlineStyle() == QTextCharFormat::SpellCheckUnderline;
}

} // namespace

NoteHighlighter::NoteHighlighter(QPlainTextEdit *memo, SpellChecker &spelling)
    : QSyntaxHighlighter(memo->document()), m_memo(memo), m_spelling(spelling)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &NoteHighlighter::idleStep);
    connect(&spelling, &SpellChecker::changed, this, &NoteHighlighter::spellingChanged);
    // Lines scrolled into view are checked before the others.
    connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, this, &NoteHighlighter::checkWhenIdle);
}

std::optional<NoteLink> NoteHighlighter::linkAt(int position) const
{
    const QTextBlock block = m_memo->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    std::optional<NoteLink> link = NoteLinkAt(block.text(), position - block.position());
    if (link)
        link->start += block.position();
    return link;
}

std::optional<std::pair<int, QString>> NoteHighlighter::wordAt(int position) const
{
    const QTextBlock block = m_memo->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QString text = block.text();
    const int at = position - block.position();
    for (const SpellingWord &w : WordsToCheck(text))
        if (at >= w.start && at <= w.start + w.length)
            return std::make_pair(block.position() + w.start, text.mid(w.start, w.length));
    return std::nullopt;
}

bool NoteHighlighter::misspeltAt(int position) const
{
    const QTextBlock block = m_memo->document()->findBlock(position);
    if (!block.isValid() || !block.layout())
        return false;
    const int at = position - block.position();
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (IsSpellingFormat(r.format) && at >= r.start && at < r.start + r.length)
            return true;
    return false;
}

void NoteHighlighter::highlightBlock(const QString &text)
{
    const QList<NoteLink> links = FindNoteLinks(text);
    // The note's own text colour: a note may have any background, and blue may not show on it.
    QTextCharFormat linkFormat;
    linkFormat.setFontUnderline(true);
    for (const NoteLink &link : links)
        setFormat(link.start, link.length, linkFormat);

    if (!m_spelling.wanted())
        return;
    const QTextBlock block = currentBlock();
    SpellingMark *mark = MarkOf(block);
    // The line typed in is checked at once once the dictionary is there; the others wait.
    const bool now = block.blockNumber() == m_forcedBlock
                     || (m_spelling.loaded() && m_memo->textCursor().block() == block);
    if (!now) {
        // What a line showed stays until it is checked again.
        if (mark && block.layout()) {
            for (const QTextLayout::FormatRange &r : block.layout()->formats())
                if (IsSpellingFormat(r.format) && r.start + r.length <= text.size())
                    setFormat(r.start, r.length, r.format);
            mark->generation = 0;
        }
        checkWhenIdle();
        return;
    }
    if (!mark) {
        mark = new SpellingMark;
        setCurrentBlockUserData(mark);
    }
    mark->generation = m_spelling.generation();
    if (!m_spelling.isOn())
        return;
    for (const SpellingWord &w : WordsToCheck(text)) {
        bool inLink = false;
        for (const NoteLink &link : links)
            inLink = inLink || (w.start < link.start + link.length && link.start < w.start + w.length);
        if (inLink || m_spelling.isCorrect(text.mid(w.start, w.length)))
            continue;
        QTextCharFormat f = format(w.start);
        f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        f.setUnderlineColor(Qt::red);
        setFormat(w.start, w.length, f);
    }
}

void NoteHighlighter::spellingChanged()
{
    if (!m_spelling.wanted()) {
        const QSignalBlocker quiet(document());
        rehighlight();   // the marks go at once
        return;
    }
    checkWhenIdle();
}

void NoteHighlighter::checkWhenIdle()
{
    if (m_spelling.wanted() && !m_idle.isActive())
        m_idle.start();
}

bool NoteHighlighter::pending(const QTextBlock &block) const
{
    const SpellingMark *mark = MarkOf(block);
    return !mark || mark->generation != m_spelling.generation();
}

bool NoteHighlighter::spellingPending() const
{
    if (!m_spelling.wanted() || (m_spelling.loaded() && !m_spelling.available()))
        return false;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (pending(b))
            return true;
    return false;
}

void NoteHighlighter::checkBlock(const QTextBlock &block)
{
    // Marks are no change of the text: nothing that follows the text (caption, update
    // stamp, recovery journal, screen readers) hears of them.
    const QSignalBlocker quiet(document());
    m_forcedBlock = block.blockNumber();
    rehighlightBlock(block);
    m_forcedBlock = -1;
}

void NoteHighlighter::checkAllNow()
{
    if (!m_spelling.isOn())
        return;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (pending(b))
            checkBlock(b);
}

void NoteHighlighter::idleStep()
{
    // The first idle moment loads the dictionary; a desktop without one has nothing to check.
    if (!m_spelling.isOn())
        return;
    QElapsedTimer spent;
    spent.start();
    // The lines in view first, then the rest, a slice at a time so keys are not held up.
    if (m_memo->isVisible()) {
        const QTextBlock first = m_memo->cursorForPosition(QPoint(0, 0)).block();
        const QTextBlock last = m_memo->cursorForPosition(QPoint(0, m_memo->viewport()->height())).block();
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (pending(b))
                checkBlock(b);
            if (b == last)
                break;
        }
    }
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (!pending(b))
            continue;
        checkBlock(b);
        if (spent.elapsed() >= 8) {
            m_idle.start();
            return;
        }
    }
}

} // namespace orvane
