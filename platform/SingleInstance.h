#pragma once

#include <QObject>
#include <QString>

class QLockFile;
class QSocketNotifier;

namespace orvane {

// One running copy per user and program directory. The first copy listens on a
// local socket reachable by this user only; a second start asks it to come forward.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &programDir, QObject *parent = nullptr);
    ~SingleInstance() override;
    // Stops answering and lets the next copy start; done by the destructor too.
    void release();

    // True when no other copy runs; this copy then answers later starts.
    bool tryBecomePrimary();
    // Asks the running copy to restore or raise itself. False when none answered.
    bool activatePrimary();

signals:
    void activationRequested();

private:
    void acceptCaller();

    QString m_key;
    QLockFile *m_lock = nullptr;
    int m_listenFd = -1;                 // the socket later starts call, while primary
    QSocketNotifier *m_listening = nullptr;
};

} // namespace orvane
