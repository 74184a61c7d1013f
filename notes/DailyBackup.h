#pragma once

#include "notes/NoteFile.h"
#include "platform/ProgramPlaces.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// How many day folders stay in "Backups": the newest ones, however far apart the
// days on which the program ran.
inline constexpr int BackupDaysKept = 14;

// "yyyy-mm-dd", the name of a day's folder.
QString BackupFolderName(QDate day);
// The day a folder name stands for; empty for any other name.
std::optional<QDate> BackupFolderDay(const QString &name);

// One note file of a backup.
struct BackedUpNote
{
    int number = 0;
    QString fileName;
    NoteParse parse;
};

// Whether a note's text is the text of one of the current notes.
bool MatchesCurrentNote(const QString &text, const QStringList &currentTexts);
// The first lines of a text with something on them, at most `lines` of them.
QStringList FirstLines(const QString &text, int lines = 3);

// The copy of the note files and the settings file, as they are on disk, that the
// first shutdown save of a day makes before it writes anything; the newest
// BackupDaysKept day folders are kept. A day's folder appears complete or not at
// all: it is filled under a hidden name and renamed into place.
//
// memoryDir keeps, outside the notes directory, that a failure was told today, so
// that the user hears of it once a day.
class DailyBackup
{
public:
    enum class Outcome { NotDue, NothingToCopy, Made, Failed };

    DailyBackup(QString notesDir, QString memoryDir);

    // notesDir + "Backups/" (an existing folder of that name in any letter case).
    QString backupsDir() const;
    bool isDue(QDate today) const;
    // Copies the files when today has no folder yet, then prunes.
    Outcome makeIfDue(QDate today);

    // True the first time in a day that a failure is to be told; remembers it.
    bool firstFailureToday(QDate today);

    // Removes the day folders beyond the newest BackupDaysKept; only folders named as a day.
    void prune();

    // The day folders, newest first.
    QList<QDate> days() const;
    // The note files of a day, by number.
    QList<BackedUpNote> notesOf(QDate day, DateTime now) const;

private:
    QString dayPath(QDate day) const;
    QString memoryName(QDate day) const;
    bool copyInto(const QString &folder) const;

    QString m_notesDir;
    QString m_memoryDir;
};

} // namespace orvane
