#include "notes/DailyBackupRunner.h"

#include "platform/Log.h"

#include <QMetaObject>

namespace orvane {

DailyBackupRunner::DailyBackupRunner(QString notesDir, QString memoryDir, std::function<QDate()> today,
                                     QObject *parent)
    : QObject(parent), m_notesDir(std::move(notesDir)), m_memoryDir(std::move(memoryDir)),
      m_today(std::move(today))
{
}

DailyBackupRunner::~DailyBackupRunner()
{
    if (m_worker.joinable())
        m_worker.join();
}

void DailyBackupRunner::startInBackground()
{
    const QDate today = m_today();
    if (m_worker.joinable() || m_settled == today)
        return;
    if (!DailyBackup(m_notesDir, m_memoryDir).isDue(today)) {
        m_settled = today;
        return;
    }
    m_workerDay = today;
    m_worker = std::thread([this, today] {
        m_workerOutcome = DailyBackup(m_notesDir, m_memoryDir).makeIfDue(today);
        // Dropped if the runner is gone by then: its destructor joined this thread.
        QMetaObject::invokeMethod(this, &DailyBackupRunner::collect, Qt::QueuedConnection);
    });
}

void DailyBackupRunner::collect()
{
    if (!m_worker.joinable())
        return;
    m_worker.join();
    settle(m_workerDay, m_workerOutcome);
}

void DailyBackupRunner::ensureMade()
{
    collect();
    const QDate today = m_today();
    if (m_settled == today)
        return;
    settle(today, DailyBackup(m_notesDir, m_memoryDir).makeIfDue(today));
}

void DailyBackupRunner::settle(QDate day, DailyBackup::Outcome outcome)
{
    // Also after a failure: tried again at the next start or on the next day, not at
    // every change.
    m_settled = day;
    if (outcome != DailyBackup::Outcome::Failed)
        return;
    const DailyBackup backup(m_notesDir, m_memoryDir);
    qCWarning(lcNotes, "cannot make the daily backup in %s", qUtf8Printable(backup.backupsDir()));
    emit failed(backup.backupsDir());
}

} // namespace orvane
