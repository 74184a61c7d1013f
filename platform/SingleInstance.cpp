#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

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

} // namespace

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
    if (m_server)
        m_server->close(); // removes the socket file
    if (m_lock)
        m_lock->unlock();
    delete m_lock;
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_server)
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

    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString socketPath = m_key + QStringLiteral(".sock");
    if (m_lock->isLocked())
        QLocalServer::removeServer(socketPath); // a leftover of a copy that died
    if (!server->listen(socketPath)) {
        delete server;
        // Without the lock an existing socket means another copy; with it, run unguarded
        // rather than refuse to start.
        return m_lock->isLocked();
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 64)
                        socket->disconnectFromServer();
                    return;
                }
                const QByteArray line = socket->readLine(64);
                if (line == kActivate) {
                    socket->write(kAck);
                    socket->flush();
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::activatePrimary()
{
    const QString socketPath = m_key + QStringLiteral(".sock");
    // The first copy may hold the lock but not listen yet: try for a short while.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            if (!socket.waitForBytesWritten(1000))
                return false;
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(2000))
                reply += socket.readAll();
            return reply.startsWith(kAck);
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace orvane
