/*
 * Brings text into the form a note holds and measures how much of it fits. The check and the
 * conversion share the same two character tests, so converted text passes the check.
 */
#include "shared/NoteText.h"

namespace orvane {

bool IsLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\r': case u'\v': case u'\f':
    case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool IsStrayControl(QChar c)
{
    return c.category() == QChar::Other_Control && c != u'\t' && !IsLineBreak(c);
}

bool IsTextForNote(QStringView text)
{
    for (const QChar c : text) {
        if ((IsLineBreak(c) && c != u'\n') || IsStrayControl(c))
            return false;
    }
    return true;
}

QString TextForNote(QStringView text)
{
    if (IsTextForNote(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsLineBreak(c)) {
            // Skips the LF of a CR LF pair, so "a\r\nb" gives one LF, while LF CR gives two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.append(u'\n');
        } else if (!IsStrayControl(c)) {
            out.append(c);
        }
    }
    return out;
}

qsizetype FittingLength(QStringView text, qsizetype room)
{
    if (text.size() <= room)
        return text.size();
    if (room <= 0)
        return 0;
    // Only LF counts here: "ab\ncd" with room 4 finds it at 2 and returns 3.
    const qsizetype lineEnd = text.first(room).lastIndexOf(u'\n');
    if (lineEnd >= 0)
        return lineEnd + 1;
    qsizetype n = room;
    // A pair cut in half gives up its first half too, so room 1 can yield 0.
    if (text[n - 1].isHighSurrogate())
        --n;
    return n;
}

} // namespace orvane
