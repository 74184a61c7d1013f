#include "notes/NoteHighlighter.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace orvane {

NoteHighlighter::NoteHighlighter(QPlainTextEdit *memo)
    : QSyntaxHighlighter(memo->document()), m_memo(memo)
{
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

void NoteHighlighter::highlightBlock(const QString &text)
{
    const QList<NoteLink> links = FindNoteLinks(text);
    if (links.isEmpty())
        return;
    // The note's own text colour: a note may have any background, and blue may not show on it.
    QTextCharFormat format;
    format.setFontUnderline(true);
    for (const NoteLink &link : links)
        setFormat(link.start, link.length, format);
}

} // namespace orvane
