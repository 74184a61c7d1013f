/*
 * Tries the drive layer and the file copy on real mounts: a FAT floppy image, an ISO image and a
 * small tmpfs. Each test builds a media folder in a temporary directory, mounts a volume below it
 * and gives that folder to a SystemDriveLayer as its root. External tools do the mounting, so a
 * machine without them skips the tests. Destructors undo the mounts, because a failed check leaves
 * the function at once.
 */
#include "install/FileUtils.h"
#include "platform/DriveLayer.h"
#include "tests/support/Files.h"

#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// True means the program started, ended by itself within 20 seconds and returned 0. Otherwise
// error, if given, receives the program's name and its standard error output.
bool Run(const QString &program, const QStringList &args, QString *error = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    // A program that overran its time is killed and waited for here, before p goes out of scope.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    return ok;
}

bool IsMounted(const QString &mountPoint)
{
    for (const MountEntry &m : SystemDriveLayer().mounts())
        if (m.mountPoint == mountPoint)
            return true;
    return false;
}

// Polls the mount table every 20 ms for up to five seconds, for a mount to appear or, with mounted
// false, to vanish. The end of a mount tool alone does not show that the table has changed.
bool WaitMounted(const QString &mountPoint, bool mounted)
{
    QDeadlineTimer deadline(5000);
    while (IsMounted(mountPoint) != mounted) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Unmounts whatever the test mounted, also when a check fails half way.
struct Mounts
{
    QStringList points;
    ~Mounts()
    {
        for (const QString &p : points) {
            Run("fusermount", {"-u", p});
            WaitMounted(p, false);
        }
    }
};

} // namespace

class TestMediaE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void floppyImageIsDriveA();
    void isoImageIsCDROM();
    void floppySizedVolumeFreeSpace();
};

void TestMediaE2E::initTestCase()
{
    // A skip in initTestCase skips the test functions of the class as well.
    if (!QFileInfo::exists("/dev/fuse"))
        QSKIP("no /dev/fuse: FUSE mounts cannot work here");
    for (const char *tool : {"mkfs.fat", "fusefat", "genisoimage", "fuseiso", "fusermount"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
}

void TestMediaE2E::floppyImageIsDriveA()
{
    QTemporaryDir tmp;
    // The mount table holds resolved paths, so a temporary directory reached through a symbolic
    // link would never match its mount point.
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString root = base + "/media";
    // The blank is deliberate work for the lookup: Linux mount tables write it as \040, and the
    // path must come back with a real one.
    const QString floppy = root + "/FLOPPY DISK";
    QVERIFY(QDir().mkpath(floppy));
    const QString image = base + "/floppy.img";
    QString error;
    QVERIFY2(Run("mkfs.fat", {"-C", image, "1440"}, &error), qPrintable(error));

    Mounts mounts;
    QVERIFY2(Run("fusefat", {"-o", "rw+", image, floppy}, &error), qPrintable(error));
    mounts.points << floppy;
    QVERIFY(WaitMounted(floppy, true));

    const SystemDriveLayer drives({root});
    QCOMPARE(drives.removableDrive(0).value_or(QString()), floppy);
    // One floppy is mounted, so the second drive has to be empty.
    QVERIFY(!drives.removableDrive(1));
    QVERIFY(!drives.isCDROM(floppy + "/JOTPAD"));
    // The floppy is still mounted, but it does not lie below this root and so must not be found.
    QVERIFY(!SystemDriveLayer({base + "/elsewhere"}).removableDrive(0));

    const QString source = base + "/VENDINFO.DIZ";
    const QByteArray data = PatternBytes(20000);
    QVERIFY(WriteFile(source, data));
    QVERIFY(QDir(floppy).mkdir("JOTPAD"));
    QVERIFY(CopyFileTo(source, floppy + "/JOTPAD"));
    QFile copy(floppy + "/JOTPAD/VENDINFO.DIZ");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), data);
}

void TestMediaE2E::isoImageIsCDROM()
{
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString root = base + "/media";
    const QString cd = root + "/CD";
    QVERIFY(QDir().mkpath(cd));
    QVERIFY(QDir().mkpath(base + "/disc/JOTPAD"));
    QVERIFY(WriteFile(base + "/disc/JOTPAD/READ_ME.1ST", "read me\n"));
    const QString image = base + "/disc.iso";
    QString error;
    QVERIFY2(Run("genisoimage", {"-quiet", "-R", "-o", image, base + "/disc"}, &error), qPrintable(error));

    Mounts mounts;
    QVERIFY2(Run("fuseiso", {"-n", image, cd}, &error), qPrintable(error));
    mounts.points << cd;
    QVERIFY(WaitMounted(cd, true));

    const SystemDriveLayer drives({root});
    QVERIFY(QFileInfo::exists(cd + "/JOTPAD/READ_ME.1ST"));
    QVERIFY(drives.isCDROM(cd + "/JOTPAD/READ_ME.1ST"));
    QVERIFY(IsCDROMDrive(drives, cd + "/JOTPAD"));
    // The folder the image was made from has the same content but lies on the ordinary disk, so it
    // is the mount that decides.
    QVERIFY(!drives.isCDROM(base + "/disc/JOTPAD"));
    QVERIFY(!drives.removableDrive(0));   // a CD-ROM is no floppy drive

    // The medium cannot be written: the copy reports it.
    QVERIFY(!CopyFileTo(base + "/disc.iso", cd + "/JOTPAD"));
    // Reading from the CD works, and the copy is writable although the original is not.
    QVERIFY(CopyFileTo(cd + "/JOTPAD/READ_ME.1ST", base));
    QVERIFY(QFileInfo(base + "/READ_ME.1ST").permissions() & QFileDevice::WriteOwner);
}

// fusefat reports no sizes, so the free space of a drive is checked on a small tmpfs.
void TestMediaE2E::floppySizedVolumeFreeSpace()
{
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString drive = base + "/media/DISK";
    QVERIFY(QDir().mkpath(drive));
    QString error;
    if (!Run("mount", {"-t", "tmpfs", "-o", "size=1440k", "tmpfs", drive}, &error))
        QSKIP(qPrintable("cannot mount a tmpfs here: " + error));
    // A tmpfs is released with umount, not fusermount, so Mounts does not fit. Being declared
    // after tmp, this also runs before the directory is removed.
    struct Unmount
    {
        QString point;
        ~Unmount() { Run("umount", {point}); }
    } unmount{drive};

    const SystemDriveLayer drives({base + "/media"});
    QCOMPARE(drives.removableDrive(0).value_or(QString()), drive);
    // 1440k is 1440 * 1024 = 1474560 bytes, and an empty tmpfs reports its full size as free.
    QCOMPARE(drives.freeSpace(drive).value_or(-1), qint64(1474560));
    QFile f(drive + "/x");
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(PatternBytes(100000)), qint64(100000));
    // Closing flushes what QFile still buffers, so the file system has counted the bytes before
    // the space is read.
    f.close();
    // An upper bound, not an equality, because tmpfs hands out whole pages: with pages of 4096
    // bytes, 100000 bytes take 25 of them, or 102400.
    QVERIFY(drives.freeSpace(drive).value_or(-1) <= 1474560 - 100000);
}

QTEST_GUILESS_MAIN(TestMediaE2E)
#include "test_media_e2e.moc"
