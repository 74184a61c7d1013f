// Where the program keeps the notes: beside itself when the directory is its own, in
// the user's data directory when it runs as an installed package or from a directory
// the user may not write.
#include "platform/ProgramPlaces.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The notes directory as an unprivileged user would get it (root may write anywhere).
QString NotesDirAsNobody(const QString &programDir)
{
    // The pipe carries the child's answer back, since what a forked process computes stays in its
    // own memory.
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("<pipe>");
    // Giving up root cannot be undone within a process, so a child does it and the test run keeps
    // its rights.
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first: once the user id is no longer 0, setgid would be refused. A run
        // that is not root skips this and resolves as the user it already is.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const QByteArray dir = ResolveProgramPlaces(programDir, false).notesDir.toUtf8();
        // A path is short enough for the pipe to take in one write, so a smaller count is treated
        // as failure.
        if (::write(fds[1], dir.constData(), size_t(dir.size())) != dir.size())
            _exit(3);
        // _exit skips the exit handlers and static destructors inherited from the test process,
        // which must run once, in the parent.
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[512];
    ssize_t n;
    // End of file comes when no process holds the write end any more, which is why the parent
    // closes its own copy before reading.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, int(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit codes 2 and 3 from the child, or death by a signal, become a text that can match no
    // expected path.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child failed>");
    return QString::fromUtf8(out);
}

} // namespace

class TestProgramPlaces : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so a value that
    // userDirectory leaves in XDG_DATA_HOME does not reach the next one.
    void init()
    {
        QVERIFY(m_top.isValid());
        m_data = m_top.path() + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", m_data.toUtf8());
    }

    // layout: what lies in the tree; the program runs from <top>/<programSub>.
    void places_data()
    {
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("programSub");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("dataSub");

        QTest::newRow("distribution set") << QStringList{"set"} << QStringList{"set/JOTPAD.HLP", "set/jotpad"}
                                          << "set" << true << "set";
        QTest::newRow("program alone") << QStringList{"copy"} << QStringList{"copy/jotpad"} << "copy" << true << "copy";
        // The help file in ../share/orvane-notes marks an installed package: even with a writable
        // bin directory the notes go to the user's directory.
        QTest::newRow("package, writable bin") << QStringList{"usr/bin", "usr/share/orvane-notes"}
                                               << QStringList{"usr/bin/jotpad", "usr/share/orvane-notes/JOTPAD.HLP"}
                                               << "usr/bin" << false << "usr/share/orvane-notes";
        // The share directory exists here but is empty, while the help file lies beside the
        // program in another letter case; that keeps the notes beside it.
        QTest::newRow("classic set in a bin directory") << QStringList{"opt/bin", "opt/share/orvane-notes"}
                                                        << QStringList{"opt/bin/JotPad.hlp"}
                                                        << "opt/bin" << true << "opt/bin";
        QTest::newRow("bin without the package's data") << QStringList{"local/bin"} << QStringList{}
                                                        << "local/bin" << true << "local/bin";
    }

    void places()
    {
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, files);
        QFETCH(QString, programSub);
        QFETCH(bool, beside);
        QFETCH(QString, dataSub);
        const QString top = m_top.path() + QLatin1Char('/');
        for (const QString &d : dirs)
            QVERIFY(QDir().mkpath(top + d));
        for (const QString &f : files)
            QVERIFY(WriteFile(top + f, {}));

        const ProgramPlaces places = ResolveProgramPlaces(top + programSub, false);
        QCOMPARE(places.programDir, top + programSub + QLatin1Char('/'));
        QCOMPARE(places.beside, beside);
        QCOMPARE(places.dataDir, QDir::cleanPath(top + dataSub) + QLatin1Char('/'));
        // The user's directory is expected as a path only; nothing in this test creates it.
        QCOMPARE(places.notesDir, beside ? places.programDir : m_data + QStringLiteral("/orvane-notes/"));
    }

    void unwritableDirectory()
    {
        const QString prog = m_top.path() + QStringLiteral("/readonly/");
        QVERIFY(QDir().mkpath(prog));
        QVERIFY(QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther));
        // QTemporaryDir makes its directory for the owner alone. Others need the execute bit to
        // pass through it, or the child could not reach the read-only directory at all.
        QVERIFY(QFile::setPermissions(m_top.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ExeOther));
        QCOMPARE(NotesDirAsNobody(prog), m_data + QStringLiteral("/orvane-notes/"));
        // A read-only medium keeps its notes where they are and writes nothing.
        const ProgramPlaces cd = ResolveProgramPlaces(prog, true);
        if (getuid() != 0)
            QVERIFY(cd.beside);
        QCOMPARE(ResolveProgramPlaces(prog, true).notesDir, prog);
    }

    void userDirectory_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/srv/u/data") << "/srv/u/data/orvane-notes/";
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/share/orvane-notes/";
        // The XDG rules ask for absolute paths, so a relative value counts as unset.
        QTest::newRow("relative is ignored") << QByteArray("rel/data") << QDir::homePath() + "/.local/share/orvane-notes/";
    }

    void userDirectory()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        // The "unset" row holds an empty array, which stands for removing the variable, not for
        // setting it to an empty value.
        if (xdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        QCOMPARE(UserNotesDirectory(), expected);
    }

    void madePrivate()
    {
        const QString dir = m_top.path() + QStringLiteral("/deep/er/orvane-notes/");
        QVERIFY(MakeNotesDirectory(dir));
        QVERIFY(QFileInfo(dir).isDir());
        // Qt keeps permissions in hex digits, with the group in 0x0070 and others in 0x0007; the
        // mask shows that neither has any access.
        QCOMPARE(QFile::permissions(dir) & 0x0077, QFileDevice::Permissions());
        // A directory that already exists counts as success, so a caller may ask again.
        QVERIFY(MakeNotesDirectory(dir));
        QVERIFY(WriteFile(m_top.path() + QStringLiteral("/file"), {}));
        // A plain file in the middle of the path cannot become a directory, so this has to fail.
        QVERIFY(!MakeNotesDirectory(m_top.path() + QStringLiteral("/file/sub/")));
    }

private:
    // One directory serves the whole run and keeps the trees of earlier rows, so each row of
    // places_data uses a top-level name of its own.
    QTemporaryDir m_top;
    QString m_data;
};

// No window is needed, so a QCoreApplication is enough. The class is declared in this source file,
// hence the moc output included below.
QTEST_GUILESS_MAIN(TestProgramPlaces)
#include "test_programplaces.moc"
