/*
 * Checks that one program directory has one running copy, that a second start wakes the first, and
 * that termination signals reach the event loop. Each directory gets a lock file and a socket in
 * the runtime directory, which initTestCase redirects to a temporary place before any
 * SingleInstance exists. A copy calls tryBecomePrimary first and, if refused, activatePrimary,
 * which needs the first copy's event loop to be running. The tests therefore start the second copy
 * on its own thread and wait with the QTRY macros, which process events.
 */
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace orvane;

namespace {

// The second start blocks while it waits for the answer, so it runs on a thread of
// its own while this thread's event loop lets the first copy answer.
struct SecondStart
{
    // Both results stay -1 until the thread has an answer. primary is written before activated, so
    // once activated has changed primary can be read too.
    std::atomic<int> primary{-1};
    std::atomic<int> activated{-1};
    // Declared last so that both atomics are initialised before the thread starts writing to them.
    std::thread thread;

    explicit SecondStart(const QString &dir)
        : thread([this, dir] {
              // Created, used and destroyed on the new thread, so the object never crosses
              // threads.
              SingleInstance second(dir);
              const bool isPrimary = second.tryBecomePrimary();
              primary = isPrimary;
              activated = isPrimary ? 0 : second.activatePrimary();
          })
    {
    }
    // A std::thread destroyed while still joinable ends the whole program, so it is always joined
    // here.
    ~SecondStart() { thread.join(); }
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A private runtime place, so that a running copy on this desktop never interferes.
        QVERIFY(m_runtime.isValid());
        // Has to be set before the first SingleInstance is created, since the tests expect its
        // files in this directory.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // Access for the owner only, as the XDG rules demand of a runtime directory.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void secondCopyActivatesFirst()
    {
        QTemporaryDir program;
        SingleInstance first(program.path());
        QVERIFY(first.tryBecomePrimary());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);

        SecondStart second(program.path());
        // Waiting on activated covers the whole exchange, and the events processed meanwhile let
        // first answer.
        QTRY_VERIFY_WITH_TIMEOUT(second.activated != -1, 10000);
        QCOMPARE(second.primary.load(), 0);
        QCOMPARE(second.activated.load(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    }

    void sameDirectoryBySymlinkIsTheSameCopy()
    {
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkdir("real"));
        QVERIFY(QFile::link(base.path() + "/real", base.path() + "/link"));
        SingleInstance first(base.path() + "/real");
        QVERIFY(first.tryBecomePrimary());
        // Differs from the first path both by the link and by the trailing slash; neither may make
        // it count as another directory.
        SingleInstance viaLink(base.path() + "/link/");
        QVERIFY(!viaLink.tryBecomePrimary());
    }

    void differentDirectoriesDoNotCollide()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        SingleInstance other(b.path());
        QVERIFY(first.tryBecomePrimary());
        QVERIFY(other.tryBecomePrimary());
    }

    void firstCopyEndingFreesTheDirectory()
    {
        QTemporaryDir program;
        {
            // The inner block destroys the first copy before the next one tries, as the end of a
            // program would.
            SingleInstance first(program.path());
            QVERIFY(first.tryBecomePrimary());
        }
        SingleInstance later(program.path());
        QVERIFY(later.tryBecomePrimary());
    }

    void noRunningCopyMeansNoActivation()
    {
        QTemporaryDir program;
        SingleInstance lone(program.path());
        QVERIFY(!lone.activatePrimary());
    }

    void staleLockAndSocketOfDeadCopyAreTakenOver()
    {
        QTemporaryDir program;
        // The name the program uses for this directory is found by the files a copy leaves.
        const QStringList before = QDir(m_runtime.path()).entryList(QDir::Files | QDir::System);
        QString lockPath, socketPath;
        {
            SingleInstance probe(program.path());
            QVERIFY(probe.tryBecomePrimary());
            // QDir::System is needed because Qt lists sockets as system entries, not as files.
            // Names already in before belong to earlier tests.
            for (const QString &name : QDir(m_runtime.path()).entryList(QDir::Files | QDir::System)) {
                if (before.contains(name))
                    continue;
                if (name.endsWith(".lock"))
                    lockPath = m_runtime.path() + "/" + name;
                if (name.endsWith(".sock"))
                    socketPath = m_runtime.path() + "/" + name;
            }
        }
        QVERIFY(!lockPath.isEmpty());
        QVERIFY(!socketPath.isEmpty());

        // A copy that was killed leaves its lock naming a process that is gone, and its socket.
        QProcess dead;
        // The command ends at once, which gives a process id that was real but no longer runs.
        dead.start("true");
        QVERIFY(dead.waitForStarted());
        // Read before waitForFinished(), because QProcess reports 0 once the process has ended.
        const qint64 deadPid = dead.processId();
        QVERIFY(dead.waitForFinished());
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Three lines: the id of the ended process, a name and this machine's host name.
        lock.write(QByteArray::number(deadPid) + "\njotpad\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        // Its socket node stays behind, and nobody listens on it.
        const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(leftover >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath);
        // Strictly smaller, so that at least one zero byte of the cleared structure remains to end
        // the path.
        QVERIFY(name.size() < int(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // Binding creates the socket node in the file system, and closing the descriptor does not
        // remove it. As listen() is never called, a connection to it is refused.
        QCOMPARE(::bind(leftover, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(leftover);
        QVERIFY(QFileInfo(socketPath).exists());

        SingleInstance next(program.path());
        QVERIFY(next.tryBecomePrimary());
        // The new socket answers this user only.
        QCOMPARE(QFileInfo(socketPath).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        QSignalSpy spy(&next, &SingleInstance::activationRequested);
        SecondStart second(program.path());
        QTRY_VERIFY_WITH_TIMEOUT(second.activated != -1, 10000);
        QCOMPARE(second.activated.load(), 1);
        QTRY_COMPARE(spy.count(), 1);
    }

    void terminationSignalsArriveOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationSignalsArriveOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        // Must exist before raise(), as the default action of these signals would end the test
        // program. The underscore is there because signals is a Qt macro.
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        QCOMPARE(::raise(signalNumber), 0);
        // The notice arrives through the event loop, so the count is waited for rather than
        // checked right after raise().
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    }

private:
    // Lives as long as the test object, so all tests share one runtime directory.
    QTemporaryDir m_runtime;
};

// Uses QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
