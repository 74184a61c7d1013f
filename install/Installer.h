#pragma once

#include "install/DesktopMenu.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvane {

class DriveLayer;
class Prompter;

inline constexpr char ProductWord[] = "Notes";
inline constexpr char EditionName[] = "Notes Pro";
inline constexpr char ProductName[] = "Orvane Notes";
inline constexpr char FullProductName[] = "Orvane Notes Pro";

// The installation conversation, without its window: welcome, the target
// directory with its checks, copying, sample notes and the desktop menu.
class Installer
{
public:
    enum class Outcome { Cancelled, NewInstallation, Update, AlreadyInPlace };

    Installer(Prompter &prompter, const DriveLayer &drives, QString sourceDir);

    void setHomeDir(const QString &home) { m_home = home; }
    void setMenuPaths(const DesktopMenuPaths &paths) { m_menuPaths = paths; }
    // Hourglass on (true) and off; the window sets the cursor.
    void setBusyHandler(std::function<void(bool)> busy) { m_busy = std::move(busy); }

    // Runs the whole flow; the program then ends with exitCode().
    Outcome run();
    int exitCode() const { return 0; }
    // The accepted target directory, as used for copying.
    QString targetDir() const { return m_target; }
    // The files of the set that could not be put in place, each already reported.
    QStringList failedCopies() const { return m_failedCopies; }

private:
    enum class Check { Retry, Copy, InPlace };
    Check validate(const QString &entry);
    void copyDistribution();
    void copySampleNotes();
    bool copyReporting(const QString &src, const QString &name);
    void createMenu();
    void busy(bool on);

    Prompter &m_prompter;
    const DriveLayer &m_drives;
    QString m_source;      // no trailing "/"
    QStringList m_sources; // where the files of the set are read from
    QString m_home;
    DesktopMenuPaths m_menuPaths;
    std::function<void(bool)> m_busy;
    QString m_target;
    bool m_update = false;
    QStringList m_failedCopies;
};

} // namespace orvane
