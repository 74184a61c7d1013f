/*
 * Scans for the first line that holds characters, then cuts it and adds the dots by the length of
 * the whole text.
 */
#include "notes/NoteCaption.h"

namespace orvane {

QString NoteCaption(QStringView firstNonEmptyLine, qsizetype lengthUpTo255)
{
    QString caption = firstNonEmptyLine.left(NoteCaptionLength).toString();
    // A 2-character first line in a note of 40 characters still gets the dots.
    if (lengthUpTo255 == 0 || lengthUpTo255 > NoteCaptionLength)
        caption += QStringLiteral(" ...");
    return caption;
}

QString NoteCaption(const QString &text)
{
    QStringView line;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        if (end > start) {
            line = QStringView(text).mid(start, end - start);
            break;
        }
        start = end + 1;
    }
    return NoteCaption(line, qMin<qsizetype>(n, NoteCaptionLookAhead));
}

} // namespace orvane
