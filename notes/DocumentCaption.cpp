/*
 * Feeds the text-based NoteCaption() from a QTextDocument, giving it the start of the first
 * non-empty block and the length of the text up to a limit.
 */
#include "notes/DocumentCaption.h"

#include "notes/NoteCaption.h"

#include <QTextBlock>
#include <QTextDocument>

namespace orvane {

QString NoteCaption(const QTextDocument &document)
{
    qsizetype length = 0;
    QString line;
    bool found = false;
    bool first = true;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const int size = b.length() - 1;   // without the block's separator
        // The separator between two blocks counts as one character. Past the limit the exact
        // length no longer matters, since the call below caps it.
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
