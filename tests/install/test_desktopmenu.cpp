/*
 * Checks the menu group made for an installed program: the program item, the help item, the
 * group's directory file and the menu file that ties them together. CreateProgramGroup writes them
 * below the data and config folders, taken from the environment or passed in, and returns a list
 * of messages that is empty on success. The tests compare the written text, start the items with
 * gio against a recorder script, and let the disk fill up midway.
 */
#include "InstallFixture.h"
#include "tests/support/Files.h"
#include "tests/support/DiskFull.h"

#include "install/DesktopMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

class TestDesktopMenu : public QObject
{
    Q_OBJECT

private slots:
    // The expected lines are escaped twice, once for the quoted argument and once for the entry's
    // string value. A quote becomes \" and then \\", and a single backslash becomes two and then
    // four. A percent sign is doubled instead, since a single one starts a field code such as %f.
    void quoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "/opt/jotpad" << "\"/opt/jotpad\"";
        QTest::newRow("blank") << "/My Notes/jotpad" << "\"/My Notes/jotpad\"";
        QTest::newRow("quote") << "/a\"b" << "\"/a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << "/$HOME/`x`" << "\"/\\\\$HOME/\\\\`x\\\\`\"";
        QTest::newRow("backslash") << "/a\\b" << "\"/a\\\\\\\\b\"";
        QTest::newRow("percent") << "/100%/%f" << "\"/100%%/%%f\"";
    }
    void quoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, line);
        QCOMPARE(QuoteExecArgument(argument), line);
    }

    void defaultsWhenUnsetOrRelative_data()
    {
        QTest::addColumn<QByteArray>("value");
        // Null means that both variables are removed; the relative value is set for both and has
        // to be ignored.
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("relative") << QByteArray("relative/dir");
    }
    void defaultsWhenUnsetOrRelative()
    {
        QFETCH(QByteArray, value);
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        if (value.isNull()) {
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_DATA_HOME", value);
            qputenv("XDG_CONFIG_HOME", value);
        }
        const DesktopMenuPaths p = DesktopMenuPaths::fromEnvironment();
        QCOMPARE(p.dataHome, home.path() + "/.local/share");
        QCOMPARE(p.configHome, home.path() + "/.config");
    }

    void entriesFromEnvironmentValidate()
    {
        QTemporaryDir tmp;
        // Both variables have to be set before CreateProgramGroup is called without paths, or it
        // would write to the real folders of the user.
        qputenv("XDG_DATA_HOME", (tmp.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toUtf8());
        QCOMPARE(CreateProgramGroup("/opt/JOTPAD"), QStringList());
        // The same folders put together by hand, so that the files are looked for where the
        // environment said and not where the code under test says.
        const DesktopMenuPaths p{tmp.path() + "/data", tmp.path() + "/config"};
        QCOMPARE(ProgramItemFile(p), tmp.path() + "/data/applications/orvane-technology-orvane-notes-pro.desktop");
        QCOMPARE(GroupMenuFile(p), tmp.path() + "/config/menus/applications-merged/orvane-technology.menu");
        const QByteArray menu = ReadFile(GroupMenuFile(p));
        QVERIFY(menu.contains("<Name>Orvane Technology</Name>"));
        // The menu refers to the other files by name only, so these names have to agree with the
        // files written beside it.
        QVERIFY(menu.contains("<Directory>orvane-technology.directory</Directory>"));
        QVERIFY(menu.contains("<Filename>orvane-technology-orvane-notes-pro.desktop</Filename>"));
        QVERIFY(menu.contains("<Filename>orvane-technology-orvane-notes-help.desktop</Filename>"));
        QVERIFY(ReadFile(GroupDirectoryFile(p)).contains("Name=Orvane Technology\n"));
        QVERIFY(ReadFile(ProgramItemFile(p)).contains("Name=Orvane Notes Pro\n"));
        QVERIFY(ReadFile(HelpItemFile(p)).contains("Name=Orvane Notes Help\n"));

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        // Skipped only here, after the checks that need no outside tool.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        for (const QString &file : {ProgramItemFile(p), HelpItemFile(p), GroupDirectoryFile(p)}) {
            QProcess v;
            v.start(validator, {file});
            QVERIFY(v.waitForFinished(10000));
            QVERIFY2(v.exitCode() == 0, v.readAllStandardOutput().constData());
        }
    }

    // The item starts the program at a path full of shell and entry specials,
    // exactly once and with the help option.
    void awkwardPathStartsTheProgram()
    {
        const QString launcher = QStandardPaths::findExecutable("gio");
        if (launcher.isEmpty())
            QSKIP("gio is not installed");
        QTemporaryDir tmp;
        // Holds blanks, quotes, a percent sign, a dollar sign, backticks and a backslash, so a
        // single wrong escape leads to another path or to none.
        const QString target = tmp.path() + "/My \"Notes\" 100% $HOME `id` a\\b";
        QVERIFY(QDir().mkpath(target));
        const QString record = tmp.path() + "/args.txt";
        WriteRecorder(target + "/jotpad", record);
        const DesktopMenuPaths p{tmp.path() + "/data", tmp.path() + "/config"};
        QCOMPARE(CreateProgramGroup(target, p), QStringList());

        // Both items start the same program. The record has one line for the program item and a
        // second line with the option for the help item.
        for (const auto &[file, expected] :
             {std::pair{ProgramItemFile(p), target + "/jotpad\n"},
              std::pair{HelpItemFile(p), target + "/jotpad\n" + ShowHelpOption + "\n"}}) {
            // The record of the previous item has to go, or the wait below would be satisfied by
            // it at once.
            QFile::remove(record);
            QProcess gio;
            gio.start(launcher, {"launch", file});
            QVERIFY(gio.waitForFinished(10000));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 10000);
            // The record may be seen while the script is still writing; the pause lets it finish
            // before it is read.
            QTest::qWait(100);
            QCOMPARE(QString::fromUtf8(ReadFile(record)), expected);
        }

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (!validator.isEmpty()) {
            QProcess v;
            v.start(validator, {ProgramItemFile(p)});
            QVERIFY(v.waitForFinished(10000));
            QVERIFY2(v.exitCode() == 0, v.readAllStandardOutput().constData());
        }
    }

    // A disk that fills while the entries are written: told, and an entry written before
    // stays whole instead of being left empty or cut.
    void fullDiskTold()
    {
        QTemporaryDir tmp;
        const DesktopMenuPaths p{tmp.path() + "/data", tmp.path() + "/config"};
        // A first, undisturbed run provides the entry that the second one must not damage.
        QCOMPARE(CreateProgramGroup("/opt/JOTPAD", p), QStringList());
        const QString item = ProgramItemFile(p);
        const QByteArray was = ReadFile(item);
        QVERIFY(was.contains("Name=Orvane Notes Pro\n"));

        QStringList told{};
        {
            // The limit ends with this block, so the files are read again afterwards under normal
            // conditions.
            orvane::testing::DiskFullAfter full(40);
            QVERIFY(full.ok());
            // Another target folder gives the entries a different content, so an item equal to the
            // old one proves that it was kept and not written anew.
            told = CreateProgramGroup("/srv/another/JOTPAD", p);
        }

        QVERIFY(!told.isEmpty());
        // Which message comes depends on the write that failed, so either one will do.
        QVERIFY(told.contains(QStringLiteral("Unable to create icon.")) || told.contains(QStringLiteral("Unable to create group.")));
        QCOMPARE(ReadFile(item), was);
    }
};

// Nothing here opens a window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDesktopMenu)
#include "test_desktopmenu.moc"
