/*
 * Runs the built setup executable as a child process and checks how it starts jotpad and what it
 * leaves on disk. A small shell script plays jotpad and writes its argument count, arguments and
 * working directory to the file named by RECORD, so the test can see how it was called. The second
 * test leaves jotpad out and still expects exit code 0 and no output.
 */
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane::testing;

// The launcher, run from a distribution directory of its own.
class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startsInstallerBesideIt_data()
    {
        QTest::addColumn<QStringList>("libraries");
        // Where file names are case-sensitive the last two are separate files, and both have to
        // go.
        QTest::newRow("stale libraries, any case") << QStringList{"ctl3dv2.dll", "CTL3D.DLL", "Ctl3D.Dll"};
        QTest::newRow("none") << QStringList{};
    }
    void startsInstallerBesideIt()
    {
        QFETCH(QStringList, libraries);
        QTemporaryDir tmp;
        // A blank and a quote in the directory: no shell ever sees it.
        const QString dir = tmp.path() + "/dist 'x'";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::copy(SETUP_EXECUTABLE, dir + "/setup"));
        QFile::setPermissions(dir + "/setup", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString record = tmp.path() + "/record";
        // Shell built-ins only: PATH leads nowhere.
        QVERIFY(WriteFile(dir + "/jotpad", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" \"$PWD\" > \"$RECORD\"\n"));
        QFile::setPermissions(dir + "/jotpad", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &lib : libraries)
            QVERIFY(WriteFile(dir + "/" + lib, "library"));
        QVERIFY(WriteFile(dir + "/3D.BIN", "kept"));

        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RECORD", record);
        env.insert("PATH", tmp.path() + "/nowhere");   // no PATH search
        setup.setProcessEnvironment(env);
        setup.setWorkingDirectory(tmp.path());
        setup.start(dir + "/setup", {});
        QVERIFY(setup.waitForFinished(10000));
        QCOMPARE(setup.exitStatus(), QProcess::NormalExit);
        QCOMPARE(setup.exitCode(), 0);
        QCOMPARE(setup.readAllStandardOutput(), QByteArray());
        QCOMPARE(setup.readAllStandardError(), QByteArray());

        // printf repeats its one-field format for each value: the count 1, the argument SETUP,
        // then the directory setup was started in, which is not the one that holds it.
        const QString expected = "1|SETUP|" + tmp.path() + "|";
        // Polled, because the test does not assume that jotpad has finished writing when setup
        // exits.
        QTRY_COMPARE_WITH_TIMEOUT(ReadText(record), expected, 10000);
        // The listing shows both halves of the rule: the libraries are gone in whatever spelling,
        // and 3D.BIN is left alone.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList({"3D.BIN", "jotpad", "setup"}));
    }

    void endsWithZeroWithoutTheProgram()
    {
        QTemporaryDir tmp;
        QVERIFY(QFile::copy(SETUP_EXECUTABLE, tmp.path() + "/setup"));
        QFile::setPermissions(tmp.path() + "/setup", QFile::ReadOwner | QFile::ExeOwner);
        QProcess setup;
        setup.start(tmp.path() + "/setup", {});
        QVERIFY(setup.waitForFinished(10000));
        QCOMPARE(setup.exitCode(), 0);
        QCOMPARE(setup.readAll(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"
