/*
 * Checks command line handling twice: ParseCommandLine is called directly on a table of argument
 * lists, then the built program is run as a child process. The first half shows which argument
 * decides the action and which one is reported as offending. The second half checks exit code,
 * both output streams and that the home directory stays empty. Each test function takes its rows
 * from the function of the same name ending in _data.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

// Lets the enum travel through QVariant, which the test table's columns and QFETCH depend on.
Q_DECLARE_METATYPE(orvane::CommandAction)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<QString>("offending");
        using A = CommandAction;
        // Puts a full program path ahead of each row's arguments, as argv would have it. parse()
        // then expects the bare name "jotpad" in every result.
        auto row = [](const char *name, QStringList args, A action, const QString &bad = QString()) {
            QTest::newRow(name) << (QStringList{QStringLiteral("/usr/bin/jotpad")} + args) << action << bad;
        };
        row("nothing", {}, A::Run);
        row("words are ignored", {"notes.txt"}, A::Run);
        row("lone dash is a word", {"-"}, A::Run);
        row("SETUP", {"SETUP"}, A::Install);
        row("setup in small letters", {"sEtUp"}, A::Install);
        // SETUP counts in first place alone, and there it ends the search, so the bad option
        // behind it is not reported.
        row("SETUP wins over what follows", {"SETUP", "--bogus"}, A::Install);
        row("SETUP second is nothing", {"x", "SETUP"}, A::Run);
        row("help file of the menu", {"--show-help"}, A::ShowHelpFile);
        row("--help", {"--help"}, A::PrintUsage);
        row("-h", {"-h"}, A::PrintUsage);
        row("--version", {"--version"}, A::PrintVersion);
        row("-v", {"-v"}, A::PrintVersion);
        row("help after a word", {"x", "--help"}, A::PrintUsage);
        row("help before SETUP", {"--help", "SETUP"}, A::PrintUsage);
        row("unknown long", {"--bogus"}, A::BadOption, "--bogus");
        row("unknown short", {"-x"}, A::BadOption, "-x");
        row("--help= is not --help", {"--help=1"}, A::BadOption, "--help=1");
        row("show-help only first", {"x", "--show-help"}, A::BadOption, "--show-help");
        // Scanning stops at the first option that settles the matter: here the bad one, in the
        // next row --version.
        row("first decides: bad then help", {"--bogus", "--help"}, A::BadOption, "--bogus");
        row("first decides: version then bad", {"--version", "--bogus"}, A::PrintVersion);
        row("after -- nothing is an option", {"--", "--bogus"}, A::Run);
        row("toolkit option with value", {"-platform", "offscreen"}, A::Run);
        // -style takes the following argument as its value, so --help is swallowed and the program
        // runs. In the next row the value is joined with =, which leaves --help to be read as an
        // option.
        row("toolkit value not taken as option", {"-style", "--help"}, A::Run);
        row("toolkit option with =", {"--platform=xcb", "--help"}, A::PrintUsage);
        row("session restart", {"-session", "1234_5"}, A::Run);
        row("toolkit flag", {"-reverse"}, A::Run);
        row("toolkit flag takes no value", {"-reverse=1"}, A::BadOption, "-reverse=1");
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandAction, action);
        QFETCH(QString, offending);
        const CommandRequest request = ParseCommandLine(args);
        QCOMPARE(request.action, action);
        QCOMPARE(request.offending, offending);
        QCOMPARE(request.program, QStringLiteral("jotpad"));
    }

    // The real program, with no display at all: it answers and ends, writing nothing.
    void program_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: jotpad [SETUP | --help | --version]\n" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Orvane Notes 1.12\n" << "";
        // The expected texts are beginnings, not whole outputs, which is why this one can stop in
        // mid-line.
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << UsageErrorExit << ""
                                 << "jotpad: unrecognized option '--frobnicate'\nUsage: jotpad [SETUP";
    }

    void program()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the child has no display to connect to and no platform plugin
        // chosen for it, and its data directory falls back to the temporary home.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(QStringLiteral(JOTPAD_EXECUTABLE), args);
        QVERIFY(p.waitForFinished(20000));
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        // Every string starts with an empty one, so an expected silence needs an exact comparison.
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
        else
            QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        if (err.isEmpty())
            QCOMPARE(stdErr, QString());
        else
            QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
        // Hidden entries are listed too, so a stray settings or cache directory would show up.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// Needs no display for itself, since it creates a QCoreApplication and no widgets.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
