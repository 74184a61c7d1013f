// Any bytes as a note file: it loads or fails with a message, and a note that
// loads writes back to a file that loads again with the same fields.
#include "notes/NoteFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const orvane::DateTime now = *orvane::DateTime::encode(2026, 12, 22, 5, 0, 17, 123);
    const orvane::NoteParse parsed = orvane::ParseNoteFile(bytes, now);
    if (!parsed.ok) {
        if (parsed.error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = orvane::FormatNoteFile(parsed.note);
    if (orvane::FormatTrailer(parsed.note).size() != 53)
        std::abort();
    const orvane::NoteParse again = orvane::ParseNoteFile(written, now);
    if (!again.ok || again.note.repeat != parsed.note.repeat || again.note.state != parsed.note.state)
        std::abort();
    const orvane::NoteRecord &a = parsed.note;
    const orvane::NoteRecord &b = again.note;
    const bool textKept = b.text == a.text || b.text + QLatin1Char('\n') == a.text;
    const bool boundsKept = b.bounds == QRect(qBound(-999, a.bounds.left(), 9999), qBound(-999, a.bounds.top(), 9999),
                                              qBound(-999, a.bounds.width(), 9999), qBound(-999, a.bounds.height(), 9999));
    if (!textKept || !boundsKept || b.updated.minuteStamp() != a.updated.minuteStamp()
        || b.alarm.minuteStamp() != a.alarm.minuteStamp())
        std::abort();
    return 0;
}
