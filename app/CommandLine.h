#pragma once

#include <QString>
#include <QStringList>

namespace orvane {

// What the command line asks for, decided before anything is started: answering
// --help or --version needs no display, no window and no running-copy check.
enum class CommandAction {
    Run,           // the notes program (non-option words are ignored, as always)
    Install,       // first parameter "SETUP" in any letter case: the installer
    ShowHelpFile,  // the desktop menu's help item: only the help file
    PrintUsage,    // --help, -h: usage on standard output, exit 0
    PrintVersion,  // --version, -v: version on standard output, exit 0
    BadOption,     // an option the program does not know: error, exit UsageErrorExit
    Remote,        // a command for the running copy (started first when none runs)
};

// The commands a start may send to the running copy.
enum class RemoteVerb { None, NewNote, ShowAll, HideAll, Toggle, MainWindow, List, Find };

// What is wrong with a call that is refused with the usage.
enum class CallProblem { UnknownOption, MissingText, ExtraWord, TwoCommands };

struct CommandRequest
{
    CommandAction action = CommandAction::Run;
    QString program;    // the name the program was started by, for its messages
    QString offending;  // the argument that made the call bad (BadOption)
    CallProblem problem = CallProblem::UnknownOption;
    RemoteVerb verb = RemoteVerb::None;
    QString text;            // the text of --new or --find
    bool textFromInput = false;   // --new -: the text is standard input
};

// The command's word as it travels to the running copy ("new", "show-all", ...), and back.
QString RemoteVerbWord(RemoteVerb verb);
RemoteVerb RemoteVerbFromWord(const QString &word);

// The exit status of a usage error, as most command-line programs use it.
inline constexpr int UsageErrorExit = 2;

// Whether the command line asks for the installer: its first parameter (after
// the program name) is "SETUP" in any letter case.
bool IsInstallationMode(const QStringList &arguments);
// The menu item "Orvane Notes Help" starts the program with ShowHelpOption as its
// first parameter: it then shows only its help file.
bool IsShowHelpMode(const QStringList &arguments);

// arguments as main receives them, the program name first. The options of the Qt
// toolkit itself (-platform, -session, -style ...) are left to it.
CommandRequest ParseCommandLine(const QStringList &arguments);

// The texts to print, each ending with a newline.
QString UsageText(const QString &program);
QString VersionText();
QString BadOptionText(const CommandRequest &request);

} // namespace orvane
