/*
 * Runs FloppyCopy against a temporary directory that plays the disk, and checks the result code,
 * the messages shown and the files that arrive. A fake drive layer decides whether a disk is
 * present and how much space it has, while the files themselves are really written. The prompter
 * records each message and hands out queued answers. init() rebuilds the source, the disk and the
 * fake drive state before each test, so a test only sets up what differs from a plain successful
 * copy.
 */
#include "InstallFixture.h"
#include "tests/support/Files.h"

#include "install/FileUtils.h"
#include "install/FloppyCopy.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

// The disk is a real directory below a removable-media root of the fake layer.
class TestFloppyCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_source, m_disk;
    FakeDriveLayer m_drives;
    // Bytes of the files in DistributionFileList() alone; the sample notes are not in the sum.
    // freeSpaceBoundary derives its limit from this.
    qint64 m_listSize = 0;

    QStringList texts(const ScriptedPrompter &p) const
    {
        QStringList out;
        for (const auto &m : p.messages)
            out << m.text;
        return out;
    }
    // The directory m_disk exists in every test; it is this mount table entry that makes it count
    // as an inserted disk. init() resets the table, so each test that needs a disk has to call
    // this.
    void insertDisk() { m_drives.table.append({m_disk, "vfat", "/dev/sdb1"}); }

private slots:
    void initTestCase()
    {
        m_disk = m_tmp.path() + "/media/DISK";
        m_drives.roots = {m_tmp.path() + "/media"};
    }
    // QTest calls this before each test function and each data row. The source must be filled
    // before the sizes are summed, since QFileInfo gives 0 for a file that does not exist.
    void init()
    {
        QDir(m_disk).removeRecursively();
        QDir().mkpath(m_disk);
        m_source = m_tmp.path() + "/program";
        QDir(m_source).removeRecursively();
        MakeDistribution(m_source);
        m_listSize = 0;
        for (const QString &name : DistributionFileList())
            m_listSize += QFileInfo(m_source + "/" + name).size();
        m_drives.table = {{"/", "ext4", "/dev/sda1"}};
        // One tebibyte, far more than any test copies, so space matters only where a test lowers
        // it. The cast comes before the shift because a 32-bit int cannot hold the result.
        m_drives.free = qint64(1) << 40;
    }

    // The source is checked before the user is bothered: although a disk is in the drive, the
    // error is the only message, and no JOTPAD folder appears on the disk.
    void missingListedFileAsksNothing()
    {
        QFile::remove(m_source + "/JOTPAD.HLP");
        insertDisk();
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::MissingFile);
        QCOMPARE(texts(p), QStringList{"Could not find the file \"JOTPAD.HLP\".\n"
                                       "Please make sure all files are in this directory before copying."});
        QCOMPARE(p.messages.at(0).kind, MessageKind::Error);
        QVERIFY(!QFileInfo::exists(m_disk + "/JOTPAD"));
    }

    void noDiskAsksAgainUntilCancel()
    {
        // No disk is inserted, so each Ok leads to the same question again: Ok, Ok, Cancel gives
        // three messages. Drive index 1 is shown as B:, index 0 as A:.
        ScriptedPrompter p;
        p.queueAnswer(MessageAnswer::Ok);
        p.queueAnswer(MessageAnswer::Ok);
        p.queueAnswer(MessageAnswer::Cancel);
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(1), FloppyCopy::Result::Cancelled);
        const QString ask = "Please insert a disk in drive B:";
        QCOMPARE(texts(p), QStringList({ask, ask, ask}));
        QCOMPARE(p.messages.at(0).buttons, MessageButtons::OkCancel);
    }

    void freeSpaceBoundary_data()
    {
        QTest::addColumn<qint64>("shortBy");
        QTest::addColumn<bool>("copied");
        QTest::newRow("exactly enough") << qint64(0) << true;
        QTest::newRow("one byte short") << qint64(1) << false;
    }
    void freeSpaceBoundary()
    {
        QFETCH(qint64, shortBy);
        QFETCH(bool, copied);
        insertDisk();
        // The limit is the listed files plus 10000 bytes, and equality is enough. If the list came
        // to 5000 bytes, 15000 free bytes would do and 14999 would not.
        m_drives.free = m_listSize + 10000 - shortBy;
        // The user's deleted notes stay at home.
        QDir().mkpath(m_source + "/Deleted");
        // At 100000 bytes this file is ten times the 10000 byte margin. If the Deleted folder were
        // counted, the "exactly enough" row would be refused.
        QFile kept(m_source + "/Deleted/20240506-140500-000 kept.JTN");
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(QByteArray(100000, 'x')) == 100000);
        kept.close();
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        const FloppyCopy::Result r = copy.copyToDrive(0);
        QCOMPARE(r == FloppyCopy::Result::Copied, copied);
        QCOMPARE(QFileInfo::exists(m_disk + "/JOTPAD/jotpad"), copied);
        QVERIFY(!QFileInfo::exists(m_disk + "/JOTPAD/Deleted"));
        const QString last = p.messages.last().text;
        if (copied)
            QCOMPARE(last, "Orvane Notes has been copied to " + m_disk + "/JOTPAD\nThank you.\n\nOrvane Technology.");
        else
            QCOMPARE(last, QString("There is not enough free space on drive A:\n"
                                   "Insert another floppy disk and try again at a later time."));
    }

    // An empty optional stands for a free space that could not be read. It must lead to the
    // refusal, not to a copy that starts on an unknown amount of room.
    void unreadableFreeSpaceCountsAsNone()
    {
        insertDisk();
        m_drives.free.reset();
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::NotEnoughSpace);
    }

    // FloppyCopy is given only the package's bin directory and has to find setup under libexec and
    // the data files under share by itself.
    void copyFromPackage()
    {
        const QString prefix = m_tmp.path() + "/usr";
        QDir(prefix).removeRecursively();
        const QString bin = MakePackagedInstall(prefix);
        insertDisk();
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, bin);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
        QCOMPARE(p.messages.size(), 2);
        const QString folder = m_disk + "/JOTPAD/";
        const QString data = prefix + "/share/orvane-notes/";
        QCOMPARE(ReadFile(folder + "jotpad"), ReadFile(bin + "/jotpad"));
        QCOMPARE(ReadFile(folder + "setup"), ReadFile(prefix + "/libexec/orvane-notes/setup"));
        QCOMPARE(ReadFile(folder + "JOTPAD.HLP"), ReadFile(data + "JOTPAD.HLP"));
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(ReadFile(folder + QString("%1.JTN").arg(n)), ReadFile(data + SampleNoteFileName(n)));
        // Sixteen are the listed files, the four samples and the four notes made from them. The
        // exact count also shows that no temporary file stays behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 16);
    }

    // The first run fills the disk; the second must replace program files and samples but leave an
    // existing numbered note alone.
    void secondRunKeepsEarlierNotes()
    {
        insertDisk();
        {
            // The inner scope gives the first run its own prompter, so its two messages do not mix
            // with those of the second run.
            ScriptedPrompter p;
            FloppyCopy copy(p, m_drives, m_source);
            QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
            QCOMPARE(p.messages.size(), 2);
        }
        const QString folder = m_disk + "/JOTPAD";
        for (const QString &name : DistributionFileList())
            QCOMPARE(ReadFile(folder + "/" + name), ReadFile(m_source + "/" + name));
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(ReadFile(folder + QString("/%1.JTN").arg(n)), ReadFile(m_source + "/" + SampleNoteFileName(n)));
            QCOMPARE(ReadFile(folder + "/" + SampleNoteFileName(n)), ReadFile(m_source + "/" + SampleNoteFileName(n)));
        }

        // Note 2 now differs from both the old and the new sample, so an overwrite from either one
        // would show.
        QVERIFY(WriteFile(folder + "/2.JTN", "note written on the disk"));
        QVERIFY(WriteFile(m_source + "/2.___", "new sample"));
        QVERIFY(WriteFile(m_source + "/READ_ME.1ST", "new read-me"));
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
        QCOMPARE(ReadFile(folder + "/2.JTN"), QByteArray("note written on the disk"));
        QCOMPARE(ReadFile(folder + "/2.___"), QByteArray("new sample"));
        QCOMPARE(ReadFile(folder + "/READ_ME.1ST"), QByteArray("new read-me"));
        // Still sixteen: the second run overwrites in place and adds no further names.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 16);
    }

    // Unlike a missing listed file, which ends the run before anything is copied, a missing sample
    // costs one extra message and the result is still Copied.
    void missingSampleIsReportedAndCopyGoesOn()
    {
        QFile::remove(m_source + "/4.___");
        insertDisk();
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
        QCOMPARE(p.messages.size(), 3);
        QCOMPARE(p.messages.at(1).text, "Could not find the file\n\"" + m_source
                                            + "/4.___\"\nThe installation is not complete but will run.");
        QVERIFY(QFileInfo::exists(m_disk + "/JOTPAD/3.JTN"));
    }

    void readOnlyFolderStopsAtFirstFile()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not bind root");
        insertDisk();
        QDir().mkpath(m_disk + "/JOTPAD");
        // Read and execute let the folder be entered and listed, but no entry can be created in
        // it. Since the folder already exists, the failure comes from the first file and not from
        // making the folder.
        QFile::setPermissions(m_disk + "/JOTPAD", QFile::ReadOwner | QFile::ExeOwner);
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::WriteError);
        // Write permission returns before the last check, because init() of the next test must be
        // able to empty the folder.
        QFile::setPermissions(m_disk + "/JOTPAD", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(p.messages.last().text,
                 QString("Error writing to drive A:\nPlease try again with another disk at a later time."));
    }

    void diskWithoutRoomForTheFolder()
    {
        // A file named JOTPAD where the folder must go.
        insertDisk();
        QVERIFY(WriteFile(m_disk + "/JOTPAD", "x"));
        ScriptedPrompter p;
        FloppyCopy copy(p, m_drives, m_source);
        // Making the folder fails here, and the user gets the same result and text as for a file
        // that cannot be written.
        QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::WriteError);
        QCOMPARE(p.messages.last().text,
                 QString("Error writing to drive A:\nPlease try again with another disk at a later time."));
    }
};

QTEST_GUILESS_MAIN(TestFloppyCopy)
#include "test_floppycopy.moc"
