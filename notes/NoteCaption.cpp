/*
 * Builds the caption by feeding characters to CaptionLine until it refuses more, then appends "
 * ..." by the length of the whole text, not of the line picked.
 */
#include "notes/NoteCaption.h"

#include "shared/NoteText.h"

namespace orvane {

QString NoteCaption(QStringView firstNonEmptyLine, qsizetype lengthUpTo255)
{
    QString caption = firstNonEmptyLine.left(NoteCaptionLength).toString();
    if (lengthUpTo255 == 0 || lengthUpTo255 > NoteCaptionLength)
        caption += QStringLiteral(" ...");
    return caption;
}

bool CaptionLine::feed(QChar c)
{
    if (m_complete)
        return false;
    if (IsLineBreak(c)) {
        // A break before anything was kept is skipped, so leading empty lines do not end the
        // search.
        m_complete = !m_line.isEmpty();
    } else if (!IsStrayControl(c)) {
        m_line.append(c == u'\t' ? QChar(u' ') : c);
        m_complete = m_line.size() >= NoteCaptionLength;
    }
    return !m_complete;
}

QString NoteCaption(const QString &text)
{
    CaptionLine line;
    for (const QChar c : text) {
        if (!line.feed(c))
            break;
    }
    return NoteCaption(line.text(), qMin<qsizetype>(text.size(), NoteCaptionLookAhead));
}

} // namespace orvane
