#pragma once

#include "platform/InstanceMessage.h"

#include <QObject>
#include <QString>

#include <memory>

class QLockFile;
class QSocketNotifier;

namespace orvane {

// A command a later start sent, held open until the running copy answers it. One
// left unanswered tells the caller nothing came back.
class InstanceCall
{
public:
    InstanceCall(int fd, InstanceRequest request) : m_fd(fd), m_request(std::move(request)) {}
    ~InstanceCall();
    InstanceCall(const InstanceCall &) = delete;
    InstanceCall &operator=(const InstanceCall &) = delete;

    const InstanceRequest &request() const { return m_request; }
    bool answered() const { return m_fd < 0; }
    void answer(const InstanceReply &reply);

private:
    int m_fd;
    InstanceRequest m_request;
};

// One running copy per user and program directory. The first copy listens on a
// local socket reachable by this user only; a second start asks it to come forward,
// or sends it a command and waits for the answer.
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

    enum class CallOutcome { NotRunning, NoAnswer, Answered };
    // Sends a command to the running copy and waits up to answerWaitMs for its answer.
    CallOutcome callPrimary(const InstanceRequest &request, int answerWaitMs, InstanceReply *reply);

signals:
    void activationRequested();
    // A later start sent a command; whoever carries it out answers the call.
    void requestReceived(std::shared_ptr<orvane::InstanceCall> call);

private:
    void acceptCaller();

    QString m_key;
    QLockFile *m_lock = nullptr;
    int m_listenFd = -1;                 // the socket later starts call, while primary
    QSocketNotifier *m_listening = nullptr;
};

} // namespace orvane
