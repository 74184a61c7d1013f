#pragma once

#include "notes/DailyBackup.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <thread>

namespace orvane {

// When the day's backup is taken: soon after start-up, on a thread of its own that
// ends with it, so that neither the start nor the quit waits for the copies; and in
// any case before the first note file of a day is replaced or removed.
class DailyBackupRunner : public QObject
{
    Q_OBJECT
public:
    DailyBackupRunner(QString notesDir, QString memoryDir, std::function<QDate()> today,
                      QObject *parent = nullptr);
    ~DailyBackupRunner() override;

    // Takes the day's backup in the background, when today has none yet.
    void startInBackground();
    // Called before a note file or the settings file is replaced or removed: a backup
    // under way is waited for, and one due (the first change of a new day) is made now.
    void ensureMade();
    // Waits for a backup under way in the background, if any.
    void finishBackground() { collect(); }

signals:
    // A backup could not be made; told on the thread that owns the runner.
    void failed(const QString &backupsDir);

private:
    void collect();
    void settle(QDate day, DailyBackup::Outcome outcome);

    QString m_notesDir;
    QString m_memoryDir;
    std::function<QDate()> m_today;
    // The last day whose backup was looked after: made, not needed, or failed.
    QDate m_settled;
    std::thread m_worker;
    QDate m_workerDay;
    DailyBackup::Outcome m_workerOutcome = DailyBackup::Outcome::NotDue;
};

} // namespace orvane
