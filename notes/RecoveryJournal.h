#pragma once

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
// full snapshot of the notes; then records for the notes that changed and for
// changes of the order of the notes. A record torn at the end of the file (a
// write cut short) is ignored; damage anywhere else rejects the whole journal.

inline constexpr const char *JournalFileName = "JOTPAD.JRN";
inline constexpr quint32 JournalLayoutVersion = 1;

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

struct JournalState
{
    QList<quint64> order;              // ids in slot order
    QHash<quint64, JournalNote> notes;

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

quint32 Crc32(const QByteArray &data);

// Encoders for the records; the writer appends them, tests cut them.
QByteArray EncodeHeaderRecord(const QString &programDir,
                              quint32 layoutVersion = JournalLayoutVersion);
QByteArray EncodeNoteRecord(const JournalNote &note);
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
