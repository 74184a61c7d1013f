#pragma once

#include "notes/RecoveryJournal.h"

#include <QObject>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <optional>

namespace orvane {

// Where the recorder reads the notes from when it writes (the note table and
// its windows). Called on the user-interface thread only.
// What tells a note's journalled state from its present one, without its text.
struct JournalMark
{
    quint64 textVersion = 0;   // changes whenever the text does
    QRect bounds;
    int state = 0;
    DateTime updated;
    DateTime alarm;
    QString repeat;

    bool operator==(const JournalMark &) const = default;
};

class JournalSource
{
public:
    virtual ~JournalSource() = default;
    virtual QList<quint64> noteOrder() const = 0;
    virtual JournalNote journalNote(quint64 id) const = 0;
    // Cheap; by default taken from journalNote with the text hashed.
    virtual JournalMark journalMark(quint64 id) const;
    // The note file that holds the note as it is now, if it is still as loaded.
    virtual std::optional<JournalFileRef> loadedFile(quint64 id) const
    {
        Q_UNUSED(id);
        return std::nullopt;
    }
};

class JournalWriterWorker;

// Records changes cheaply (a flag and a timer) and writes them to the journal
// after a quiet interval, on a thread of its own, so that typing never waits
// for the disk. Notes are written before the order that names them.
class JournalRecorder : public QObject
{
    Q_OBJECT
public:
    // Changes reach the disk at most this long after they were made, plus the write.
    static constexpr int QuietIntervalMs = 1000;

    JournalRecorder(QString programDir, JournalSource &source, QObject *parent = nullptr);
    ~JournalRecorder() override;

    // Writes a full snapshot; false when the journal cannot be written.
    bool start();
    bool isActive() const { return m_active; }

    void noteChanged(quint64 id);
    void orderChanged();
    // Writes what is pending now and waits until it is on the disk.
    void flush();
    // Ends journalling after a normal shutdown: the journal is removed.
    void finish();

    QString journalPath() const;

signals:
    // The journal could not be written (once per failure run).
    void writeFailed();

private:
    void writePending(bool wait);
    JournalState snapshotNow(const QList<quint64> &order) const;
    QString m_dir;
    JournalSource &m_source;
    QTimer m_timer;
    QSet<quint64> m_dirty;
    // Per note, the mark of what the journal holds; and the notes it names by file.
    QHash<quint64, JournalMark> m_marks;
    QHash<quint64, JournalFileRef> m_files;
    QList<quint64> m_lastOrder;
    bool m_orderDirty = false;
    bool m_active = false;
    qint64 m_snapshotBytes = 0;
    qint64 m_appendedBytes = 0;
    QThread m_thread;
    JournalWriterWorker *m_worker = nullptr;
};

} // namespace orvane
