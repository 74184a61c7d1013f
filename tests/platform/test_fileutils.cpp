/*
 * Exercises the copying and attribute routines against real files in a temporary directory that
 * each test makes for itself. The copy tests build a source, sometimes an older destination too,
 * call CopyFileTo and then look at what is on disk: content, time stamp, permissions, file names
 * and leftovers. Failures are provoked with Linux device and proc files and with a directory that
 * cannot be written. The drive check alone uses a fake mount table in place of the machine's own.
 */
#include "install/FileUtils.h"
#include "platform/DriveLayer.h"
#include "tests/support/Files.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A fixed past time in whole seconds: a copy stamped with the current time cannot match it, and no
// fraction can be lost on the way to the file system.
const QDateTime OldStamp(QDate(2001, 2, 3), QTime(4, 5, 6));

} // namespace

class TestFileUtils : public QObject
{
    Q_OBJECT
private slots:
    void copies_data();
    void copies();
    void refuses_data();
    void refuses();
    void copiesShortReadsToTheEnd();
    void copiedProgramStaysRunnable();
    void reusesNameOfOtherCase();
    void attributes_data();
    void attributes();
    void setArchiveOnly();
    void valueRoutines();
    void distributionNames();
};

void TestFileUtils::copies_data()
{
    // The size is that of the source file, filled with pattern bytes.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("dest");       // relative to the temp dir; "" = the directory "out"
    QTest::addColumn<int>("oldSize");        // -1: no destination before
    QTest::addColumn<bool>("readOnlySource");

    QTest::newRow("into existing directory") << 5000 << QString() << -1 << false;
    QTest::newRow("to a new file name") << 5000 << "out/new.txt" << -1 << false;
    QTest::newRow("empty") << 0 << "out/empty" << -1 << false;
    // 8192 and 8193 sit on either side of a buffer's edge: the first leaves nothing for a second
    // block, the second leaves a single byte that must not be dropped.
    QTest::newRow("exactly one buffer") << 8192 << "out/b" << -1 << false;
    QTest::newRow("one byte over a buffer") << 8193 << "out/b" << -1 << false;
    QTest::newRow("many buffers") << 100000 << "out/b" << -1 << false;
    // The new file is 100 bytes and the old one 20000, so an overwrite that did not shorten the
    // file would leave 19900 stale bytes at the end.
    QTest::newRow("overwrites a longer file") << 100 << "out/b" << 20000 << false;
    QTest::newRow("into directory over an old copy") << 9000 << QString() << 30000 << false;
    QTest::newRow("read-only source gives a writable copy") << 10 << "out/r" << -1 << true;
    // The relative part alone has 4 + 40 + 1 + 50 + 4 = 99 characters, so the limit is passed
    // however short the temporary directory's path is.
    QTest::newRow("path longer than 79 characters")
        << 3000 << "out/" + QString(40, u'd') + "/" + QString(50, u'f') + ".txt" << -1 << false;
}

void TestFileUtils::copies()
{
    QFETCH(int, size);
    QFETCH(QString, dest);
    QFETCH(int, oldSize);
    QFETCH(bool, readOnlySource);

    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    // Makes "out" as well as the long folder below it, so both kinds of destination exist before
    // the copy.
    QVERIFY(QDir(base).mkpath("out/" + QString(40, u'd')));
    const QString source = base + "FILE.TXT";
    const QByteArray data = PatternBytes(size);
    QVERIFY(WriteFile(source, data));
    QFile src(source);
    // Qt sets a file time through an open file, and opening for writing needs write permission.
    // The stamp therefore has to be set before the source is made read-only.
    QVERIFY(src.open(QIODevice::ReadWrite));
    QVERIFY(src.setFileTime(OldStamp, QFileDevice::FileModificationTime));
    src.close();
    if (readOnlySource)
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner));

    // A destination that is a directory takes over the source's name, so an empty dest ends up as
    // out/FILE.TXT.
    const QString expected = base + (dest.isEmpty() ? QStringLiteral("out/FILE.TXT") : dest);
    // The old content is the tail of a pattern seven bytes longer, so it starts seven bytes in and
    // not at the pattern's first byte as the source does.
    if (oldSize >= 0)
        QVERIFY(WriteFile(expected, PatternBytes(oldSize + 7).right(oldSize)));

    QVERIFY(CopyFileTo(source, dest.isEmpty() ? base + "out" : base + dest));
    QCOMPARE(ReadFile(expected), data);
    const QFileInfo info(expected);
    QCOMPARE(info.lastModified(), OldStamp);
    // The copy must be writable even where the source had nothing but the owner's read permission.
    QVERIFY(info.permissions() & QFileDevice::WriteOwner);
    QVERIFY(info.permissions() & QFileDevice::ReadOwner);
}

void TestFileUtils::refuses_data()
{
    QTest::addColumn<QString>("source");   // "@" = a 1000-byte file in the temp dir
    QTest::addColumn<QString>("dest");     // relative to the temp dir unless absolute
    QTest::addColumn<bool>("destLeft");    // whether a destination file stays behind
    QTest::addColumn<QByteArray>("older"); // an older destination file there before, if any

    QTest::newRow("missing source") << "missing.txt" << "out.txt" << false << QByteArray();
    QTest::newRow("directory as source") << "subdir" << "out.txt" << false << QByteArray();
    // /proc/self/mem can be opened, but reading at its start fails because nothing is mapped at
    // address 0. The failure thus comes after the open, when a destination might already have been
    // begun.
    QTest::newRow("read error: no half-written file")
        << "/proc/self/mem" << "out.txt" << false << QByteArray();
    QTest::newRow("read error: older file stays whole")
        << "/proc/self/mem" << "out.txt" << true << QByteArray("the older file, whole");
    // /dev/full accepts the open and fails writes with "no space left", which gives a full disk
    // without filling one.
    QTest::newRow("write error: disk full") << "@" << "/dev/full" << true << QByteArray();
    QTest::newRow("read-only directory") << "@" << "ro/out.txt" << false << QByteArray();
    QTest::newRow("directory that does not exist") << "@" << "nodir/" << false << QByteArray();
    // The directory "." plus the source's name is the source itself; opening that for writing
    // first would empty it before it was read.
    QTest::newRow("onto itself through its directory") << "@" << "." << true << QByteArray();
    // dirnamed holds a folder called "@", so the name the copy would take is already in use by a
    // directory.
    QTest::newRow("onto a directory of the source's name") << "@" << "dirnamed" << true << QByteArray();
}

void TestFileUtils::refuses()
{
    QFETCH(QString, source);
    QFETCH(QString, dest);
    QFETCH(bool, destLeft);
    QFETCH(QByteArray, older);

    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    QVERIFY(QDir(base).mkdir("subdir"));
    QVERIFY(QDir(base).mkpath("dirnamed/@"));
    QVERIFY(QDir(base).mkdir("ro"));
    const QByteArray data = PatternBytes(1000);
    QVERIFY(WriteFile(base + "@", data));
    QVERIFY(QFile::setPermissions(base + "ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Root may write into a directory without write permission, so the copy would succeed and the
    // row would prove nothing.
    if (dest.startsWith("ro/") && geteuid() == 0)
        QSKIP("permissions do not stop root");

    const QString src = source.startsWith('/') ? source : base + source;
    const QString dst = dest.startsWith('/') ? dest : base + dest;
    // The older file goes in before the copy, so that the comparison afterwards shows whether a
    // failed read touched it.
    if (!older.isEmpty())
        QVERIFY(WriteFile(dst, older));
    QVERIFY(!CopyFileTo(src, dst));
    if (!older.isEmpty())
        QCOMPARE(ReadFile(dst), older);
    // The filter keeps names that begin with a dot, and entryList reports such names only when
    // QDir::Hidden is given.
    QCOMPARE(QDir(base).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")),
             QStringList());   // no temporary file left
    QCOMPARE(ReadFile(base + "@"), data);   // the source is never harmed
    // /dev/full exists whatever the copy does, and "." names the temporary directory itself, so
    // neither says anything about a destination left behind.
    if (!dest.startsWith('/') && dest != ".") {
        QCOMPARE(QFileInfo::exists(dst), destLeft);
        QVERIFY(!QFileInfo::exists(base + "nodir"));
    }
    QFile::setPermissions(base + "ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Pipes and slow media hand out short blocks before the end; all of them count.
void TestFileUtils::copiesShortReadsToTheEnd()
{
    QTemporaryDir tmp;
    const QString fifo = tmp.path() + "/pipe";
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QByteArray data = PatternBytes(50000);
    // Opening a FIFO blocks until the other end is opened too, so the writer needs a thread of its
    // own while the copy reads here.
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd < 0)
            return;
        for (int at = 0; at < data.size(); at += 1000) {
            // On Linux a pipe write of up to 4096 bytes is not split, so 1000 bytes go in whole or
            // the write has failed. 50 such writes with pauses between them make up the 50000
            // bytes.
            if (::write(fd, data.constData() + at, 1000) != 1000)
                break;
            ::usleep(500);
        }
        ::close(fd);
    });
    // The result is kept and checked after the join: a failing QVERIFY returns at once, and
    // destroying a thread that is still joinable ends the program.
    const bool ok = CopyFileTo(fifo, tmp.path() + "/copy");
    writer.join();
    QVERIFY(ok);
    QCOMPARE(ReadFile(tmp.path() + "/copy"), data);
}

// The right to run must come from the source, although the file being replaced does not have it.
void TestFileUtils::copiedProgramStaysRunnable()
{
    QTemporaryDir tmp;
    const QString prog = tmp.path() + "/jotpad";
    QVERIFY(WriteFile(prog, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QDir(tmp.path()).mkdir("target"));
    QVERIFY(WriteFile(tmp.path() + "/target/jotpad", "old"));   // an older install, not runnable
    QVERIFY(CopyFileTo(prog, tmp.path() + "/target"));
    QVERIFY(QFileInfo(tmp.path() + "/target/jotpad").permissions() & QFileDevice::ExeOwner);
}

// On a case-sensitive file system JOTPAD.INI and JotPad.INI could stand side by side. The copy has
// to find the existing spelling, keep it and replace its content, so one file remains.
void TestFileUtils::reusesNameOfOtherCase()
{
    QTemporaryDir tmp;
    QVERIFY(WriteFile(tmp.path() + "/JOTPAD.INI", "new"));
    QVERIFY(QDir(tmp.path()).mkdir("target"));
    QVERIFY(WriteFile(tmp.path() + "/target/JotPad.INI", "old settings"));
    QVERIFY(CopyFileTo(tmp.path() + "/JOTPAD.INI", tmp.path() + "/target"));
    QCOMPARE(QDir(tmp.path() + "/target").entryList(QDir::Files), QStringList{"JotPad.INI"});
    QCOMPARE(ReadFile(tmp.path() + "/target/JotPad.INI"), QByteArray("new"));
}

void TestFileUtils::attributes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("expected");

    QTest::newRow("directory, 16") << "dir" << 16 << true;
    QTest::newRow("file, 16") << "file" << 16 << false;
    QTest::newRow("file, archive") << "file" << int(faArchive) << true;
    QTest::newRow("missing, 16") << "missing" << 16 << false;
    // An empty mask asks for nothing and would hold for any file, yet a missing path must still
    // give false.
    QTest::newRow("missing, no bits") << "missing" << 0 << false;
    QTest::newRow("read-only file, 1") << "ro" << 1 << true;
    QTest::newRow("read-only file, 1 and archive") << "ro" << int(faReadOnly | faArchive) << true;
    QTest::newRow("writable file, 1") << "file" << 1 << false;
}

void TestFileUtils::attributes()
{
    QFETCH(QString, path);
    QFETCH(int, mask);
    QFETCH(bool, expected);

    QTemporaryDir tmp;
    const QString base = tmp.path() + "/";
    QVERIFY(QDir(base).mkdir("dir"));
    QVERIFY(WriteFile(base + "file", "x"));
    QVERIFY(WriteFile(base + "ro", "x"));
    // The permissions are cut down after the content is written, since the file could not be
    // opened for writing later.
    QVERIFY(QFile::setPermissions(base + "ro", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QCOMPARE(HasAttributes(base + path, static_cast<quint16>(mask)), expected);
}

void TestFileUtils::setArchiveOnly()
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/ro";
    QVERIFY(WriteFile(file, "x"));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    QVERIFY(HasAttributes(file, faReadOnly));
    QVERIFY(SetArchiveOnly(file));
    // The whole value is compared, not one bit, so a read-only bit left over would fail here.
    QCOMPARE(FileAttributesOf(file), quint16(faArchive));
    QVERIFY(!SetArchiveOnly(tmp.path() + "/missing"));
}

void TestFileUtils::valueRoutines()
{
    // Equal values and both orders of unequal ones are covered, so a comparison the wrong way
    // round shows up.
    QCOMPARE(MinLong(5, 5), 5);
    QCOMPARE(MinLong(-1, 3), -1);
    QCOMPARE(MinLong(3, -1), -1);
    QCOMPARE(IIfLong(true, 1, 2), 1);
    QCOMPARE(IIfLong(false, 1, 2), 2);
    QCOMPARE(IIfStr(false, "a", "b"), QStringLiteral("b"));
    FakeDriveLayer drives;
    // /mnt/cd/jotpad lies below both mount points, and the deeper one must win: /mnt/cd is a
    // CD-ROM, while "/" is an ext4 disk. /home/jotpad matches "/" alone.
    drives.table = {{"/", "ext4", "/dev/vda"}, {"/mnt/cd", "iso9660", "/dev/sr0"}};
    QVERIFY(IsCDROMDrive(drives, "/mnt/cd/jotpad"));
    QVERIFY(!IsCDROMDrive(drives, "/home/jotpad"));
}

void TestFileUtils::distributionNames()
{
    // List equality covers order and letter case as well as the names themselves.
    QCOMPARE(DistributionFileList(),
             (QStringList{"READ_ME.1ST", "FILE_ID.DIZ", "VENDINFO.DIZ", "3D.BIN", "setup", "jotpad",
                          "JOTPAD.HLP", "JOTPAD.INI"}));
    QCOMPARE(SampleNoteFileName(1), QStringLiteral("1.___"));
    QCOMPARE(SampleNoteFileName(4), QStringLiteral("4.___"));
}

QTEST_GUILESS_MAIN(TestFileUtils)
#include "test_fileutils.moc"
