// The day folders of the note backups belong to the user: an update installed over
// the program keeps them, and a copy of the program for a friend leaves them out.

#include "InstallFixture.h"
#include "tests/support/Files.h"
#include "install/FileUtils.h"
#include "install/FloppyCopy.h"
#include "install/Installer.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// One day's folder with a note and the settings. The note is called 1.JTN like the user's current
// one but has other content, so a mix-up of the two would show.
void MakeBackups(const QString &dir)
{
    QDir().mkpath(dir + "/Backups/2026-12-21");
    QVERIFY(WriteFile(dir + "/Backups/2026-12-21/1.JTN", "yesterday's note"));
    QVERIFY(WriteFile(dir + "/Backups/2026-12-21/JOTPAD.INI", "yesterday's settings"));
}

} // namespace

class TestBackupsStay : public QObject
{
    Q_OBJECT
private slots:
    void updateKeepsTheBackups();
    void copyForAFriendLeavesThemOut();
};

// Installs over a folder that already holds a program, a note and backups, then checks that the
// program was replaced and the rest was not.
void TestBackupsStay::updateKeepsTheBackups()
{
    QTemporaryDir tmp;
    const QString source = tmp.path() + "/dist";
    const QString home = tmp.path() + "/home";
    const QString target = home + "/JOTPAD";
    MakeDistribution(source);
    QDir().mkpath(target);
    // The older program in the target is what makes this an update, and its content differs from
    // the new one so that the replacement can be seen.
    QVERIFY(WriteFile(target + "/jotpad", "old program"));
    QVERIFY(WriteFile(target + "/1.JTN", "my own note"));
    MakeBackups(target);
    // Taken before the installer runs, names and contents together, so a changed, lost or added
    // backup file shows in the comparison.
    const QMap<QString, QByteArray> backups = FileTree(target + "/Backups");

    FakeDriveLayer drives;
    drives.table = {{"/", "ext4", "/dev/sda1"}};
    ScriptedPrompter prompter;
    // The answer has to be queued before run, which asks for the folder to install to.
    prompter.queueInput(target);
    Installer installer(prompter, drives, source);
    installer.setHomeDir(home);
    // Keeps the menu entries below the temporary home and out of the desktop of whoever runs the
    // test.
    installer.setMenuPaths({home + "/.local/share", home + "/.config"});
    QCOMPARE(installer.run(), Installer::Outcome::Update);
    // Shows that the update did take place; otherwise untouched backups would prove nothing.
    QCOMPARE(ReadFile(target + "/jotpad"), ReadFile(source + "/jotpad"));
    QCOMPARE(FileTree(target + "/Backups"), backups);
    QCOMPARE(ReadFile(target + "/1.JTN"), QByteArray("my own note"));
}

// Copies a program folder that has backups to a pretended disk and checks that only files at the
// top level arrive.
void TestBackupsStay::copyForAFriendLeavesThemOut()
{
    QTemporaryDir tmp;
    const QString program = tmp.path() + "/program";
    const QString disk = tmp.path() + "/media/DISK";
    MakeDistribution(program);
    MakeBackups(program);
    QDir().mkpath(disk);
    FakeDriveLayer drives;
    drives.roots = {tmp.path() + "/media"};
    drives.table = {{"/", "ext4", "/dev/sda1"}, {disk, "vfat", "/dev/sdb1"}};
    // 2 to the power of 40 bytes, one tebibyte, so space is no reason to refuse. The cast is
    // needed because a 32-bit int cannot be shifted that far.
    drives.free = qint64(1) << 40;
    ScriptedPrompter prompter;
    FloppyCopy copy(prompter, drives, program);
    QCOMPARE(copy.copyToDrive(0), FloppyCopy::Result::Copied);
    const QMap<QString, QByteArray> copied = FileTree(disk + "/JOTPAD");
    // The two backup files would raise this number if they came along.
    QCOMPARE(copied.size(), 16);
    for (const QString &name : copied.keys())
        QVERIFY2(!name.contains('/'), qPrintable(name));
    // Asks for folders directly, so an empty Backups folder on the disk would be noticed too.
    QCOMPARE(QDir(disk + "/JOTPAD").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestBackupsStay)
#include "test_backupsstay.moc"
