/*
 * Checks the desktop entry that starts the program at login: where it is put, what it holds, and
 * when it counts as switched on. The tests write real files below temporary folders, given either
 * directly as data and config folders or through HOME and XDG_CONFIG_HOME. Where the tools are
 * installed, the entry is also run through desktop-file-validate and started with gio, with the
 * recorder script in the program's place.
 */
#include "InstallFixture.h"
#include "tests/support/Files.h"

#include "install/AutostartEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Returns an empty string when the entry is valid and otherwise the reason. A missing validator is
// a reason as well, so the calling test then fails and is not skipped.
QString Validate(const QString &file)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate is not installed");
    QProcess v;
    v.start(validator, {file});
    if (!v.waitForFinished(10000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString out = QString::fromUtf8(v.readAllStandardOutput() + v.readAllStandardError());
    // An exit code of 0 is not enough: warnings leave it at 0 but are printed, so any output
    // counts as a problem.
    return v.exitCode() == 0 && out.trimmed().isEmpty() ? QString() : out;
}

} // namespace

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private slots:
    // The entry starts exactly the program at its path, whatever the path holds; it
    // validates, reads back as on, and is gone when switched off.
    void entryStartsTheProgram_data()
    {
        // The name is a path below the temporary folder, and its folders are created along with
        // the script. Each row holds characters that have a meaning in an entry, in its Exec line
        // or in a shell and that have to reach the system unchanged.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "JOTPAD/jotpad";
        QTest::newRow("blanks") << "My Notes/jot pad";
        QTest::newRow("quotes") << "it's \"mine\"/jotpad";
        QTest::newRow("shell specials") << "$HOME `id` a\\b/jotpad";
        QTest::newRow("percent") << "100% sure/%f jotpad";
        QTest::newRow("non-ASCII") << "Notizen für Jürgen/ノート";
        QTest::newRow("equals and semicolon") << "a=b;c/#jotpad";
    }
    void entryStartsTheProgram()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        const QString program = tmp.path() + u'/' + name;
        const QString record = tmp.path() + "/started.txt";
        // The script has to be in place before the entry is launched, and its record does not
        // exist until it has run.
        WriteRecorder(program, record);
        const AutostartEntry entry(program, {tmp.path() + "/data", tmp.path() + "/config"});
        QCOMPARE(entry.file(), tmp.path() + "/config/autostart/orvane-notes.desktop");
        QVERIFY(!entry.isEnabled());

        QVERIFY(entry.enable());
        QVERIFY(entry.isEnabled());
        QCOMPARE(QString::fromUtf8(ReadFile(entry.file())), entry.text());
        const QString problems = Validate(entry.file());
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        const QByteArray text = ReadFile(entry.file());
        // The line breaks on both sides make sure that the whole line is matched and not the end
        // of another key or the start of a longer value.
        QVERIFY(text.contains("\nName=Orvane Notes\n"));
        QVERIFY(text.contains("\nIcon=com.orvane.Notes\n"));

        const QString launcher = QStandardPaths::findExecutable("gio");
        if (!launcher.isEmpty()) {
            QProcess gio;
            gio.start(launcher, {"launch", entry.file()});
            QVERIFY(gio.waitForFinished(10000));
            // gio may return before the program it started has written anything, so the record is
            // polled for up to 10 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 10000);
            QTest::qWait(100);
            // One line only: the program was started by its exact path and without an argument.
            QCOMPARE(QString::fromUtf8(ReadFile(record)), program + u'\n');
        }

        QVERIFY(entry.disable());
        QVERIFY(!QFileInfo::exists(entry.file()));
        QVERIFY(!entry.isEnabled());
        // Switching off what is already off counts as success.
        QVERIFY(entry.disable());
    }

    void folderFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("folder");   // under the temporary home
        QTest::newRow("set") << QByteArray("/cfg") << "/cfg/autostart";
        // A null value stands for a variable that is not set at all, which the test tells apart
        // with isNull.
        QTest::newRow("unset") << QByteArray() << "/.config/autostart";
        // A relative folder is ignored and the default below the home used, just as if the
        // variable were unset.
        QTest::newRow("relative") << QByteArray("cfg") << "/.config/autostart";
    }
    void folderFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, folder);
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        if (value.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", value.startsWith('/') ? home.path().toUtf8() + value : value);
        const AutostartEntry entry("/opt/JOTPAD/jotpad");
        QCOMPARE(entry.file(), home.path() + folder + "/orvane-notes.desktop");
        QVERIFY(entry.enable());
        QVERIFY(QFileInfo(home.path() + folder + "/orvane-notes.desktop").isFile());
        // A second object, which took no part in enabling, has to see the entry, so the state must
        // come from the file.
        QVERIFY(AutostartEntry("/opt/JOTPAD/jotpad").isEnabled());
    }

    // What is in the file decides, and only an entry that starts this program counts.
    void stateReadFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file
        QTest::addColumn<bool>("enabled");
        const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Orvane Notes\n"
                                "Exec=\"/opt/My Notes/jotpad\"\n";
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("ours") << ours << true;
        QTest::newRow("ours, spaced around =") << QByteArray("[Desktop Entry]\nExec = \"/opt/My Notes/jotpad\"\n") << true;
        // Hidden=true switches an entry off although its Exec line still names this program.
        QTest::newRow("switched off") << ours + "Hidden=true\n" << false;
        // The entry is valid but starts a program at another path, so this copy is not the one
        // switched on.
        QTest::newRow("another copy") << QByteArray("[Desktop Entry]\nExec=\"/home/u/JOTPAD/jotpad\"\n") << false;
        // Exec counts only in the [Desktop Entry] group; here it belongs to an action.
        QTest::newRow("Exec in another group") << QByteArray("[Desktop Entry]\nType=Application\n"
                                                             "[Desktop Action x]\nExec=\"/opt/My Notes/jotpad\"\n") << false;
        QTest::newRow("commented out") << QByteArray("[Desktop Entry]\n#Exec=\"/opt/My Notes/jotpad\"\n") << false;
        QTest::newRow("not an entry") << QByteArray("\x01\x02garbage") << false;
    }
    void stateReadFromTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QTemporaryDir tmp;
        // The config folder is the temporary folder itself, so the entry is expected in its
        // "autostart" folder.
        const AutostartEntry entry("/opt/My Notes/jotpad", {tmp.path(), tmp.path()});
        if (!content.isEmpty()) {
            QVERIFY(QDir().mkpath(tmp.path() + "/autostart"));
            QVERIFY(WriteFile(entry.file(), content));
        }
        QCOMPARE(entry.isEnabled(), enabled);
    }

    // A failed write says so and leaves no entry behind; a failed removal says so.
    void failuresAreReported()
    {
        QTemporaryDir tmp;
        // A regular file where the config folder should be: no folder can be created below it, so
        // the write has to fail.
        QVERIFY(WriteFile(tmp.path() + "/notadir", "x"));
        const AutostartEntry blocked("/opt/jotpad", {tmp.path(), tmp.path() + "/notadir"});
        QVERIFY(!blocked.enable());
        QVERIFY(!blocked.isEnabled());

        const AutostartEntry stuck("/opt/jotpad", {tmp.path(), tmp.path() + "/cfg"});
        // A folder that is not empty takes the place of the entry. A file cannot replace it and
        // removing it as a file fails, so both calls have to report failure, and the folder has to
        // be there afterwards.
        QVERIFY(QDir().mkpath(stuck.file() + "/inside"));
        QVERIFY(!stuck.enable());
        QVERIFY(!stuck.disable());
        QVERIFY(QFileInfo(stuck.file()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostartentry.moc"
