#pragma once

#include <QString>
#include <QStringList>

namespace orvane {

// Where the user's desktop menu lives: $XDG_DATA_HOME and $XDG_CONFIG_HOME, or
// their defaults under the home directory when unset or not absolute.
struct DesktopMenuPaths
{
    QString dataHome;
    QString configHome;
    static DesktopMenuPaths fromEnvironment();
};

inline constexpr char ProgramGroupName[] = "Orvane Technology";
inline constexpr char ProgramItemName[] = "Orvane Notes Pro";
inline constexpr char HelpItemName[] = "Orvane Notes Help";
// The notes program started with this option shows its help and nothing else.
inline constexpr char ShowHelpOption[] = "--show-help";

// One argument of an Exec= line, quoted by the Desktop Entry rules and escaped
// as a string value, so that any path reaches the program unchanged.
QString QuoteExecArgument(const QString &argument);
// The Exec= value that starts the program at path, with no arguments yet.
QString ExecCommand(const QString &program);
// Writes a desktop file in one step (the folders made as needed): a failed write
// keeps the file that was there.
bool WriteDesktopFile(const QString &path, const QString &content);

// Creates the menu folder "Orvane Technology" with the program and its help for
// the installation in targetDir (no trailing "/"). Returns the messages to show,
// in order: "Unable to create group." when the folder could not be written, then
// "Unable to create icon." for each item that could not be written.
QStringList CreateProgramGroup(const QString &targetDir,
                               const DesktopMenuPaths &paths = DesktopMenuPaths::fromEnvironment());

// File locations, for those who check or remove the entries.
QString ProgramItemFile(const DesktopMenuPaths &paths);
QString HelpItemFile(const DesktopMenuPaths &paths);
QString GroupDirectoryFile(const DesktopMenuPaths &paths);
QString GroupMenuFile(const DesktopMenuPaths &paths);

} // namespace orvane
