#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane {

namespace {

const QByteArray kActivate = "activate\n";
const QByteArray kAck = "ok\n";

// Per-user place for the lock and the socket; /tmp only as a last resort,
// with the user id in the name so that users never meet.
QString RuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!dir.isEmpty() && QDir().mkpath(dir))
        return dir;
    return QDir::tempPath();
}

// A plain local socket rather than the toolkit's network module: that module and the
// libraries it draws in would be loaded only for this one line of talk.
bool SocketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.size() >= int(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

bool WriteAllTo(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Reads up to a line break (at most limit bytes) before the deadline.
QByteArray ReadLineFrom(int fd, int limit, const QDeadlineTimer &deadline)
{
    QByteArray line;
    char buffer[64];
    while (!line.contains('\n') && line.size() <= limit) {
        if (!WaitFor(fd, POLLIN, deadline))
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            line.append(buffer, int(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return line;
}

// What a caller sends: the old line that asks the copy forward, or a command frame.
// Empty when it is neither, or not whole before the deadline.
QByteArray ReadCallerMessage(int fd, const QDeadlineTimer &deadline)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        if (!bytes.isEmpty() && kActivate.startsWith(bytes.left(kActivate.size()))) {
            if (bytes == kActivate)
                return bytes;
            if (bytes.size() >= kActivate.size())
                return {};
        } else if (!bytes.isEmpty()) {
            switch (CheckFrame(bytes, InstanceRequestKind)) {
            case FrameProgress::Complete:
                return bytes;
            case FrameProgress::Refused:
                return {};
            case FrameProgress::Incomplete:
                break;
            }
        }
        if (!WaitFor(fd, POLLIN, deadline))
            return {};
        // Never past the frame: a caller that sends more than it announced is refused.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            bytes.append(buffer, int(n));
        else if (n == 0 || errno != EINTR)
            return {};
        if (bytes.size() > InstanceHeaderSize + InstanceBodyLimit)
            return {};
    }
}

QByteArray ReadReply(int fd, const QDeadlineTimer &deadline)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        if (!bytes.isEmpty() && CheckFrame(bytes, InstanceReplyKind) != FrameProgress::Incomplete)
            return bytes;
        if (!WaitFor(fd, POLLIN, deadline))
            return {};
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            bytes.append(buffer, int(n));
        else if (n == 0 || errno != EINTR)
            return bytes;
    }
}

} // namespace

InstanceCall::~InstanceCall()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void InstanceCall::answer(const InstanceReply &reply)
{
    if (m_fd < 0)
        return;
    const std::optional<QByteArray> frame = EncodeReply(reply);
    if (frame)
        WriteAllTo(m_fd, *frame, QDeadlineTimer(2000));
    ::close(m_fd);
    m_fd = -1;
}

SingleInstance::SingleInstance(const QString &programDir, QObject *parent)
    : QObject(parent)
{
    QString canonical = QFileInfo(programDir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    m_key = RuntimeDir() + QStringLiteral("/orvane-notes-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (m_listenFd >= 0) {
        delete m_listening;
        m_listening = nullptr;
        ::close(m_listenFd);
        m_listenFd = -1;
        QFile::remove(m_key + QStringLiteral(".sock"));
    }
    if (m_lock)
        m_lock->unlock();
    delete m_lock;
    m_lock = nullptr;
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_listenFd >= 0)
        return true;
    if (!m_lock) {
        m_lock = new QLockFile(m_key + QStringLiteral(".lock"));
        m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    }
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // The lock cannot be made at all (no writable place): the socket alone decides.
    }

    const QString socketPath = m_key + QStringLiteral(".sock");
    sockaddr_un address;
    const int fd = NewSocket();
    if (fd < 0 || !SocketAddress(socketPath, &address)) {
        if (fd >= 0)
            ::close(fd);
        return m_lock->isLocked();
    }
    if (m_lock->isLocked())
        QFile::remove(socketPath); // a leftover of a copy that died
    // Reachable by this user only, from the moment it exists.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        // Without the lock an existing socket means another copy; with it, run unguarded
        // rather than refuse to start.
        return m_lock->isLocked();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_listenFd = fd;
    m_listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::acceptCaller);
    return true;
}

void SingleInstance::acceptCaller()
{
    for (;;) {
        const int caller = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0)
            return;
        // A caller says what it wants at once; one that says nothing is not waited for long.
        const QByteArray message = ReadCallerMessage(caller, QDeadlineTimer(2000));
        if (message == kActivate) {
            WriteAllTo(caller, kAck, QDeadlineTimer(500));
            ::close(caller);
            emit activationRequested();
        } else if (std::optional<InstanceRequest> request = DecodeRequest(message)) {
            emit requestReceived(std::make_shared<InstanceCall>(caller, std::move(*request)));
        } else {
            ::close(caller);
        }
    }
}

bool SingleInstance::activatePrimary()
{
    const QString socketPath = m_key + QStringLiteral(".sock");
    sockaddr_un address;
    if (!SocketAddress(socketPath, &address))
        return false;
    // The first copy may hold the lock but not listen yet: try for a short while.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = NewSocket();
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            bool answered = WriteAllTo(fd, kActivate, QDeadlineTimer(1000));
            answered = answered && ReadLineFrom(fd, 64, QDeadlineTimer(2000)).startsWith(kAck);
            ::close(fd);
            return answered;
        }
        ::close(fd);
        QThread::msleep(100);
    }
    return false;
}

SingleInstance::CallOutcome SingleInstance::callPrimary(const InstanceRequest &request, int answerWaitMs,
                                                        InstanceReply *reply)
{
    const std::optional<QByteArray> frame = EncodeRequest(request);
    sockaddr_un address;
    if (!frame || !SocketAddress(m_key + QStringLiteral(".sock"), &address))
        return CallOutcome::NotRunning;
    const int fd = NewSocket();
    if (fd < 0)
        return CallOutcome::NotRunning;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return CallOutcome::NotRunning;
    }
    std::optional<InstanceReply> answer;
    if (WriteAllTo(fd, *frame, QDeadlineTimer(2000)))
        answer = DecodeReply(ReadReply(fd, QDeadlineTimer(answerWaitMs)));
    ::close(fd);
    if (!answer)
        return CallOutcome::NoAnswer;
    *reply = *answer;
    return CallOutcome::Answered;
}

} // namespace orvane
