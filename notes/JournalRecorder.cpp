/*
 * Records note changes in a journal file through a second thread, so that ordinary editing does
 * not wait for the disk. start() writes a snapshot; after it, noteChanged() and orderChanged()
 * only mark what is dirty and start a timer, and writePending() encodes what differs and hands the
 * bytes to the worker. The source is read on the calling thread; only finished records or
 * snapshots cross over. m_marks holds the journalled condition of each note, m_files the notes
 * that a file reference still describes.
 */
#include "notes/JournalRecorder.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace orvane {

// Lives on the writer thread; owns the open journal file.
class JournalWriterWorker : public QObject
{
    Q_OBJECT
public:
    explicit JournalWriterWorker(const QString &path) : m_file(path) {}

    bool startSnapshot(const QString &dir, const JournalState &snapshot)
    {
        const bool ok = m_file.start(dir, snapshot);
        m_failed = !ok;
        return ok;
    }
    void append(const QByteArray &records)
    {
        // Only the first failure is signalled; later ones stay quiet until a successful start of
        // the file clears m_failed.
        if (!m_file.append(records) && !m_failed) {
            m_failed = true;
            emit failed();
        }
    }
    void restart(const QString &dir, const JournalState &snapshot)
    {
        const bool ok = m_file.start(dir, snapshot);
        if (!ok && !m_failed)
            emit failed();
        m_failed = !ok;
    }
    void remove() { m_file.remove(); }
    qint64 size() const { return m_file.size(); }

signals:
    void failed();

private:
    JournalFile m_file;
    bool m_failed = false;
};

JournalMark JournalSource::journalMark(quint64 id) const
{
    // The text is reduced to its hash mixed with its length, so that m_marks need not hold a copy
    // of every text.
    const JournalNote n = journalNote(id);
    return JournalMark{quint64(qHash(n.text)) ^ (quint64(n.text.size()) << 32), n.bounds, n.state,
                       n.updated, n.alarm, n.repeat};
}

JournalRecorder::JournalRecorder(QString programDir, JournalSource &source, QObject *parent)
    : QObject(parent), m_dir(std::move(programDir)), m_source(source)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(QuietIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { writePending(false); });
    // An object with a parent cannot be moved to another thread, so the worker has none and is
    // deleted through the thread's finished signal.
    m_worker = new JournalWriterWorker(journalPath());
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &JournalWriterWorker::failed, this, &JournalRecorder::writeFailed);
    m_thread.start();
}

JournalRecorder::~JournalRecorder()
{
    // A QThread must not be destroyed while it runs, hence the wait. Pending changes are not
    // written here; flush() has to come before.
    m_thread.quit();
    m_thread.wait();
}

QString JournalRecorder::journalPath() const
{
    return m_dir + QLatin1String(JournalFileName);
}

JournalState JournalRecorder::snapshotNow(const QList<quint64> &order) const
{
    JournalState snapshot;
    snapshot.order = order;
    for (quint64 id : order) {
        // A note still described by its file goes in as a reference to it, the others with their
        // full content.
        const auto file = m_files.constFind(id);
        if (file != m_files.constEnd())
            snapshot.files.insert(id, *file);
        else
            snapshot.notes.insert(id, m_source.journalNote(id));
        if (file == m_files.constEnd())
            if (const std::optional<JournalFileRef> loaded = m_source.loadedFile(id))
                snapshot.named.insert(id, *loaded);
    }
    return snapshot;
}

bool JournalRecorder::start()
{
    const QList<quint64> order = m_source.noteOrder();
    m_marks.clear();
    m_files.clear();
    for (quint64 id : order) {
        m_marks.insert(id, m_source.journalMark(id));
        if (const std::optional<JournalFileRef> file = m_source.loadedFile(id))
            m_files.insert(id, *file);
    }
    const JournalState snapshot = snapshotNow(order);
    bool ok = false;
    // The lambda can refer to locals because the call blocks until the worker has run it. It must
    // not be made from the writer thread, which would then wait for itself.
    QMetaObject::invokeMethod(
        m_worker, [&] { ok = m_worker->startSnapshot(m_dir, snapshot); },
        Qt::BlockingQueuedConnection);
    m_active = ok;
    m_lastOrder = snapshot.order;
    m_dirty.clear();
    m_orderDirty = false;
    if (ok) {
        QMetaObject::invokeMethod(
            m_worker, [&] { m_snapshotBytes = m_worker->size(); }, Qt::BlockingQueuedConnection);
    }
    m_appendedBytes = 0;
    return ok;
}

void JournalRecorder::noteChanged(quint64 id)
{
    if (!m_active)
        return;
    m_dirty.insert(id);
    // Not restarted by later changes, so steady typing is still written in time.
    if (!m_timer.isActive())
        m_timer.start();
}

void JournalRecorder::orderChanged()
{
    if (!m_active)
        return;
    m_orderDirty = true;
    if (!m_timer.isActive())
        m_timer.start();
}

void JournalRecorder::writePending(bool wait)
{
    m_timer.stop();
    if (!m_active || (m_dirty.isEmpty() && !m_orderDirty))
        return;
    const QList<quint64> order = m_source.noteOrder();
    if (m_dirty.isEmpty() && order == m_lastOrder) {
        m_orderDirty = false;
        return;
    }
    const QSet<quint64> present(order.cbegin(), order.cend());
    // A note the journal does not know yet is written even if it never reported a change,
    // so that the order never names a note without its record.
    for (quint64 id : order)
        if (!m_marks.contains(id))
            m_dirty.insert(id);
    QByteArray records;
    for (quint64 id : std::as_const(m_dirty)) {
        if (!present.contains(id))
            continue;
        // Moves, resizes and refreshes that leave the note as journalled write nothing.
        const JournalMark mark = m_source.journalMark(id);
        const auto known = m_marks.constFind(id);
        if (known != m_marks.constEnd() && *known == mark)
            continue;
        const QByteArray note = EncodeNoteRecord(m_source.journalNote(id));
        if (note.isEmpty())
            continue;
        records += note;
        m_marks.insert(id, mark);
        // The file no longer describes this note, so a later snapshot has to contain the note
        // itself instead of a reference.
        m_files.remove(id);
    }
    if (m_orderDirty && order != m_lastOrder) {
        records += EncodeOrderRecord(order);
        // Marks of removed notes are dropped, so that an id which comes back is written in full
        // again.
        for (auto it = m_marks.begin(); it != m_marks.end();) {
            if (present.contains(it.key())) {
                ++it;
            } else {
                m_files.remove(it.key());
                it = m_marks.erase(it);
            }
        }
    }
    m_lastOrder = order;
    m_dirty.clear();
    m_orderDirty = false;
    if (records.isEmpty())
        return;

    auto *worker = m_worker;
    const auto connection = wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection;
    m_appendedBytes += records.size();
    // A journal that has grown far past its snapshot is started afresh.
    if (m_appendedBytes > qMax<qint64>(4 * m_snapshotBytes, 1 << 20)) {
        // The limit is four times m_snapshotBytes but at least 1 MiB: for 100000 bytes it is
        // 1048576, for 500000 it is 2000000. The new records are not appended, since this snapshot
        // already covers those changes.
        const JournalState snapshot = snapshotNow(order);
        const QString dir = m_dir;
        m_appendedBytes = 0;
        QMetaObject::invokeMethod(
            worker, [worker, dir, snapshot] { worker->restart(dir, snapshot); }, connection);
        return;
    }
    // The records are captured by value, since a queued call can run after this method has
    // returned.
    QMetaObject::invokeMethod(worker, [worker, records] { worker->append(records); }, connection);
}

void JournalRecorder::flush()
{
    writePending(true);
}

void JournalRecorder::finish()
{
    m_timer.stop();
    m_dirty.clear();
    m_orderDirty = false;
    if (!m_active)
        return;
    // Changes reported from now on are ignored until another start(). The removal runs behind
    // appends already queued, so none of them can write after it.
    m_active = false;
    auto *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->remove(); },
                              Qt::BlockingQueuedConnection);
}

} // namespace orvane

#include "JournalRecorder.moc"
