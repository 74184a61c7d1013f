/*
 * Drives a whole Installer run from scripted answers and checks the outcome, the exact series of
 * messages and the files left behind. Each test queues the directory entries and button answers
 * first, then builds an Installer on a temporary home, source and mount table, and calls run().
 * The prompter, which init() replaces before each test, holds both the queued answers and the
 * record of what was shown. Expected message lists are complete unless a test says otherwise, so
 * an additional message fails a test just as a missing one does.
 */
#include "InstallFixture.h"
#include "tests/support/Files.h"

#include "install/DesktopMenu.h"
#include "install/FileUtils.h"
#include "install/Installer.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Shown once at the start of each run, so it is the first entry of every expected message list.
// The comparison is exact, down to the line breaks.
const QString Welcome = QStringLiteral(
    "Before you begin:\n\nOrvane Notes Pro does NOT alter any of your Windows INI-files.\n"
    "If, at any time, you decide to remove this application simply delete all files in its "
    "directory.\n\nThank you for your support.\n\nOrvane Technology");
// Asked whenever the directory box is cancelled; answering No opens the box again.
const QString CancelQuestion =
    QStringLiteral("Are you sure you want to cancel the installation of Orvane Notes Pro?");

} // namespace

// Covers the paths through Installer::run(): refused entries, cancelling, new installation,
// update, a target equal to the source, and failures of copying or menu writing. The tests work on
// real files below one temporary directory, which init() empties each time.
class TestInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_home, m_source;
    FakeDriveLayer m_drives;
    // Owned by this class: init() deletes the old one and makes a new one, cleanupTestCase()
    // deletes the last. It is null until the first init(), so makeInstaller() and texts() must not
    // be used earlier.
    ScriptedPrompter *m_prompter = nullptr;

    // Home and menu directories are set to places below the temporary home, so that a run does not
    // write into the home or the desktop menu of the user who runs the tests. Call it after
    // m_source has its final value, as installationFromPackage changes it.
    Installer makeInstaller()
    {
        Installer installer(*m_prompter, m_drives, m_source);
        installer.setHomeDir(m_home);
        installer.setMenuPaths({m_home + "/.local/share", m_home + "/.config"});
        return installer;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : m_prompter->messages)
            out << m.text;
        return out;
    }

private slots:
    // Runs before each test function and each data row. The temporary directory is removed and
    // made again, so nothing installed by one row can turn the next into an update.
    void init()
    {
        QDir(m_tmp.path()).removeRecursively();
        QDir().mkpath(m_tmp.path());
        m_home = m_tmp.path() + "/home";
        m_source = m_tmp.path() + "/dist";
        QDir().mkpath(m_home);
        MakeDistribution(m_source);
        // One entry for each case the installer tells apart: a fixed disk, a CD-ROM by its file
        // system, and a stick below the removable root. refusedEntry relies on the last two.
        m_drives.table = {{"/", "ext4", "/dev/sda1"},
                          {"/cdrom", "iso9660", "/dev/sr0"},
                          {m_tmp.path() + "/media/STICK", "vfat", "/dev/sdb1"}};
        m_drives.roots = {m_tmp.path() + "/media"};
        QDir().mkpath(m_tmp.path() + "/media/STICK");
        delete m_prompter;
        m_prompter = new ScriptedPrompter;
    }
    void cleanupTestCase() { delete m_prompter; }

    // Each refused entry shows its message and opens the box again with the proposal.
    void refusedEntry_data()
    {
        // An "@" in a row stands for the temporary directory and is replaced in both entry and
        // message when the row runs.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString driveLetter = "Please specify a drive-letter and the full path.";
        QTest::newRow("relative") << "JOTPAD" << driveLetter;
        QTest::newRow("empty") << "" << driveLetter;
        // Only a plain "~" expands to the home directory; a name after it is refused just like a
        // relative path.
        QTest::newRow("other user's home") << "~nobody/JOTPAD" << driveLetter;
        QTest::newRow("removable drive")
            << "@/media/STICK/notes"
            << "You cannot install to a floppy-drive.\nPlease try again.";
        QTest::newRow("cd-rom") << "/cdrom/notes"
                                << "You cannot install to a CD-ROM drive.\nPlease try agin.";
        // The entry ends in "/" but the expected message shows the path without it, so the slash
        // is dropped before the check.
        QTest::newRow("existing directory without the program")
            << "@/occupied/" << "The directory you specified\n\"@/occupied\"\n"
                                "already exists. Please enter a unique directory name.";
        // Only the last directory of a path is created by the installer. With "no" and "such"
        // missing above it, creation fails.
        QTest::newRow("parent missing")
            << "@/no/such/parent" << "Could not create the directory you specified. Please try again.";
    }
    void refusedEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        entry.replace('@', m_tmp.path());
        message.replace('@', m_tmp.path());
        QDir().mkpath(m_tmp.path() + "/occupied");
        QVERIFY(WriteFile(m_tmp.path() + "/occupied/keep.txt", "mine"));

        // The first input is the refused entry, the second cancels the box that opens again;
        // without it the run would have no scripted way to end.
        m_prompter->queueInput(entry);
        m_prompter->queueInput(std::nullopt);
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::Cancelled);

        QCOMPARE(texts(), QStringList({Welcome, message, CancelQuestion}));
        QCOMPARE(m_prompter->messages.at(1).buttons, MessageButtons::Ok);
        // The second proposal is the default directory again, not the text that was refused.
        QCOMPARE(m_prompter->inputProposals,
                 QStringList({m_home + "/JOTPAD", m_home + "/JOTPAD"}));
        // A refused directory must keep exactly what it held, and the menu must not be touched
        // before a target is accepted.
        QCOMPARE(QDir(m_tmp.path() + "/occupied").entryList(QDir::Files), QStringList{"keep.txt"});
        QVERIFY(!QFileInfo::exists(m_home + "/.local/share/applications"));
    }

    // Cancelling takes two rounds here: No returns to the directory box, Yes ends the run.
    // Cancelling by choice is no error, so the exit code is 0.
    void cancelNoThenYes()
    {
        m_prompter->queueInput(std::nullopt);
        m_prompter->queueInput(std::nullopt);
        // Answers are used in the order of the messages, so the welcome box needs its Ok first;
        // otherwise it would use up the No meant for the question.
        m_prompter->queueAnswer(MessageAnswer::Ok);   // welcome
        m_prompter->queueAnswer(MessageAnswer::No);
        m_prompter->queueAnswer(MessageAnswer::Yes);
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::Cancelled);
        QCOMPARE(installer.exitCode(), 0);
        QCOMPARE(texts(), QStringList({Welcome, CancelQuestion, CancelQuestion}));
        QCOMPARE(m_prompter->messages.at(1).buttons, MessageButtons::YesNo);
        // value(0) gives an empty string if no box was opened, so the check fails normally instead
        // of stopping the program as an index out of range could.
        QCOMPARE(m_prompter->inputPrompts.value(0),
                 "\nPlease enter the directory path\nwhere you want to install\nOrvane Notes Pro :\n");
        QCOMPARE(m_prompter->inputProposals.size(), 2);
        // Cancelling leaves the home directory empty: no target directory and no menu files.
        QCOMPARE(QDir(m_home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void newInstallation()
    {
        // Read-only sources show that the copies do not simply inherit the mode: settings, samples
        // and notes must be writable for the owner after installation.
        QFile::setPermissions(m_source + "/JOTPAD.INI", QFile::ReadOwner);
        QFile::setPermissions(m_source + "/1.___", QFile::ReadOwner);
        // "~" expands, one trailing "/" goes, letter case and the blank stay.
        m_prompter->queueInput(QStringLiteral("~/My Notes/"));
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::NewInstallation);
        const QString target = m_home + "/My Notes";
        QCOMPARE(installer.targetDir(), target);
        QCOMPARE(texts(), QStringList{Welcome});

        for (const QString &name : DistributionFileList())
            QCOMPARE(ReadFile(target + "/" + name), ReadFile(m_source + "/" + name));
        QVERIFY(QFileInfo(target + "/jotpad").isExecutable());
        QVERIFY(QFileInfo(target + "/setup").isExecutable());
        QVERIFY(QFile::permissions(target + "/JOTPAD.INI") & QFile::WriteOwner);
        QVERIFY(QFile::permissions(target + "/1.JTN") & QFile::WriteOwner);
        QVERIFY(QFile::permissions(target + "/1.___") & QFile::WriteOwner);
        // Each sample arrives twice, as the sample itself and as a numbered note. The mask 0x0077
        // picks the group and other bits of the Qt permissions: a file that only its owner can
        // read and write has 0x6600, which leaves 0, while read access for the group would leave
        // 0x0040.
        for (int n = 1; n <= 4; ++n) {
            const QByteArray sample = ReadFile(m_source + "/" + SampleNoteFileName(n));
            QCOMPARE(ReadFile(target + QString("/%1.JTN").arg(n)), sample);
            QCOMPARE(ReadFile(target + "/" + SampleNoteFileName(n)), sample);
            // The user's notes from now on: theirs alone to read.
            QCOMPARE(QFile::permissions(target + QString("/%1.JTN").arg(n)) & 0x0077,
                     QFile::Permissions());
        }
        const DesktopMenuPaths paths{m_home + "/.local/share", m_home + "/.config"};
        // The quotes around the path matter because this target contains a blank; without them the
        // command would end at "My".
        QVERIFY(ReadFile(ProgramItemFile(paths)).contains("Exec=\"" + target.toUtf8() + "/jotpad\""));
        QVERIFY(QFileInfo::exists(GroupMenuFile(paths)));
    }

    // An installed package holds the set in three places; a copy made from it is whole.
    void installationFromPackage()
    {
        // The source directory given to the installer is the package's bin, which holds only the
        // program. It has to find setup under libexec and the rest under share.
        const QString prefix = m_tmp.path() + "/usr";
        m_source = MakePackagedInstall(prefix);
        const QString data = prefix + "/share/orvane-notes/";
        m_prompter->queueInput(QStringLiteral("~/JOTPAD"));
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::NewInstallation);
        QCOMPARE(texts(), QStringList{Welcome});
        const QString target = m_home + "/JOTPAD/";
        QCOMPARE(ReadFile(target + "jotpad"), ReadFile(prefix + "/bin/jotpad"));
        QCOMPARE(ReadFile(target + "setup"), ReadFile(prefix + "/libexec/orvane-notes/setup"));
        QVERIFY(QFileInfo(target + "setup").isExecutable());
        // The two programs were compared above with their own directories; the remaining names
        // must match the data directory.
        for (const QString &name : DistributionFileList()) {
            if (name != "jotpad" && name != "setup")
                QCOMPARE(ReadFile(target + name), ReadFile(data + name));
        }
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(ReadFile(target + QString("%1.JTN").arg(n)), ReadFile(data + SampleNoteFileName(n)));
        // Installing from the package must not add files to the package's bin directory.
        QCOMPARE(QDir(prefix + "/bin").entryList(QDir::Files), QStringList{"jotpad"});
    }

    // A target that already holds the program is updated. Program files, samples and settings are
    // replaced by the shipped ones, while numbered notes and the Deleted folder stay as they are.
    void updateKeepsNotes()
    {
        const QString target = m_home + "/JOTPAD";
        QDir().mkpath(target);
        QVERIFY(WriteFile(target + "/JOTPAD", "old program"));   // found whatever its letter case
        QVERIFY(WriteFile(target + "/JOTPAD.INI", "old settings"));
        QVERIFY(WriteFile(target + "/1.JTN", "my own note"));
        QVERIFY(WriteFile(target + "/1.___", "old sample"));
        QDir().mkpath(target + "/Deleted");
        QVERIFY(WriteFile(target + "/Deleted/20240506-140500-000 kept.JTN", "a deleted note"));
        m_prompter->queueInput(target);
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::Update);
        QCOMPARE(texts(), QStringList{Welcome});

        QCOMPARE(ReadFile(target + "/1.JTN"), QByteArray("my own note"));
        // An update makes no notes from the samples. Otherwise a sample note that the user had
        // removed would come back each time.
        QVERIFY(!QFileInfo::exists(target + "/2.JTN"));
        QCOMPARE(ReadFile(target + "/1.___"), ReadFile(m_source + "/1.___"));
        QCOMPARE(ReadFile(target + "/4.___"), ReadFile(m_source + "/4.___"));
        QCOMPARE(ReadFile(target + "/JOTPAD.INI"), ReadFile(m_source + "/JOTPAD.INI"));
        // The new program goes into the existing name JOTPAD. A second file jotpad beside it would
        // leave the old program in place on a file system that tells letter cases apart.
        QCOMPARE(ReadFile(target + "/JOTPAD"), ReadFile(m_source + "/jotpad"));
        QVERIFY(!QFileInfo::exists(target + "/jotpad"));
        QCOMPARE(ReadFile(target + "/Deleted/20240506-140500-000 kept.JTN"), QByteArray("a deleted note"));
    }

    // The program of an older installation is running while the update copies over it.
    void updateOverRunningProgram()
    {
        const QString target = m_home + "/JOTPAD";
        QDir().mkpath(target);
        // A real program is needed here, because it must be able to run while its file is
        // replaced.
        QVERIFY(QFile::copy(JOTPAD_EXECUTABLE, target + "/jotpad"));
        QVERIFY(WriteFile(target + "/1.JTN", "my own note"));
        QProcess running;
        // The offscreen platform lets the program start without a display, and the changed
        // directories keep its files inside the temporary directory.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_tmp.path());
        env.insert("HOME", m_home);
        running.setProcessEnvironment(env);
        running.setWorkingDirectory(target);
        running.start(target + "/jotpad", {});
        QVERIFY(running.waitForStarted(10000));
        // The short wait lets a program that fails during startup end, so that the state check
        // notices it. If it had already stopped, the update below would prove nothing.
        QTest::qWait(300);
        QCOMPARE(running.state(), QProcess::Running);

        m_prompter->queueInput(target);
        Installer installer = makeInstaller();
        // Linux refuses to open a running executable for writing, so the new program has to arrive
        // as a new file under the old name. Outcome and content are stored now and compared after
        // the process has ended, because a failing QCOMPARE leaves the function at once.
        const Installer::Outcome outcome = installer.run();
        const QByteArray placed = ReadFile(target + "/jotpad");
        // The program first gets the chance to end by itself; only after 20 seconds is it killed.
        running.terminate();
        if (!running.waitForFinished(20000)) {
            running.kill();
            running.waitForFinished();
        }
        QCOMPARE(outcome, Installer::Outcome::Update);
        QCOMPARE(texts(), QStringList{Welcome});
        QCOMPARE(placed, ReadFile(m_source + "/jotpad"));
        QVERIFY(QFileInfo(target + "/jotpad").permissions() & QFileDevice::ExeOwner);
        QCOMPARE(ReadFile(target + "/READ_ME.1ST"), ReadFile(m_source + "/READ_ME.1ST"));
        // Hidden files are listed too, so a temporary file with a leading dot that was left in the
        // target would show up here.
        QCOMPARE(QDir(target).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")),
                 QStringList());
    }

    // Copies that fail (a target the user cannot write) are each named, and the older
    // files stay as they were. Run as an unprivileged user: permissions do not stop root.
    void updateReportsFailedCopies()
    {
        // As root, the test starts its own executable again as the user nobody, for this one
        // function, and judges the result of that child.
        if (::geteuid() == 0) {
            // The variable marks the child. If it is still root, it fails here instead of starting
            // yet another child without end.
            if (qEnvironmentVariableIsSet("ORVANE_UNPRIVILEGED_CHILD"))
                QFAIL("setpriv did not drop root");
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("setpriv is not installed");
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("ORVANE_UNPRIVILEGED_CHILD", "1");
            // The child makes its own temporary directory, so it needs a place where nobody may
            // write; the root user's own TMPDIR might not be one.
            env.insert("TMPDIR", "/tmp");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.setWorkingDirectory("/");
            // Supplementary groups are dropped as well, since they could still grant access. The
            // last argument makes QTest run only the named function.
            child.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  QCoreApplication::applicationFilePath(), "updateReportsFailedCopies"});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray out = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
            // An exit code of 0 is not enough, because a skipped test gives it too. Only the PASS
            // line proves that the checks ran.
            QVERIFY2(out.contains("PASS   : TestInstaller::updateReportsFailedCopies()"), out.constData());
            return;
        }
        const QString target = m_home + "/JOTPAD";
        QDir().mkpath(target);
        QVERIFY(WriteFile(target + "/jotpad", "old program"));
        QVERIFY(WriteFile(target + "/READ_ME.1ST", "old read-me"));
        QVERIFY(WriteFile(target + "/1.JTN", "my own note"));
        // Only the folder loses write permission, the files in it keep theirs. A copy must
        // therefore fail because it cannot add or replace an entry in the folder, and the old
        // content must survive that.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        m_prompter->queueInput(target);
        Installer installer = makeInstaller();
        const Installer::Outcome outcome = installer.run();
        // Restored directly after the run and before the first check, so that a failing check does
        // not leave a folder that the next init() cannot remove.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(outcome, Installer::Outcome::Update);
        const QStringList shown = texts();
        // Two names that exist in the target and two that do not: both kinds of failure must be
        // reported. The list is a selection, so the test looks for each text instead of comparing
        // all messages.
        for (const QString &name : {QStringLiteral("READ_ME.1ST"), QStringLiteral("jotpad"),
                                    QStringLiteral("JOTPAD.INI"), QStringLiteral("1.___")}) {
            const QString text = "Could not copy the file\n\"" + target + "/" + name
                + "\"\nYou may encounter errors running this program.";
            QVERIFY2(shown.contains(text), qPrintable(name + " not reported in: " + shown.join(" | ")));
        }
        QVERIFY(installer.failedCopies().contains(target + "/jotpad"));
        // Starts at 1 to pass over the welcome message; messages other than failed copies are not
        // judged.
        for (int i = 1; i < m_prompter->messages.size(); ++i) {
            if (m_prompter->messages.at(i).text.startsWith("Could not copy"))
                QCOMPARE(m_prompter->messages.at(i).kind, MessageKind::Error);
        }
        QCOMPARE(ReadFile(target + "/jotpad"), QByteArray("old program"));
        QCOMPARE(ReadFile(target + "/READ_ME.1ST"), QByteArray("old read-me"));
        QCOMPARE(ReadFile(target + "/1.JTN"), QByteArray("my own note"));
    }

    // The target is given through a symbolic link and with a trailing "/", so comparing the path
    // texts would not reveal that it is the source. The file list must stay the same, which also
    // means that no notes are made from the samples, but the menu entry is still written.
    void targetIsSourceCopiesNothing()
    {
        const QString link = m_tmp.path() + "/link-to-dist";
        QVERIFY(QFile::link(m_source, link));
        m_prompter->queueInput(link + "/");
        const QStringList before = QDir(m_source).entryList(QDir::Files);
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::AlreadyInPlace);
        QCOMPARE(QDir(m_source).entryList(QDir::Files), before);
        QCOMPARE(texts(), QStringList{Welcome});
        QVERIFY(QFileInfo::exists(ProgramItemFile({m_home + "/.local/share", m_home + "/.config"})));
    }

    // Missing files do not stop the installation. Each is named once with its path in the source,
    // although a sample would have served for two files in the target.
    void missingSourceFilesAreReported()
    {
        QFile::remove(m_source + "/JOTPAD.HLP");
        QFile::remove(m_source + "/3.___");
        m_prompter->queueInput(m_home + "/N");
        Installer installer = makeInstaller();
        QCOMPARE(installer.run(), Installer::Outcome::NewInstallation);
        QCOMPARE(texts(),
                 QStringList({Welcome,
                              "Could not find the file\n\"" + m_source
                                  + "/JOTPAD.HLP\"\nYou may encounter errors running this program.",
                              "Could not find the file\n\"" + m_source
                                  + "/3.___\"\nYou may encounter errors running this program."}));
        QVERIFY(QFileInfo::exists(m_home + "/N/JOTPAD.INI"));
        // Note 4 follows the missing sample 3, so its presence shows that the loop over the
        // samples went on.
        QVERIFY(QFileInfo::exists(m_home + "/N/4.JTN"));
        QVERIFY(!QFileInfo::exists(m_home + "/N/3.JTN"));
    }

    void failedMenuWrite_data()
    {
        QTest::addColumn<bool>("blockData");
        QTest::addColumn<bool>("blockConfig");
        QTest::addColumn<QStringList>("expected");
        const QString group = "Unable to create group.", icon = "Unable to create icon.";
        // The rows show what each message depends on. A blocked data directory alone already costs
        // the group and both icons; a blocked configuration directory costs the group only. When
        // both are blocked, the group message still comes once.
        QTest::newRow("nothing writable") << true << true << QStringList({group, icon, icon});
        QTest::newRow("items not writable") << true << false << QStringList({group, icon, icon});
        QTest::newRow("menu file not writable") << false << true << QStringList({group});
    }
    void failedMenuWrite()
    {
        QFETCH(bool, blockData);
        QFETCH(bool, blockConfig);
        QFETCH(QStringList, expected);
        // A plain file where a directory must go: no one can write below it.
        const QString blocker = m_tmp.path() + "/blocker";
        QVERIFY(WriteFile(blocker, "x"));
        m_prompter->queueInput(m_home + "/JOTPAD");
        // Built by hand because makeInstaller() sets menu paths that can be written. Home still
        // has to be set, or the proposal would use the real one.
        Installer installer(*m_prompter, m_drives, m_source);
        installer.setHomeDir(m_home);
        installer.setMenuPaths({blockData ? blocker + "/data" : m_home + "/data",
                                blockConfig ? blocker + "/config" : m_home + "/config"});
        QCOMPARE(installer.run(), Installer::Outcome::NewInstallation);
        QCOMPARE(texts(), QStringList{Welcome} + expected);
        // A failed menu entry is reported as information, not as an error, and the outcome remains
        // a new installation with its notes in place.
        for (int i = 1; i < m_prompter->messages.size(); ++i)
            QCOMPARE(m_prompter->messages.at(i).kind, MessageKind::Information);
        QVERIFY(QFileInfo::exists(m_home + "/JOTPAD/1.JTN"));
    }
};

// This main creates a QCoreApplication, which the child start above needs for
// applicationFilePath(), and it accepts a function name as argument. No display is needed.
QTEST_GUILESS_MAIN(TestInstaller)
#include "test_installer.moc"
