#pragma once

#include <QString>

namespace orvane {

// Where the program finds its own files and where it keeps the user's notes. Every
// directory ends with "/".
struct ProgramPlaces
{
    QString programDir;   // the running executable's directory
    QString dataDir;      // help file, sample notes and the distribution files
    QString notesDir;     // note files, settings file, journal; keys the single copy
    bool beside = true;   // notes beside the program (the classic install)
};

// The program keeps its notes beside itself when that directory is its own: not an
// installed package (an executable in <prefix>/bin with its files in
// <prefix>/share/orvane-notes/), and writable by the user unless it is a read-only
// medium (which keeps working without writing). Otherwise the notes live in
// $XDG_DATA_HOME/orvane-notes/ (~/.local/share/orvane-notes/).
ProgramPlaces ResolveProgramPlaces(const QString &programDir, bool readOnlyMedium);

// The installed data directory of a packaged program in programDir, or "" when the
// program is not laid out as a package.
QString PackagedDataDirectory(const QString &programDir);

// The directory of the launcher a packaged program ships as a file of its distribution
// set (<prefix>/libexec/orvane-notes/), or "" when the program is not packaged.
QString PackagedLauncherDirectory(const QString &programDir);

// $XDG_DATA_HOME/orvane-notes/, or ~/.local/share/orvane-notes/ when that is unset or
// not absolute (as the base directory rules say).
QString UserNotesDirectory();

// $XDG_STATE_HOME/orvane-notes/, or ~/.local/state/orvane-notes/: what this machine
// keeps for itself between runs.
QString UserStateDirectory();

// Makes the user's notes directory (and its parents), private to the user.
bool MakeNotesDirectory(const QString &dir);

} // namespace orvane
