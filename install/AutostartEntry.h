#pragma once

#include "install/DesktopMenu.h"

#include <QString>

namespace orvane {

// The XDG autostart entry that starts a program at login:
// $XDG_CONFIG_HOME/autostart/orvane-notes.desktop. Whether the program starts at
// login is read from that file alone, each time it is asked.
class AutostartEntry
{
public:
    // program: the absolute path of the executable the entry is to start.
    explicit AutostartEntry(QString program,
                            const DesktopMenuPaths &paths = DesktopMenuPaths::fromEnvironment());

    QString file() const { return m_file; }
    // What enable() writes.
    QString text() const;

    // True when the file is there, not switched off (Hidden=true), and starts this
    // program: an entry left by a copy elsewhere does not count as this one's.
    bool isEnabled() const;
    // Writes the entry in one step; false when it could not be written.
    bool enable() const;
    // Removes the entry; false when it is still there.
    bool disable() const;

private:
    QString m_program;
    QString m_file;
};

} // namespace orvane
