/*
 * Turns the argument list into one CommandRequest and supplies the texts that answer it; nothing
 * here prints or exits. The first parameter is tested for the installer and the help file before
 * the options are scanned from left to right. The scan skips plain words and the toolkit's own
 * options, and stops at the first option that decides. When none does, the request keeps its
 * default action, Run.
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
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// 0: not a toolkit option; 1: it stands alone; 2: it takes the next argument too.
int QtOptionWidth(const QString &arg)
{
    // Both spellings are reduced to the bare name, so -style and --style compare equal below.
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    const bool inlineValue = eq >= 0;
    if (inlineValue)
        name.truncate(eq);
    // Counts as a toolkit option only with its value attached; without one it falls through to 0.
    if (name == QLatin1String("qmljsdebugger") && inlineValue)
        return 1;
    for (const char *option : QtOptionsWithValue) {
        // "-style=x" holds its value and is one argument wide, while "-style x" is two.
        if (name == QLatin1String(option))
            return inlineValue ? 1 : 2;
    }
    for (const char *flag : QtFlags) {
        // A flag given a value, such as "-sync=1", is not accepted here and ends up as an unknown
        // option.
        if (name == QLatin1String(flag) && !inlineValue)
            return 1;
    }
    return 0;
}

QString ProgramName(const QStringList &arguments)
{
    // Only the last part of the path is used, so "/usr/bin/jotpad" appears as "jotpad" in the
    // messages; the fixed name stands in for a missing or empty first argument.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("jotpad") : name;
}

} // namespace

bool IsInstallationMode(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return false;
    QString first = arguments.at(1);
    // Folds just the letters a to z, so the result does not depend on the locale: "Setup" and
    // "setup" both match.
    for (QChar &c : first) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return first == QLatin1String("SETUP");
}

bool IsShowHelpMode(const QStringList &arguments)
{
    // Unlike SETUP, this option has to match exactly, letter case included.
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String(ShowHelpOption);
}

CommandRequest ParseCommandLine(const QStringList &arguments)
{
    CommandRequest request;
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
    // The first option that decides wins, as with getopt.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Whatever follows a bare "--" is not examined, so "-- --help" still runs the program.
        if (arg == QLatin1String("--"))
            break;
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-')))
            continue;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            request.action = CommandAction::PrintUsage;
            return request;
        }
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            request.action = CommandAction::PrintVersion;
            return request;
        }
        const int width = QtOptionWidth(arg);
        if (width == 0) {
            request.action = CommandAction::BadOption;
            request.offending = arg;
            return request;
        }
        // The loop adds one itself, so a width of 2 skips the value as well: in "-style --help"
        // the second word is the style's value and no request for help. A value missing at the end
        // just ends the loop.
        i += width - 1;
    }
    return request;
}

QString UsageText(const QString &program)
{
    return QCoreApplication::translate("orvane::CommandLine",
               "Usage: %1 [SETUP | --help | --version]\n"
               "Sticky notes on the desktop: up to 100 notes, each in its own window.\n"
               "\n"
               "  SETUP          install a copy of the program into a directory you choose\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "The notes, the settings file and the journal are kept beside the program when\n"
               "its directory is yours; otherwise (installed from a package) in\n"
               "$XDG_DATA_HOME/orvane-notes/, that is ~/.local/share/orvane-notes/.\n")
        .arg(program);
}

QString VersionText()
{
    return QCoreApplication::translate("orvane::CommandLine", "%1 %2\nCopyright (C) %3 Orvane Technology\n")
        .arg(ResString(1), ResString(2), ResString(3));
}

QString BadOptionText(const CommandRequest &request)
{
    // Both values go in through one arg call, which replaces in a single pass: a "%1" typed inside
    // the unknown option is printed as typed.
    return QCoreApplication::translate("orvane::CommandLine",
               "%1: unrecognized option '%2'\n"
               "Usage: %1 [SETUP | --help | --version]\n"
               "Try '%1 --help' for more information.\n")
        .arg(request.program, request.offending);
}

} // namespace orvane
