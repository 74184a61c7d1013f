/*
 * Turns the program's arguments into one CommandRequest and makes the texts printed in answer to a
 * call. ParseCommandLine tests the first argument for the two special modes, then walks the rest
 * from left to right, sorting them into plain words, help and version, commands for the running
 * copy, and options of the Qt toolkit. The toolkit's options are recognised just far enough to
 * step over them with their values. A bad call comes back through Refused with the problem and the
 * argument at fault, which BadOptionText turns into a message. RemoteOptions ties together option,
 * word and verb, so parsing and the two word conversions agree.
 */
#include "app/CommandLine.h"

#include "install/DesktopMenu.h"
#include "shared/StringResources.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace orvane {

namespace {

// The toolkit's own options, taken by QApplication; with one dash or two.
const char *const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "name",
};
// A flag takes no value, so its name must not be followed by "=".
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// 0: not a toolkit option; 1: it stands alone; 2: it takes the next argument too.
int QtOptionWidth(const QString &arg)
{
    // Needs an argument that starts with a dash. "-style" and "--style" both become "style".
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    const bool inlineValue = eq >= 0;
    if (inlineValue)
        name.truncate(eq);
    // Counted just in the form with "="; without a value it falls through to 0 and the caller
    // refuses it.
    if (name == QLatin1String("qmljsdebugger") && inlineValue)
        return 1;
    for (const char *option : QtOptionsWithValue) {
        // "-style=fusion" fills one argument, "-style fusion" two.
        if (name == QLatin1String(option))
            return inlineValue ? 1 : 2;
    }
    for (const char *flag : QtFlags) {
        // "--sync" gives 1, but "--sync=1" gives 0 and so ends as an unknown option.
        if (name == QLatin1String(flag) && !inlineValue)
            return 1;
    }
    return 0;
}

QString ProgramName(const QStringList &arguments)
{
    // An empty argument list or a first argument ending in a slash gives no file name, so the
    // fixed name stands in and messages still have a name to begin with.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("jotpad") : name;
}

struct RemoteOption
{
    const char *option;
    const char *word;
    RemoteVerb verb;
};
// A new command needs a row here to be parsed and to travel as a word. None has no row: it stands
// for "no command" in both directions.
const RemoteOption RemoteOptions[] = {
    {"--new", "new", RemoteVerb::NewNote},
    {"--show-all", "show-all", RemoteVerb::ShowAll},
    {"--hide-all", "hide-all", RemoteVerb::HideAll},
    {"--toggle", "toggle", RemoteVerb::Toggle},
    {"--main-window", "main-window", RemoteVerb::MainWindow},
    {"--list", "list", RemoteVerb::List},
    {"--find", "find", RemoteVerb::Find},
};

// Works on its own copy of the request. The program name stays for the message, while verb and
// text are cleared: after "--new Milk --bogus" nothing of the new note is left for a caller to act
// on.
CommandRequest Refused(CommandRequest request, CallProblem problem, const QString &offending)
{
    request.action = CommandAction::BadOption;
    request.problem = problem;
    request.offending = offending;
    request.verb = RemoteVerb::None;
    request.text.clear();
    request.textFromInput = false;
    return request;
}

} // namespace

QString RemoteVerbWord(RemoteVerb verb)
{
    for (const RemoteOption &o : RemoteOptions) {
        if (o.verb == verb)
            return QLatin1String(o.word);
    }
    // Reached for None, which has no row: the word is then a null string.
    return QString();
}

RemoteVerb RemoteVerbFromWord(const QString &word)
{
    for (const RemoteOption &o : RemoteOptions) {
        if (word == QLatin1String(o.word))
            return o.verb;
    }
    return RemoteVerb::None;
}

bool IsInstallationMode(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return false;
    QString first = arguments.at(1);
    // Folds the letters a to z alone, on a copy, so the result does not hang on the locale:
    // "Setup" and "setup" both become "SETUP".
    for (QChar &c : first) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return first == QLatin1String("SETUP");
}

bool IsShowHelpMode(const QStringList &arguments)
{
    // Unlike SETUP, this option is compared with its letter case.
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String(ShowHelpOption);
}

CommandRequest ParseCommandLine(const QStringList &arguments)
{
    CommandRequest request;
    // Filled before the first return, because the usage and the error messages need it whatever
    // the outcome.
    request.program = ProgramName(arguments);
    // The first parameter keeps the meaning it always had, whatever follows.
    if (IsInstallationMode(arguments)) {
        request.action = CommandAction::Install;
        return request;
    }
    if (IsShowHelpMode(arguments)) {
        request.action = CommandAction::ShowHelpFile;
        return request;
    }
    // The first option that decides wins, as with getopt. A command takes one call
    // of its own: a word beside it, which the program alone ignores, would be lost.
    QString firstWord;
    // i may also move inside the body, past arguments that belong to an option. With "-style
    // fusion --new Milk", the toolkit option moves i from 1 to 2, the loop goes on at 3 with
    // --new, and that takes 4 as its text.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Nothing after "--" is read as an option. The word behind it is noted just so that a
        // command can be refused for it: "--new -- -x" ends as ExtraWord with "-x".
        if (arg == QLatin1String("--")) {
            if (firstWord.isEmpty() && i + 1 < arguments.size())
                firstWord = arguments.at(i + 1);
            break;
        }
        // A lone "-" and an empty argument count as words too. Words are noted here and judged
        // after the loop, since the command may still follow.
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            if (firstWord.isEmpty())
                firstWord = arg;
            continue;
        }
        // Takes effect even after a command: "--new Milk --help" prints the usage, so verb and
        // text are cleared again. An unknown option further left has already been refused by then,
        // and "--find --help" never gets here, because --find takes the next argument as its text.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            request.action = CommandAction::PrintUsage;
            request.verb = RemoteVerb::None;
            request.text.clear();
            request.textFromInput = false;
            return request;
        }
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            request.action = CommandAction::PrintVersion;
            request.verb = RemoteVerb::None;
            request.text.clear();
            request.textFromInput = false;
            return request;
        }
        // Cut at the first "=", so "--find=a=b" gives the name "--find" and the text "a=b".
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        const RemoteOption *remote = nullptr;
        for (const RemoteOption &o : RemoteOptions) {
            if (name == QLatin1String(o.option))
                remote = &o;
        }
        if (remote) {
            // The same command given twice is refused as well.
            if (request.verb != RemoteVerb::None)
                return Refused(request, CallProblem::TwoCommands, arg);
            const bool takesText = remote->verb == RemoteVerb::NewNote || remote->verb == RemoteVerb::Find;
            // "--list=3" is refused as a whole, since --list has no use for a value.
            if (eq >= 0 && !takesText)
                return Refused(request, CallProblem::UnknownOption, arg);
            request.action = CommandAction::Remote;
            request.verb = remote->verb;
            // A text after "=" is taken literally and the next argument is left alone: "--new=-"
            // makes a note holding "-" and does not read standard input. "--find=" passes with an
            // empty text, as MissingText is raised just for the form without "=".
            if (eq >= 0) {
                request.text = arg.mid(eq + 1);
            } else if (remote->verb == RemoteVerb::Find) {
                if (i + 1 >= arguments.size())
                    return Refused(request, CallProblem::MissingText, arg);
                // Taken even when it starts with a dash, because --find must have a text: "--find
                // --list" looks for "--list".
                request.text = arguments.at(++i);
            } else if (takesText && i + 1 < arguments.size()) {
                // The text of a new note is optional: what follows is taken unless it is an option.
                const QString &next = arguments.at(i + 1);
                if (next == QLatin1String("-")) {
                    request.textFromInput = true;
                    // Step over the "-", or the next round would note it as an extra word and
                    // refuse the call.
                    ++i;
                } else if (!next.startsWith(QLatin1Char('-'))) {
                    request.text = next;
                    ++i;
                }
            }
            continue;
        }
        const int width = QtOptionWidth(arg);
        if (width == 0)
            return Refused(request, CallProblem::UnknownOption, arg);
        // The loop's own step covers the option, this one its value. When the value is missing at
        // the end, i passes the last index and the loop simply stops; the complaint is left to the
        // toolkit.
        i += width - 1;
    }
    // Judged here because the word may stand before or after the command: "--new Milk eggs" and
    // "eggs --list" are both refused for "eggs". Without a command, words change nothing and the
    // action stays Run. The test is isNull, so an empty argument that is not null still counts as
    // a word.
    if (request.verb != RemoteVerb::None && !firstWord.isNull())
        return Refused(request, CallProblem::ExtraWord, firstWord);
    return request;
}

QString UsageText(const QString &program)
{
    // One arg call fills every %1, so the program name appears in both usage lines.
    return QCoreApplication::translate("orvane::CommandLine",
               "Usage: %1 [SETUP | --help | --version]\n"
               "  or:  %1 COMMAND\n"
               "Sticky notes on the desktop: up to 100 notes, each in its own window.\n"
               "\n"
               "  SETUP          install a copy of the program into a directory you choose\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "A COMMAND goes to the running program, which is started first when none runs:\n"
               "  --new [TEXT]   a new note holding TEXT, in front; --new - reads the text\n"
               "                 from standard input\n"
               "  --show-all     show all notes\n"
               "  --hide-all     hide all notes\n"
               "  --toggle       hide all notes when one is shown, else show them all\n"
               "  --main-window  bring the main window to the front\n"
               "  --list         print each note's number and caption\n"
               "  --find TEXT    bring the first note holding TEXT to the front, with TEXT\n"
               "                 selected (letter case aside); exit status 1 when none does\n"
               "Bind a command to a key in the desktop's keyboard shortcut settings.\n"
               "Exit status: 0 done, 1 refused or not found, 2 a bad call.\n"
               "\n"
               "The notes, the settings file and the journal are kept beside the program when\n"
               "its directory is yours; otherwise (installed from a package) in\n"
               "$XDG_DATA_HOME/orvane-notes/, that is ~/.local/share/orvane-notes/.\n")
        .arg(program);
}

QString VersionText()
{
    // The three values go in with a single arg call, which replaces all places in one pass: a "%2"
    // inside a value would stay as it is.
    return QCoreApplication::translate("orvane::CommandLine", "%1 %2\nCopyright (C) %3 Orvane Technology\n")
        .arg(ResString(1), ResString(2), ResString(3));
}

// The offending argument is free text from the user and may hold "%1". Passing both values in one
// arg call keeps it from being filled in a second time, as chained calls would do.
QString BadOptionText(const CommandRequest &request)
{
    switch (request.problem) {
    case CallProblem::MissingText:
        return QCoreApplication::translate("orvane::CommandLine",
                   "%1: option '%2' requires a text\n"
                   "Try '%1 --help' for more information.\n")
            .arg(request.program, request.offending);
    case CallProblem::ExtraWord:
        return QCoreApplication::translate("orvane::CommandLine",
                   "%1: extra word '%2' (put a text of several words in quotes)\n"
                   "Try '%1 --help' for more information.\n")
            .arg(request.program, request.offending);
    case CallProblem::TwoCommands:
        return QCoreApplication::translate("orvane::CommandLine",
                   "%1: one command at a time ('%2')\n"
                   "Try '%1 --help' for more information.\n")
            .arg(request.program, request.offending);
    // Shares the text below the switch, which also gives the function a result for a value outside
    // the enumeration.
    case CallProblem::UnknownOption:
        break;
    }
    return QCoreApplication::translate("orvane::CommandLine",
               "%1: unrecognized option '%2'\n"
               "Usage: %1 [SETUP | --help | --version]\n"
               "Try '%1 --help' for more information.\n")
        .arg(request.program, request.offending);
}

} // namespace orvane
