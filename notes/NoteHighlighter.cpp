#include "notes/NoteHighlighter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// What a line keeps, in its state (no allocation for a line): bit 0 whether it shows a
// mark of ours (and so has a layout), the bits above the checker's generation it was last
// checked under, 0 while it waits. -1, the state of a line nothing was set on, reads as
// neither.
struct LineState
{
    quint32 generation = 0;
    bool marked = false;
};

LineState StateOf(const QTextBlock &block)
{
    const int s = block.userState();
    return s < 0 ? LineState() : LineState{quint32(s) >> 1, (s & 1) != 0};
}

void SetState(const QTextBlock &block, LineState state)
{
    QTextBlock(block).setUserState(int(((state.generation & 0x3fffffff) << 1) | (state.marked ? 1u : 0u)));
}

// The checker's generation as a line keeps it: never 0, which is "waits".
quint32 Kept(quint64 generation)
{
    const quint32 g = quint32(generation & 0x3fffffff);
    return g ? g : 1;
}

bool IsSpellingFormat(const QTextCharFormat &f)
{
    return f.underlineStyle() == QTextCharFormat::SpellCheckUnderline;
}

} // namespace

// The lines that wait, of all notes, are checked a slice at a time when the program is
// idle: one timer for all, so a hundred notes never hold up a key for a hundred slices.
// The notes in view go first.
class SpellingQueue : public QObject
{
public:
    static SpellingQueue &instance()
    {
        // Never destroyed: a note window may go after the application object.
        static SpellingQueue *queue = new SpellingQueue;
        return *queue;
    }

    void add(NoteHighlighter *h)
    {
        if (h->m_queued)
            return;
        h->m_queued = true;
        m_waiting.append(h);
        // Each note that comes in puts the check off again: a start loading a hundred
        // notes is over before the first line is checked.
        if (!m_slicing)
            m_timer.start(QuietMs);
    }
    void remove(NoteHighlighter *h)
    {
        m_waiting.removeAll(h);
        h->m_queued = false;
    }

    // Runs every slice now, until nothing waits.
    void drain()
    {
        while (!m_waiting.isEmpty())
            slice(std::numeric_limits<qint64>::max());
    }

private:
    SpellingQueue()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            slice(SliceMs);
            m_slicing = !m_waiting.isEmpty();
            if (m_slicing)
                m_timer.start(0);
        });
    }

    void slice(qint64 budget)
    {
        QElapsedTimer spent;
        spent.start();
        // In view first: a stable partition keeps the order of each part.
        std::stable_partition(m_waiting.begin(), m_waiting.end(),
                              [](const NoteHighlighter *h) { return h->inView(); });
        while (!m_waiting.isEmpty() && spent.elapsed() < budget) {
            NoteHighlighter *h = m_waiting.first();
            if (h->idleStep(spent, budget))
                return;   // the budget ran out with lines of this note still waiting
            m_waiting.removeFirst();
            h->m_queued = false;
        }
    }

    // New work waits for a quiet moment: the start-up's windows drawn first (the
    // dictionary loads then), a paste or a Replace All over before its lines are checked.
    static constexpr int QuietMs = 300;
    static constexpr qint64 SliceMs = 8;
    QList<NoteHighlighter *> m_waiting;
    QTimer m_timer;
    bool m_slicing = false;   // slices follow one another until nothing waits
};

NoteHighlighter::~NoteHighlighter()
{
    SpellingQueue::instance().remove(this);
}

void NoteHighlighter::checkAllNotesNow()
{
    SpellingQueue::instance().drain();
}

NoteHighlighter::NoteHighlighter(QPlainTextEdit *memo, SpellChecker &spelling)
    : QObject(memo), m_memo(memo), m_spelling(spelling)
{
    connect(memo->document(), &QTextDocument::contentsChange, this, &NoteHighlighter::contentsChange);
    connect(&spelling, &SpellChecker::changed, this, &NoteHighlighter::spellingChanged);
    connect(memo, &QPlainTextEdit::cursorPositionChanged, this, &NoteHighlighter::caretMoved);
    // Lines scrolled into view are checked before the others.
    connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, this, &NoteHighlighter::checkWhenIdle);
    if (!memo->document()->isEmpty())
        contentsChange(0, 0, memo->document()->characterCount());
}

QTextDocument *NoteHighlighter::document() const
{
    return m_memo->document();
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
    const int at = position - block.position();
    for (const auto &[start, length] : misspeltRanges(block))
        if (at >= start && at < start + length)
            return true;
    return false;
}

QList<QPair<int, int>> NoteHighlighter::misspeltRanges(const QTextBlock &block) const
{
    QList<QPair<int, int>> out;
    // A line without marks has no layout of ours, and asking for one would make it.
    if (!block.isValid() || !StateOf(block).marked)
        return out;
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (IsSpellingFormat(r.format))
            out.append({r.start, r.length});
    return out;
}

void NoteHighlighter::contentsChange(int position, int, int added)
{
    // Told within the edit: the caret already stands where the edit left it.
    const QTextCursor caret = m_memo->textCursor();
    const bool typing = m_spelling.wanted() && m_spelling.loaded() && m_memo->hasFocus();
    const QTextBlock last = document()->findBlock(position + added);
    bool waiting = false;
    for (QTextBlock b = document()->findBlock(position); b.isValid(); b = b.next()) {
        if (typing && caret.block() == b) {
            mark(b, true, true);
        } else {
            LineState state = StateOf(b);
            state.generation = 0;
            SetState(b, state);
            mark(b, false);
            waiting = true;
        }
        if (b == last)
            break;
    }
    if (waiting)
        checkWhenIdle();
}

void NoteHighlighter::mark(const QTextBlock &block, bool spell, bool typedIn)
{
    const QString text = block.text();
    const QList<NoteLink> links = FindNoteLinks(text);
    QList<QTextLayout::FormatRange> ranges;
    // The note's own text colour: a note may have any background, and blue may not show on it.
    QTextCharFormat linkFormat;
    linkFormat.setFontUnderline(true);
    for (const NoteLink &link : links)
        ranges.append({link.start, link.length, linkFormat});

    LineState state = StateOf(block);
    if (spell && m_spelling.wanted())
        state.generation = Kept(m_spelling.generation());
    if (spell && m_spelling.isOn()) {
        QTextCharFormat misspelt;
        misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        misspelt.setUnderlineColor(Qt::red);
        // The word being typed is not marked until the caret leaves it.
        const int at = typedIn ? m_memo->textCursor().position() - block.position() : -1;
        if (typedIn)
            m_heldBlock = -1;
        for (const SpellingWord &w : WordsToCheck(text)) {
            if (at >= w.start && at <= w.start + w.length) {
                m_heldBlock = block.blockNumber();
                m_heldFrom = block.position() + w.start;
                m_heldTo = m_heldFrom + w.length;
                continue;
            }
            bool inLink = false;
            for (const NoteLink &link : links)
                inLink = inLink || (w.start < link.start + link.length && link.start < w.start + w.length);
            // Looked up without a copy of the word: this runs at every key.
            if (inLink || m_spelling.isCorrect(QString::fromRawData(text.constData() + w.start, w.length)))
                continue;
            ranges.append({w.start, w.length, misspelt});
        }
    } else if (!spell && state.marked && m_spelling.wanted()) {
        // A line waiting for its check keeps what it showed, where it still fits.
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            if (IsSpellingFormat(r.format) && r.start + r.length <= text.size())
                ranges.append(r);
    }

    // A line without marks that never had any keeps no layout of ours.
    if (ranges.isEmpty() && !state.marked) {
        SetState(block, state);
        return;
    }
    QTextLayout *layout = block.layout();
    state.marked = !ranges.isEmpty();
    SetState(block, state);
    if (layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    // Laid out and drawn again; no change of the text, so nothing else hears of it.
    document()->markContentsDirty(block.position(), block.length());
}

void NoteHighlighter::caretMoved()
{
    if (m_heldBlock < 0)
        return;
    const int at = m_memo->textCursor().position();
    if (at >= m_heldFrom && at <= m_heldTo)
        return;
    const QTextBlock block = document()->findBlockByNumber(m_heldBlock);
    m_heldBlock = -1;
    if (block.isValid() && m_spelling.isOn())
        checkBlock(block);
}

void NoteHighlighter::spellingChanged()
{
    if (!m_spelling.wanted()) {
        // The marks go at once; the addresses stay.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            if (StateOf(b).marked)
                mark(b, false);
        return;
    }
    checkWhenIdle();
}

void NoteHighlighter::checkWhenIdle()
{
    if (m_spelling.wanted())
        SpellingQueue::instance().add(this);
}

bool NoteHighlighter::inView() const
{
    return m_memo->isVisible() && !m_memo->window()->isMinimized();
}

bool NoteHighlighter::pending(const QTextBlock &block) const
{
    return StateOf(block).generation != Kept(m_spelling.generation());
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
    mark(block, true);
}

void NoteHighlighter::checkAllNow()
{
    if (!m_spelling.isOn())
        return;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (pending(b))
            checkBlock(b);
}

bool NoteHighlighter::idleStep(const QElapsedTimer &spent, qint64 budgetMs)
{
    // The first idle moment loads the dictionary; a desktop without one has nothing to check.
    if (!m_spelling.isOn())
        return false;
    // The lines in view first, then the rest.
    if (inView()) {
        const QTextBlock first = m_memo->cursorForPosition(QPoint(0, 0)).block();
        const QTextBlock last = m_memo->cursorForPosition(QPoint(0, m_memo->viewport()->height())).block();
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (pending(b))
                checkBlock(b);
            if (b == last)
                break;
        }
    }
    const QTextBlock resume = document()->findBlockByNumber(m_resume);
    for (QTextBlock b = resume.isValid() ? resume : document()->begin(); b.isValid(); b = b.next()) {
        if (!pending(b))
            continue;
        checkBlock(b);
        if (spent.elapsed() >= budgetMs && b.next().isValid()) {
            m_resume = b.blockNumber() + 1;
            return true;
        }
    }
    m_resume = 0;
    // Lines before the place this pass began may have changed meanwhile.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        if (pending(b))
            return true;
    return false;
}

} // namespace orvane
