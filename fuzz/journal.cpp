// Any bytes as a recovery journal: it is read or refused, never half applied, and
// a journal that reads back encodes to one that reads back the same.
#include "notes/RecoveryJournal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orvane;
    const QString dir = QStringLiteral("/fuzz");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const JournalReading r = ParseJournal(bytes, dir);
    if (r.status != JournalStatus::Recovered) {
        if (!r.state.order.isEmpty() || !r.state.notes.isEmpty() || !r.state.files.isEmpty())
            std::abort();
        return 0;
    }
    QByteArray again = EncodeHeaderRecord(dir);
    for (quint64 id : r.state.order) {
        if (r.state.files.contains(id))
            again += EncodeFileRecord(id, r.state.files.value(id));
        else if (r.state.notes.contains(id))
            again += EncodeNoteRecord(r.state.notes.value(id));
        else
            std::abort();
    }
    again += EncodeOrderRecord(r.state.order);
    const JournalReading back = ParseJournal(again, dir);
    if (back.status != JournalStatus::Recovered || back.tornTail || back.state.order != r.state.order)
        std::abort();
    for (quint64 id : r.state.order) {
        if (back.state.files.value(id) != r.state.files.value(id))
            std::abort();
        // Text goes through UTF-8: only unpaired surrogates may change.
        const JournalNote a = r.state.notes.value(id), b = back.state.notes.value(id);
        if (a.bounds != b.bounds || a.state != b.state || a.repeat != b.repeat
            || a.text.toUtf8() != b.text.toUtf8())
            std::abort();
    }
    return 0;
}
