#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace orvane {

class DriveLayer;
class Prompter;

// The Help menu's "To Drive A:" (drive 0) and "To Drive B:" (drive 1): copies the
// program's own directory with real message boxes over parent and the hourglass.
void CopyProgramForAFriend(QWidget *parent, int drive);

// Writes an installable copy of the program (the distribution set and the sample
// notes) from sourceDir into the folder "JOTPAD" on removable drive 0 (A:) or
// 1 (B:), talking to the user through the prompter.
class FloppyCopy
{
public:
    enum class Result { Copied, MissingFile, Cancelled, WriteError, NotEnoughSpace };

    FloppyCopy(Prompter &prompter, const DriveLayer &drives, QString sourceDir);
    void setBusyHandler(std::function<void(bool)> busy) { m_busy = std::move(busy); }

    Result copyToDrive(int drive);
    // Where the last copy went (the folder on the disk); empty before.
    QString targetFolder() const { return m_folder; }

private:
    void busy(bool on);

    Prompter &m_prompter;
    const DriveLayer &m_drives;
    QString m_source;
    QStringList m_sources; // where the files of the set are read from
    std::function<void(bool)> m_busy;
    QString m_folder;
};

} // namespace orvane
