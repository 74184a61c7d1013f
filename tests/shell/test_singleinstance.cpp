/*
 * Runs primary copies and later starts against each other over real lock files and sockets, all
 * within one test process. The primary lives on the test thread, whose event loop has to turn for
 * it to answer; SecondStart and CommandCall block on threads of their own and report through
 * atomics that begin at -1. RawCall sends bytes of the test's choice without the normal client.
 * initTestCase points XDG_RUNTIME_DIR at a temporary directory before the first SingleInstance is
 * made, and tests that need the lock or socket look there. The last tests raise termination
 * signals and expect them as Qt signals.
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
    // -1 means no result yet, then 0 or 1. The atomics stand before the thread because members are
    // built in order and the thread may write to them as soon as it starts.
    std::atomic<int> primary{-1};
    std::atomic<int> activated{-1};
    std::thread thread;

    explicit SecondStart(const QString &dir)
        : thread([this, dir] {
              SingleInstance second(dir);
              const bool isPrimary = second.tryBecomePrimary();
              primary = isPrimary;
              // Set last, so a test that has waited for activated can also read primary. With a
              // primary running the results are 0 and then 1; a start that became primary itself
              // has no one to activate and reports 0.
              activated = isPrimary ? 0 : second.activatePrimary();
          })
    {
    }
    // join() does not run the event loop, so a test waits for the result first; otherwise the
    // primary on the test thread could not answer the call being joined.
    ~SecondStart() { thread.join(); }
};

// A later start with a command, on a thread of its own as SecondStart.
struct CommandCall
{
    std::atomic<int> outcome{-1};
    InstanceReply reply;
    std::thread thread;

    CommandCall(const QString &dir, InstanceRequest request, int answerWaitMs = 10000)
        : thread([this, dir, request, answerWaitMs] {
              SingleInstance caller(dir);
              InstanceReply answer;
              const SingleInstance::CallOutcome o = caller.callPrimary(request, answerWaitMs, &answer);
              // The reply is stored before the atomic outcome, so once a test sees outcome differ
              // from -1 the whole reply is ready to read.
              reply = answer;
              outcome = int(o);
          })
    {
    }
    ~CommandCall() { thread.join(); }
};

// Writes bytes to the socket of a copy as any process of this user could, and reads
// what comes back until the copy closes the connection.
QByteArray RawCall(const QString &socketPath, const QByteArray &bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return "no connection";
    }
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    // The sending side is shut by now, so the copy can see the end of the bytes while its answer
    // can still be read. recv() gives 0 once the copy closes the connection, which ends the loop,
    // as an error does.
    QByteArray answer;
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, int(n));
    ::close(fd);
    return answer;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A private runtime place, so that a running copy on this desktop never interferes.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void secondCopyActivatesFirst()
    {
        QTemporaryDir program;
        SingleInstance first(program.path());
        QVERIFY(first.tryBecomePrimary());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);

        SecondStart second(program.path());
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
            // Looked up while probe is alive, since its files may be gone after the block. Sockets
            // are listed only with QDir::System, and names already in before do not come from
            // probe.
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
        dead.start("true");
        QVERIFY(dead.waitForStarted());
        // The pid must be read between start and end, as QProcess reports 0 once the process has
        // finished. Waiting for the end then makes it the number of a process that is gone.
        const qint64 deadPid = dead.processId();
        QVERIFY(dead.waitForFinished());
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Three lines: pid, a name and the host, for example 4711, jotpad and this machine's name.
        // The host is the real one because a pid can be judged only on its own machine.
        lock.write(QByteArray::number(deadPid) + "\njotpad\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        // Its socket node stays behind, and nobody listens on it.
        const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(leftover >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath);
        QVERIFY(name.size() < int(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind() creates the node and fails if one exists, so the 0 also shows that probe removed
        // its own socket. Closing the descriptor does not remove the node.
        QCOMPARE(::bind(leftover, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(leftover);
        QVERIFY(QFileInfo(socketPath).exists());

        SingleInstance next(program.path());
        // Success needs both leftovers dealt with: the lock of an ended process and the node in
        // the way of a new socket. The mask 0x0077 in the next check covers the group and other
        // permissions, none of which may be set.
        QVERIFY(next.tryBecomePrimary());
        // The new socket answers this user only.
        QCOMPARE(QFileInfo(socketPath).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        QSignalSpy spy(&next, &SingleInstance::activationRequested);
        SecondStart second(program.path());
        QTRY_VERIFY_WITH_TIMEOUT(second.activated != -1, 10000);
        QCOMPARE(second.activated.load(), 1);
        QTRY_COMPARE(spy.count(), 1);
    }

    void aCommandIsAnsweredToItsCaller()
    {
        QTemporaryDir program;
        SingleInstance first(program.path());
        QVERIFY(first.tryBecomePrimary());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QList<InstanceRequest> received;
        connect(&first, &SingleInstance::requestReceived, this, [&received](std::shared_ptr<InstanceCall> call) {
            received.append(call->request());
            call->answer({3, QStringLiteral("1\tBuy milk\n"), QStringLiteral("näh\n")});
        });

        CommandCall second(program.path(), {QStringLiteral("new"), QStringLiteral("Buy milk")});
        QTRY_VERIFY_WITH_TIMEOUT(second.outcome != -1, 10000);
        QCOMPARE(SingleInstance::CallOutcome(second.outcome.load()), SingleInstance::CallOutcome::Answered);
        QCOMPARE(second.reply.exitStatus, 3);
        QCOMPARE(second.reply.output, QStringLiteral("1\tBuy milk\n"));
        QCOMPARE(second.reply.error, QStringLiteral("näh\n"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().command, QStringLiteral("new"));
        QCOMPARE(received.first().text, QStringLiteral("Buy milk"));
        QCOMPARE(activations.count(), 0);
    }

    // A call held for later (start-up not finished) is answered then; one dropped unanswered
    // tells the caller so, rather than leaving it waiting.
    void aCallIsAnsweredLaterOrToldItWasNot()
    {
        QTemporaryDir program;
        SingleInstance first(program.path());
        QVERIFY(first.tryBecomePrimary());
        std::shared_ptr<InstanceCall> held;
        connect(&first, &SingleInstance::requestReceived, this,
                [&held](std::shared_ptr<InstanceCall> call) { held = std::move(call); });

        {
            CommandCall later(program.path(), {QStringLiteral("list"), QString()});
            QTRY_VERIFY_WITH_TIMEOUT(held, 10000);
            // The event loop runs for these 200 ms, so the caller would get an answer if one were
            // sent. The outcome still being -1 shows that it goes on waiting while the call is
            // held.
            QTest::qWait(200);
            QCOMPARE(later.outcome.load(), -1);
            held->answer({0, QStringLiteral("done"), QString()});
            QVERIFY(held->answered());
            QTRY_VERIFY_WITH_TIMEOUT(later.outcome != -1, 10000);
            QCOMPARE(SingleInstance::CallOutcome(later.outcome.load()), SingleInstance::CallOutcome::Answered);
            QCOMPARE(later.reply.output, QStringLiteral("done"));
        }
        // Cleared so that the next wait for held sees the new call and not the old one.
        held.reset();
        {
            CommandCall dropped(program.path(), {QStringLiteral("list"), QString()});
            QTRY_VERIFY_WITH_TIMEOUT(held, 10000);
            // Drops the test's reference without an answer; the end of the InstanceCall is what
            // brings the caller NoAnswer.
            held.reset();
            QTRY_VERIFY_WITH_TIMEOUT(dropped.outcome != -1, 10000);
            QCOMPARE(SingleInstance::CallOutcome(dropped.outcome.load()), SingleInstance::CallOutcome::NoAnswer);
        }
    }

    void noRunningCopyIsToldApartFromOneThatDoesNotAnswer()
    {
        QTemporaryDir program;
        SingleInstance lone(program.path());
        InstanceReply reply;
        QCOMPARE(lone.callPrimary({QStringLiteral("list"), QString()}, 1000, &reply),
                 SingleInstance::CallOutcome::NotRunning);
    }

    // What breaks the framing gets no answer and reaches no one; the copy goes on answering.
    void badCallsAreClosedUnheard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Bad frames are made from this valid one: a byte short, four bytes longer, or with "new"
        // turned into "n/w", which keeps the length so that only the word is wrong.
        const QByteArray good = *EncodeRequest({QStringLiteral("new"), QStringLiteral("x")});
        QTest::newRow("garbage") << QByteArray("hello there\n");
        QTest::newRow("activate with more") << QByteArray("activate\nactivate\n");
        QTest::newRow("a frame cut short") << good.left(good.size() - 1);
        QTest::newRow("a frame and more") << good + "more";
        QByteArray huge = good.left(4);
        huge += QByteArray("\x7f\xff\xff\xff", 4);
        QTest::newRow("a frame that announces too much") << huge;
        QByteArray badWord = good;
        badWord.replace("new", "n/w");
        QTest::newRow("a command that is no word") << badWord;
    }

    void badCallsAreClosedUnheard()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir program;
        SingleInstance first(program.path());
        QVERIFY(first.tryBecomePrimary());
        QSignalSpy requests(&first, &SingleInstance::requestReceived);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        const QString socketPath = socketOf(program.path());
        QVERIFY(!socketPath.isEmpty());

        // "unread" marks that nothing has come back yet. The expected answer is empty, so neither
        // this mark nor RawCall's "no connection" can pass for it.
        QByteArray answer = "unread";
        std::thread raw([&] { answer = RawCall(socketPath, bytes); });
        QTRY_VERIFY_WITH_TIMEOUT(answer != "unread", 10000);
        raw.join();
        QCOMPARE(answer, QByteArray());
        QCOMPARE(requests.count(), 0);
        QCOMPARE(activations.count(), 0);

        SecondStart second(program.path());
        QTRY_VERIFY_WITH_TIMEOUT(second.activated != -1, 10000);
        QCOMPARE(second.activated.load(), 1);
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
        // Has to exist before the signal is raised; under the default action any of the three
        // would end the test process. raise() only delivers the signal, and the Qt signal arrives
        // once QTRY_COMPARE runs the event loop.
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        QCOMPARE(::raise(signalNumber), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
    }

private:
    // The socket a primary copy for dir listens on, found as the one file it adds.
    QString socketOf(const QString &dir)
    {
        const QString key = QFileInfo(dir).canonicalFilePath();
        // Rebuilds the name from the directory: SHA-256 of the canonical path, its 64 hex digits
        // cut to 20, placed after the user id. It must stay in step with the name SingleInstance
        // uses, or the file is not found and the empty result fails the caller's check.
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
        const QString path = m_runtime.path() + QStringLiteral("/orvane-notes-%1-%2.sock").arg(::getuid()).arg(QString::fromLatin1(hash));
        return QFileInfo::exists(path) ? path : QString();
    }

    QTemporaryDir m_runtime;
};

// Only a QCoreApplication is made: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
