/*
 * Tests how mounted volumes are found and classified: which mount a path lies on, whether it is an
 * optical disc, and which mounts count as removable drives. These rules run on a FakeDriveLayer
 * whose mount table is filled by hand, so the results do not depend on the machine's disks. The
 * last two tests use the SystemDriveLayer and compare it with the real system. Order in a table
 * matters, since it stands for the order of mounting.
 */
#include "platform/DriveLayer.h"

#include <QtTest>

#include <sys/statvfs.h>

using namespace orvane;

// Lets a whole mount table be a column type in a QTest data table.
Q_DECLARE_METATYPE(QList<orvane::MountEntry>)

namespace {

// One mountinfo line as the kernel writes it.
QByteArray Line(int id, const QByteArray &mountPoint, const QByteArray &fsType, const QByteArray &source,
                const QByteArray &optional = "shared:1")
{
    // The number of optional fields varies, from none to several, and the lone "-" marks their
    // end. A parser therefore has to look for that mark instead of counting fields up to the type.
    return QByteArray::number(id) + " 1 8:1 / " + mountPoint + " rw,relatime " + optional + " - " + fsType
        + " " + source + " rw\n";
}

FakeDriveLayer Drives(const QList<MountEntry> &table)
{
    FakeDriveLayer d;
    d.table = table;
    return d;
}

const MountEntry Root{"/", "ext4", "/dev/vda1"};

} // namespace

class TestDriveLayer : public QObject
{
    Q_OBJECT
private slots:
    void parsesMountInfo();
    void volumeOf_data();
    void volumeOf();
    void cdrom_data();
    void cdrom();
    void removableDrives_data();
    void removableDrives();
    void systemTableHasRoot();
    void freeSpaceIs64Bit();
};

void TestDriveLayer::parsesMountInfo()
{
    // Mount points are written with octal escapes: \040 is a space, \011 a tab, \012 a line break
    // and \134 a backslash. The garbage line and the empty one are passed over, so four entries
    // come out of six lines.
    const QByteArray content = Line(1, "/", "ext4", "/dev/vda1")
        + Line(2, "/media/tester/MY\\040DISK", "vfat", "/dev/sdb1", "shared:4 master:2")
        + Line(3, "/mnt/a\\011b\\012c\\134d", "fuse.fuseiso", "fuseiso", "")
        + "garbage line\n\n"
        + Line(4, "/run/media/tester/CD", "iso9660", "/dev/sr0");
    const QList<MountEntry> m = ParseMountInfo(content);
    QCOMPARE(m.size(), 4);
    QCOMPARE(m[0].mountPoint, QStringLiteral("/"));
    QCOMPARE(m[0].fsType, QStringLiteral("ext4"));
    QCOMPARE(m[0].source, QStringLiteral("/dev/vda1"));
    QCOMPARE(m[1].mountPoint, QStringLiteral("/media/tester/MY DISK"));
    QCOMPARE(m[1].fsType, QStringLiteral("vfat"));
    QCOMPARE(m[1].source, QStringLiteral("/dev/sdb1"));
    QCOMPARE(m[2].mountPoint, QStringLiteral("/mnt/a\tb\nc\\d"));
    QCOMPARE(m[2].fsType, QStringLiteral("fuse.fuseiso"));
    QCOMPARE(m[3].source, QStringLiteral("/dev/sr0"));
}

void TestDriveLayer::volumeOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("root") << "/home/u/notes/1.JTN" << "/";
    QTest::newRow("mount point itself") << "/mnt/data" << "/mnt/data";
    QTest::newRow("inside a mount") << "/mnt/data/x/y" << "/mnt/data";
    QTest::newRow("nested mount wins") << "/mnt/data/deep/z" << "/mnt/data/deep";
    // /mnt/data is a textual prefix of /mnt/database, but the next character is "b" and not "/",
    // so the path is not inside that mount.
    QTest::newRow("prefix is not a path boundary") << "/mnt/database/x" << "/";
    QTest::newRow("space in mount point") << "/media/tester/MY DISK/JOTPAD" << "/media/tester/MY DISK";
    QTest::newRow("dot-dot leaves the mount") << "/mnt/data/../other" << "/";
    // A relative path is taken from the working directory; "/" is right as long as that is not
    // below one of the other mounts in the table.
    QTest::newRow("relative path") << "." << "/";
}

void TestDriveLayer::volumeOf()
{
    QFETCH(QString, path);
    QFETCH(QString, mountPoint);
    const FakeDriveLayer d = Drives({Root,
                                     {"/mnt/data", "ext4", "/dev/sdc1"},
                                     {"/mnt/data/deep", "xfs", "/dev/sdd1"},
                                     {"/media/tester/MY DISK", "vfat", "/dev/sdb1"}});
    const auto v = d.volumeOf(path);
    QVERIFY(v);
    QCOMPARE(v->mountPoint, mountPoint);
}

void TestDriveLayer::cdrom_data()
{
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("cdrom");

    // Either the type or the source is enough: an image on a loop device counts by its type, a
    // drive at /dev/sr0 by its source.
    QTest::newRow("iso9660") << "iso9660" << "/dev/loop0" << true;
    QTest::newRow("udf") << "udf" << "/dev/loop1" << true;
    QTest::newRow("fuseiso by type") << "fuse.fuseiso" << "whatever" << true;
    QTest::newRow("fuseiso by source") << "fuse" << "fuseiso" << true;
    QTest::newRow("optical drive, other fs") << "hfsplus" << "/dev/sr0" << true;
    QTest::newRow("cdrom device") << "auto" << "/dev/cdrom1" << true;
    QTest::newRow("scd device") << "auto" << "/dev/scd0" << true;
    QTest::newRow("usb stick") << "vfat" << "/dev/sdb1" << false;
    QTest::newRow("fusefat image") << "fuse.fusefat" << "fusefat" << false;
    // /dev/srv begins like /dev/sr0, but no number follows, so it is no optical drive.
    QTest::newRow("device name only starts alike") << "ext4" << "/dev/srv" << false;
}

void TestDriveLayer::cdrom()
{
    QFETCH(QString, fsType);
    QFETCH(QString, source);
    QFETCH(bool, cdrom);
    // Mounted over an earlier hard-disk mount: what was mounted last is what is seen.
    const FakeDriveLayer d = Drives({Root, {"/mnt/disc", "ext4", "/dev/sdb1"}, {"/mnt/disc", fsType, source}});
    QCOMPARE(d.isCDROM("/mnt/disc/JOTPAD/jotpad"), cdrom);
    QVERIFY(!d.isCDROM("/home/u/jotpad"));
}

void TestDriveLayer::removableDrives_data()
{
    QTest::addColumn<QList<MountEntry>>("table");
    QTest::addColumn<QString>("driveA");
    QTest::addColumn<QString>("driveB");

    const MountEntry stick1{"/media/tester/STICK1", "vfat", "/dev/sdb1"};
    const MountEntry stick2{"/run/media/tester/STICK2", "exfat", "/dev/sdc1"};
    const MountEntry cd{"/media/tester/CD", "iso9660", "/dev/sr0"};
    // The entry looks like a stick, but /mnt is not among the places where removable drives are
    // looked for.
    QTest::newRow("none") << QList<MountEntry>{Root, {"/mnt/usb", "vfat", "/dev/sdb1"}} << "" << "";
    QTest::newRow("one") << QList<MountEntry>{Root, stick1} << stick1.mountPoint << "";
    QTest::newRow("two in mount order") << QList<MountEntry>{Root, stick2, stick1} << stick2.mountPoint
                                        << stick1.mountPoint;
    // The disc is left out before counting, so the stick behind it is still the first drive.
    QTest::newRow("a CD is no drive") << QList<MountEntry>{Root, cd, stick1} << stick1.mountPoint << "";
    QTest::newRow("other user's media")
        << QList<MountEntry>{Root, {"/media/other/STICK", "vfat", "/dev/sdb1"}} << "" << "";
    QTest::newRow("nested below a stick")
        << QList<MountEntry>{Root, stick1, {"/media/tester/STICK1/inner", "vfat", "/dev/loop0"}}
        << stick1.mountPoint << "";
    QTest::newRow("the root itself") << QList<MountEntry>{Root, {"/media/tester", "tmpfs", "tmpfs"}} << "" << "";
    // Counted twice, stick1 would take both places and push stick2 out.
    QTest::newRow("mounted twice counts once")
        << QList<MountEntry>{Root, stick1, stick1, stick2} << stick1.mountPoint << stick2.mountPoint;
}

void TestDriveLayer::removableDrives()
{
    QFETCH(QList<MountEntry>, table);
    QFETCH(QString, driveA);
    QFETCH(QString, driveB);
    const FakeDriveLayer d = Drives(table);
    // value_or turns a missing drive into the empty text that the table uses for "none".
    QCOMPARE(d.removableDrive(0).value_or(QString()), driveA);
    QCOMPARE(d.removableDrive(1).value_or(QString()), driveB);
    QVERIFY(!d.removableDrive(2));
    QVERIFY(!d.removableDrive(-1));
}

void TestDriveLayer::systemTableHasRoot()
{
    const SystemDriveLayer d;
    const auto v = d.volumeOf(QDir::tempPath());
    QVERIFY(v);
    QVERIFY(QDir::tempPath().startsWith(v->mountPoint));
    QVERIFY(!v->fsType.isEmpty());
    QVERIFY(DefaultRemovableRoots().contains("/media"));
}

// Free space is compared with what df reports; disks of several GiB overflow 32 bits.
void TestDriveLayer::freeSpaceIs64Bit()
{
    // df prints a heading and then the available bytes, hence at least two lines with the number
    // in the last one.
    QProcess df;
    df.start("df", {"-B1", "--output=avail", "/"});
    QVERIFY(df.waitForFinished(10000));
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    QVERIFY(lines.size() >= 2);
    bool ok = false;
    const qint64 expected = lines.last().trimmed().toLongLong(&ok);
    QVERIFY(ok);
    const auto free = SystemDriveLayer().freeSpace("/");
    QVERIFY(free);
    // Other programs may write to the disk between the two readings, so a difference below 64 MiB
    // is accepted.
    QVERIFY2(qAbs(*free - expected) < 64 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 vs %2").arg(*free).arg(expected)));
    // A 32-bit count ends just below 4 GiB, so with 5 GiB free a cut-off value would show. The
    // cast comes before the shift because 5 << 30 does not fit an int.
    if (expected < (qint64(5) << 30))
        QSKIP("less than 5 GiB free on /: the 64-bit range is not reached here");
    QVERIFY(*free > (qint64(4) << 30));
    QVERIFY(!SystemDriveLayer().freeSpace("/no/such/path"));
}

QTEST_GUILESS_MAIN(TestDriveLayer)
#include "test_drivelayer.moc"
