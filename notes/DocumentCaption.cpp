#include "notes/DocumentCaption.h"

#include "notes/NoteCaption.h"

#include <QTextBlock>
#include <QTextDocument>

namespace orvane {

QString NoteCaption(const QTextDocument &document)
{
    qsizetype length = 0;
    CaptionLine line;
    bool first = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int size = b.length() - 1;   // without the block's separator
        if (length <= NoteCaptionLookAhead)
            length += size + (first ? 0 : 1);
        first = false;
        // Only the characters the caption needs, never the whole line.
        for (int i = 0; i < size && line.feed(document.characterAt(b.position() + i)); ++i) {
        }
        line.feed(u'\n');
        if (line.complete() && length > NoteCaptionLookAhead)
            break;
    }
    return NoteCaption(line.text(), qMin<qsizetype>(length, NoteCaptionLookAhead));
}

} // namespace orvane
