#pragma once

#include "notes/FileFingerprint.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

namespace orvane {

// The recovery journal keeps every change to the notes on disk within moments,
// so that a crash, a kill or a power cut loses almost nothing. The note files
// themselves are written only as before; the journal is removed after a normal
// shutdown. Layout: a sequence of records, each
//   "OJ" | payload length (u32 LE) | its complement (u32) | CRC-32 of payload (u32) | payload
// The first record is the header (layout version, program directory); then a
// snapshot of the notes; then records for the notes that changed and for
// changes of the order of the notes. A record torn at the end of the file (a
// write cut short) is ignored; damage anywhere else rejects the whole journal.
//
// The snapshot does not copy what the note files already hold: a note still as
// loaded from its file is named by that file (number, size, CRC-32 of its bytes)
// and read back from it; other notes carry their text in UTF-8. A text longer
// than one record goes on in text records that directly follow its note record.

inline constexpr const char *JournalFileName = "JOTPAD.JRN";
inline constexpr quint32 JournalLayoutVersion = 2;
// Layout 1 held every note's text in UTF-16 and no file references; still read.
inline constexpr quint32 JournalOldestLayout = 1;
// The largest payload the writer makes and the reader accepts.
inline constexpr quint32 JournalMaxPayload = 16u * 1024 * 1024;

struct JournalNote
{
    quint64 id = 0;          // stable for the run; slots shift, ids do not
    QString text;
    QRect bounds;
    int state = 0;
    DateTime updated;
    DateTime alarm = DateTime::noAlarm();
    QString repeat = QStringLiteral("00000000");

    bool operator==(const JournalNote &) const = default;
};

// The journal names a note still as loaded by the fingerprint of its file.
using JournalFileRef = FileFingerprint;

struct JournalState
{
    QList<quint64> order;              // ids in slot order
    QHash<quint64, JournalNote> notes;
    QHash<quint64, JournalFileRef> files;   // notes unchanged since loaded from these files
    // Every note file the journalled run named, changed since or not: what it knew of the disk.
    QHash<quint64, JournalFileRef> named;

    QList<JournalNote> notesInOrder() const;
};

enum class JournalStatus {
    Absent,            // no journal: the last run ended normally
    Recovered,         // state holds the journalled notes
    Damaged,           // bad header or a bad record before the end
    UnknownLayout,     // written by a newer or unknown layout
    OtherDirectory,    // written for another program directory
};

struct JournalReading
{
    JournalStatus status = JournalStatus::Absent;
    JournalState state;
    bool tornTail = false;   // an incomplete last record was dropped
};

// Encoders for the records; the writer appends them, tests cut them.
QByteArray EncodeHeaderRecord(const QString &programDir,
                              quint32 layoutVersion = JournalLayoutVersion);
// One record, or several for a long text; empty when the note cannot be encoded.
QByteArray EncodeNoteRecord(const JournalNote &note);
QByteArray EncodeFileRecord(quint64 id, const JournalFileRef &file);
QByteArray EncodeOrderRecord(const QList<quint64> &order);
QByteArray EncodeRemoveRecord(quint64 id);

JournalReading ParseJournal(const QByteArray &content, const QString &programDir);

// Appends records to the journal file and flushes them to the disk (fsync).
// start() replaces any journal with a header and a full snapshot.
class JournalFile
{
public:
    explicit JournalFile(QString path);
    ~JournalFile();
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    // The temporary name is made afresh (never through a link); a leftover of a
    // crashed start there is replaced.
    bool start(const QString &programDir, const JournalState &snapshot);
    bool append(const QByteArray &records);
    qint64 size() const { return m_size; }
    // Closes and deletes the journal (after a normal shutdown).
    bool remove();
    const QString &path() const { return m_path; }

private:
    bool writeAllSynced(const QByteArray &bytes);
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace orvane
