#include "notes/NoteCaption.h"

#include <QTextBlock>
#include <QTextDocument>

namespace orvane {

QString NoteCaption(QStringView firstNonEmptyLine, qsizetype lengthUpTo255)
{
    QString caption = firstNonEmptyLine.left(NoteCaptionLength).toString();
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

QString NoteCaption(const QTextDocument &document)
{
    qsizetype length = 0;
    QString line;
    bool found = false;
    bool first = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int size = b.length() - 1;   // without the block's separator
        if (length <= NoteCaptionLookAhead)
            length += size + (first ? 0 : 1);
        first = false;
        if (!found && size > 0) {
            // Only the characters the caption shows, never the whole line.
            const int take = qMin(size, NoteCaptionLength);
            line.reserve(take);
            for (int i = 0; i < take; ++i)
                line.append(document.characterAt(b.position() + i));
            found = true;
        }
        if (found && length > NoteCaptionLookAhead)
            break;
    }
    return NoteCaption(line, qMin<qsizetype>(length, NoteCaptionLookAhead));
}

} // namespace orvane
