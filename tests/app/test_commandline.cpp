/*
 * Checks the command line from two sides. The tables for parse() and remote() hand argument lists
 * to the parser inside the test process and compare the request it returns, while program() starts
 * the built executable and looks at its exit code, its output and the files it leaves. Arguments
 * are read from left to right, toolkit options are passed over along with their values, and a few
 * words count only in first place. Commands for a running copy are stricter about stray words than
 * a plain start.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

// Both enums are used as table columns, which QTest stores by meta-type.
Q_DECLARE_METATYPE(orvane::CommandAction)
Q_DECLARE_METATYPE(orvane::RemoteVerb)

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
        // Puts the program's path in front, so each row lists only what a user types. The full
        // path also lets parse() check that the request's program name is cut down to "jotpad".
        auto row = [](const char *name, QStringList args, A action, const QString &bad = QString()) {
            QTest::newRow(name) << (QStringList{QStringLiteral("/usr/bin/jotpad")} + args) << action << bad;
        };
        row("nothing", {}, A::Run);
        row("words are ignored", {"notes.txt"}, A::Run);
        row("lone dash is a word", {"-"}, A::Run);
        row("SETUP", {"SETUP"}, A::Install);
        // The word is matched without regard to case, but only as the first argument; "x SETUP"
        // below is an ordinary start.
        row("setup in small letters", {"sEtUp"}, A::Install);
        row("SETUP wins over what follows", {"SETUP", "--bogus"}, A::Install);
        row("SETUP second is nothing", {"x", "SETUP"}, A::Run);
        row("help file of the menu", {"--show-help"}, A::ShowHelpFile);
        row("--help", {"--help"}, A::PrintUsage);
        row("-h", {"-h"}, A::PrintUsage);
        row("--version", {"--version"}, A::PrintVersion);
        row("-v", {"-v"}, A::PrintVersion);
        row("help after a word", {"x", "--help"}, A::PrintUsage);
        // SETUP is no longer first here, so it is just a word and the option decides.
        row("help before SETUP", {"--help", "SETUP"}, A::PrintUsage);
        row("unknown long", {"--bogus"}, A::BadOption, "--bogus");
        row("unknown short", {"-x"}, A::BadOption, "-x");
        row("--help= is not --help", {"--help=1"}, A::BadOption, "--help=1");
        // The same option is accepted in first place, so its position alone makes it unknown here.
        row("show-help only first", {"x", "--show-help"}, A::BadOption, "--show-help");
        // The first option that settles the matter wins, whatever follows: a bad one hides a later
        // --help, and --version hides a later bad one.
        row("first decides: bad then help", {"--bogus", "--help"}, A::BadOption, "--bogus");
        row("first decides: version then bad", {"--version", "--bogus"}, A::PrintVersion);
        row("after -- nothing is an option", {"--", "--bogus"}, A::Run);
        row("toolkit option with value", {"-platform", "offscreen"}, A::Run);
        // The option -style takes the next argument as its value, so --help is used up here and
        // the program simply runs.
        row("toolkit value not taken as option", {"-style", "--help"}, A::Run);
        // With "=" the value sits in the same argument, so the next one is read as an option
        // again. Two dashes work as well as one for toolkit options.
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
    // Commands for the running copy: what each takes, and the calls refused with the usage.
    void remote_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<RemoteVerb>("verb");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromInput");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("offending");
        using A = CommandAction;
        using V = RemoteVerb;
        // Marks a row that expects no refusal; remote() then does not look at the request's
        // problem at all.
        const int none = -1;
        auto row = [](const char *name, QStringList args, A action, V verb, const QString &text, bool input,
                      int problem, const QString &bad) {
            QTest::newRow(name) << (QStringList{QStringLiteral("jotpad")} + args) << action << verb << text << input
                                << problem << bad;
        };
        // Held as plain ints so that one column can carry either a problem or the -1 for none.
        const int unknown = int(CallProblem::UnknownOption), missing = int(CallProblem::MissingText),
                  extra = int(CallProblem::ExtraWord), two = int(CallProblem::TwoCommands);
        row("new alone", {"--new"}, A::Remote, V::NewNote, "", false, none, "");
        row("new with text", {"--new", "hello"}, A::Remote, V::NewNote, "hello", false, none, "");
        row("new text of words", {"--new", "buy milk"}, A::Remote, V::NewNote, "buy milk", false, none, "");
        // A lone dash means the text is to come from the input: the flag is set and the text
        // itself stays empty.
        row("new from input", {"--new", "-"}, A::Remote, V::NewNote, "", true, none, "");
        // The "=" form is the way to give a new note a text that begins with a dash.
        row("new with =", {"--new=-5 degrees"}, A::Remote, V::NewNote, "-5 degrees", false, none, "");
        row("new empty text", {"--new", ""}, A::Remote, V::NewNote, "", false, none, "");
        // The text of --new is optional, so an argument with a dash is not taken for it. Here
        // -style is read as a toolkit option with "fusion" as its value, and the note stays empty.
        row("new then toolkit option", {"--new", "-style", "fusion"}, A::Remote, V::NewNote, "", false, none, "");
        row("show-all", {"--show-all"}, A::Remote, V::ShowAll, "", false, none, "");
        row("hide-all", {"--hide-all"}, A::Remote, V::HideAll, "", false, none, "");
        row("toggle", {"--toggle"}, A::Remote, V::Toggle, "", false, none, "");
        row("main-window", {"--main-window"}, A::Remote, V::MainWindow, "", false, none, "");
        row("list", {"--list"}, A::Remote, V::List, "", false, none, "");
        row("find", {"--find", "milk"}, A::Remote, V::Find, "milk", false, none, "");
        // Unlike --new, --find must have a text, so it takes the next argument even when that
        // looks like an option.
        row("find takes a dash text", {"--find", "-x"}, A::Remote, V::Find, "-x", false, none, "");
        row("find with =", {"--find=milk"}, A::Remote, V::Find, "milk", false, none, "");
        // The verb must be None again, although --list was read before --help.
        row("help still wins after a command", {"--list", "--help"}, A::PrintUsage, V::None, "", false, none, "");
        row("SETUP first keeps its meaning", {"SETUP", "--new", "x"}, A::Install, V::None, "", false, none, "");
        row("find without text", {"--find"}, A::BadOption, V::None, "", false, missing, "--find");
        // A plain start ignores stray words, but beside a command they are refused: an unquoted
        // "buy milk" would otherwise lose its second half.
        row("a second word would be lost", {"--new", "buy", "milk"}, A::BadOption, V::None, "", false, extra, "milk");
        // The stray word comes before the command, so it can only be refused once the command has
        // been seen.
        row("a word before the command", {"notes", "--list"}, A::BadOption, V::None, "", false, extra, "notes");
        // After "--" an argument is no longer an option, but it still counts as a word too many
        // beside a command.
        row("a word after --", {"--toggle", "--", "x"}, A::BadOption, V::None, "", false, extra, "x");
        row("two commands", {"--show-all", "--hide-all"}, A::BadOption, V::None, "", false, two, "--hide-all");
        // Repeating the same command is refused like two different ones, and the second one is
        // reported.
        row("two news", {"--new", "a", "--new", "b"}, A::BadOption, V::None, "", false, two, "--new");
        row("no text for list", {"--list=1"}, A::BadOption, V::None, "", false, unknown, "--list=1");
        row("unknown beside a command", {"--new", "x", "--bogus"}, A::BadOption, V::None, "", false, unknown, "--bogus");
    }

    void remote()
    {
        QFETCH(QStringList, args);
        QFETCH(CommandAction, action);
        QFETCH(RemoteVerb, verb);
        QFETCH(QString, text);
        QFETCH(bool, fromInput);
        QFETCH(int, problem);
        QFETCH(QString, offending);
        const CommandRequest request = ParseCommandLine(args);
        QCOMPARE(request.action, action);
        QCOMPARE(request.verb, verb);
        QCOMPARE(request.text, text);
        QCOMPARE(request.textFromInput, fromInput);
        if (problem >= 0)
            QCOMPARE(int(request.problem), problem);
        QCOMPARE(request.offending, offending);
        // The word for a verb must lead back to the same verb. A verb added to only one of the two
        // functions fails here once it has a row.
        if (verb != RemoteVerb::None)
            QCOMPARE(RemoteVerbFromWord(RemoteVerbWord(verb)), verb);
    }

    void program_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // The texts for both streams are beginnings, not whole outputs; an empty one means that
        // the stream must stay empty.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: jotpad [SETUP | --help | --version]\n" << "";
        // The version number is spelled out, so this row has to change along with it.
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Orvane Notes 1.12\n" << "";
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << UsageErrorExit << ""
                                 << "jotpad: unrecognized option '--frobnicate'\nUsage: jotpad [SETUP";
        // Refused before any copy is looked for: nothing starts, nothing is written.
        QTest::newRow("two words for a note") << QStringList{"--new", "buy", "milk"} << UsageErrorExit << ""
                                              << "jotpad: extra word 'milk'";
        QTest::newRow("find without text") << QStringList{"--find"} << UsageErrorExit << ""
                                           << "jotpad: option '--find' requires a text";
        // The arguments themselves are well formed; the length of the text is what gets refused,
        // and the message gives the count. No running copy is needed to find that out.
        QTest::newRow("text over the limit") << QStringList{"--new", QString(32768, u'x')} << 1 << ""
                                             << "The text is too long for a note: 32768 characters";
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
        // Without a display, a program that tried to open a window before answering would fail.
        // With XDG_DATA_HOME gone, the data directory falls back to a place under HOME, where the
        // last check would notice it.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        // Files written by a relative name would land in the watched directory too.
        p.setWorkingDirectory(home.path());
        p.start(QStringLiteral(JOTPAD_EXECUTABLE), args);
        // This also fails when the executable could not be started.
        QVERIFY(p.waitForFinished(20000));
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        // Comes before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
        else
            QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        if (err.isEmpty())
            QCOMPARE(stdErr, QString());
        else
            QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
        // Hidden entries are listed as well, because settings and data usually go into directories
        // whose names begin with a dot.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// No GUI application is made, so these tests run without a display, as the program they start
// does.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
