/*
 * Copies the distribution to a FAT image through the real drive layer and then reads the image
 * with tools that know nothing of the program. initTestCase() builds, formats and mounts the
 * image, and skips the whole class where a tool or FUSE is missing. The one test copies, checks
 * names and times through the mount, unmounts, and only then inspects the image file. The mount
 * state is shared, so that cleanup unmounts whatever a failed test left mounted.
 */
#include "InstallFixture.h"
#include "tests/support/Files.h"

#include "install/FileUtils.h"
#include "install/FloppyCopy.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

// The copy onto a real FAT file system, mounted through FUSE below a removable
// root, found through the real mount table and read back with mtools.
class TestFloppyFat : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_image, m_mount;
    // True from a successful mount until a successful unmount. If fusermount fails it stays true,
    // which the test notices and cleanupTestCase() uses to try again.
    bool m_mounted = false;

    // Gives the program's exit code, or -1 if it could not start, crashed or ran longer than 30
    // seconds. Callers compare with 0, so these cases all count as failure. Output is stored only
    // when the program finished in time.
    static int run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Turns off mtools' sanity checks of the disk geometry, which an image of an unusual size
        // may not pass.
        env.insert("MTOOLS_SKIP_CHECK", "1");
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    void unmount()
    {
        if (m_mounted && run("fusermount", {"-u", m_mount}) == 0)
            m_mounted = false;
    }

private slots:
    void initTestCase()
    {
        for (const char *tool : {"mkfs.fat", "fusefat", "fusermount", "mdir", "mtype"}) {
            // The sbin directories are searched as well, since the PATH of an ordinary user often
            // leaves them out.
            if (QStandardPaths::findExecutable(tool).isEmpty()
                && QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed").arg(tool)));
        }
        if (!QFile::exists("/dev/fuse"))
            QSKIP("FUSE is unavailable");
        m_image = m_tmp.path() + "/disk.img";
        m_mount = m_tmp.path() + "/media/ORVANEDISK";
        QVERIFY(QDir().mkpath(m_mount));
        QFile img(m_image);
        QVERIFY(img.open(QIODevice::WriteOnly));
        // fusefat reports no size for floppy-sized images, so the disk is a little larger.
        QVERIFY(img.resize(4 * 1024 * 1024));
        img.close();
        QString mkfs = QStandardPaths::findExecutable("mkfs.fat");
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/sbin", "/usr/sbin"});
        // mkfs.fat formats the existing file, so the image had to get its size and be closed
        // first. The found path is used because the bare name may not be on the PATH.
        QCOMPARE(run(mkfs, {"-n", "ORVANEDISK", m_image}), 0);
        if (run("fusefat", {"-o", "rw+", m_image, m_mount}) != 0)
            QSKIP("fusefat cannot mount here");
        m_mounted = true;
    }
    void cleanupTestCase() { unmount(); }

    void copyLandsOnTheDisk()
    {
        const QString source = m_tmp.path() + "/program";
        MakeDistribution(source);
        // An old stamp, in whole minutes: FAT keeps two-second steps, mdir shows minutes.
        const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5));
        // The stamps are set after the files are written, as writing would renew them. A copy that
        // took the current time would then be years off.
        for (const QString &name : QDir(source).entryList(QDir::Files)) {
            QFile f(source + "/" + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        SystemDriveLayer drives({m_tmp.path() + "/media"});
        // Makes sure that drive 0 is the mounted image before anything is written to it.
        QCOMPARE(drives.removableDrive(0), std::optional<QString>(m_mount));
        ScriptedPrompter prompter;
        FloppyCopy copy(prompter, drives, source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
        QCOMPARE(prompter.messages.size(), 2);
        // The copies carry the source's time, also the notes made from the samples.
        const QStringList onDisk = QDir(m_mount + "/JOTPAD").entryList(QDir::Files);
        // The eight are four samples and four notes. This count catches surplus files, which the
        // name check further down does not look for.
        QCOMPARE(onDisk.size(), int(DistributionFileList().size()) + 8);
        for (const QString &name : onDisk)
            QVERIFY2(QFileInfo(m_mount + "/JOTPAD/" + name).lastModified() == stamp,
                     qPrintable(name + " copied with the time "
                                + QFileInfo(m_mount + "/JOTPAD/" + name).lastModified().toString(Qt::ISODate)));
        // Unmounting comes first so that all data has reached the image; mdir and mtype read the
        // file directly, past the mount.
        unmount();
        QVERIFY(!m_mounted);

        QByteArray listing;
        QCOMPARE(run("mdir", {"-i", m_image, "-b", "::/JOTPAD"}, &listing), 0);
        QStringList names;
        for (const QByteArray &line : listing.split('\n')) {
            if (!line.trimmed().isEmpty())
                names << QString::fromUtf8(line.trimmed()).section('/', -1).toUpper();
        }
        QStringList expected;
        for (const QString &name : DistributionFileList())
            expected << name.toUpper();
        for (int n = 1; n <= 4; ++n)
            expected << SampleNoteFileName(n) << QString("%1.JTN").arg(n);
        for (const QString &name : expected)
            QVERIFY2(names.contains(name), qPrintable(name + " missing from " + names.join(' ')));
        QByteArray ini;
        // Reads the content back without the mount, so the bytes are known to be in the image
        // itself.
        QCOMPARE(run("mtype", {"-i", m_image, "::/JOTPAD/JOTPAD.INI"}, &ini), 0);
        QCOMPARE(ini, ReadFile(source + "/JOTPAD.INI"));

    }
};

QTEST_GUILESS_MAIN(TestFloppyFat)
#include "test_floppyfat.moc"
