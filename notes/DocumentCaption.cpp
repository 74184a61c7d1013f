#include "notes/DocumentCaption.h"

#include "notes/NoteCaption.h"

#include <QTextBlock>
#include <QTextDocument>

#include <climits>

namespace orvane {

QString NoteCaption(const QTextDocument &document, int *reach)
{
    qsizetype length = 0;
    CaptionLine line;
    bool first = true;
    int lastRead = INT_MAX;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int size = b.length() - 1;   // without the block's separator
        if (length <= NoteCaptionLookAhead)
            length += size + (first ? 0 : 1);
        first = false;
        // Only the characters the caption needs, never the whole line.
        const bool wasComplete = line.complete();
        int i = 0;
        while (i < size && line.feed(document.characterAt(b.position() + i)))
            ++i;
        if (!wasComplete && line.complete())
            lastRead = b.position() + i;   // the character that completed it
        line.feed(u'\n');
        // Text typed at the end of the line, or a join with the next, changes it too.
        if (!wasComplete && line.complete() && lastRead == INT_MAX)
            lastRead = b.position() + size;
        if (line.complete() && length > NoteCaptionLookAhead)
            break;
    }
    if (reach)
        *reach = lastRead;
    return NoteCaption(line.text(), qMin<qsizetype>(length, NoteCaptionLookAhead));
}

int CaptionLengthClass(qsizetype length)
{
    return length == 0 ? 0 : length > NoteCaptionLength ? 2 : 1;
}

} // namespace orvane
