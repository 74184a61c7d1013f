#pragma once

#include "notes/NoteFile.h"
#include "platform/DateTime.h"
#include "platform/SafeFile.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvane {

// Deleted notes are kept this long, then removed at a start.
inline constexpr int DeletedKeepDays = 30;

// What the name of a kept note tells: when it was deleted and what it was called.
struct DeletedName
{
    DateTime deletedAt;     // to the millisecond
    int sequence = 1;       // 2, 3, ... for further notes deleted in the same millisecond
    QString caption;
};

// "yyyyMMdd-hhmmss-zzz caption.JTN", with "-n" after the time from the second note of
// one millisecond on. The caption is kept readable; what a file name cannot hold or
// what could lead out of the folder ("/", control characters, "%" and the characters
// other systems refuse) is written as %XX, and a very long caption is cut.
QString DeletedFileName(const DeletedName &name);
std::optional<DeletedName> ParseDeletedFileName(const QString &fileName);

// A kept note as the list of deleted notes shows it.
struct DeletedNote
{
    QString path;
    DeletedName name;
    NoteRecord note;

    // The first lines of the text, empty lines left out.
    QStringList firstLines(int count) const;
};

// The folder "Deleted" of the notes directory: a note is written there, as its note
// file would be, before it leaves the numbering; from there it can be restored.
class DeletedNotes
{
public:
    explicit DeletedNotes(QString notesDir);

    // The folder's full path, ending in "/" (an existing one of any letter case).
    QString folder() const;

    // Writes the note under a new name and has it on the disk before returning.
    // The full path of the kept file, or empty when it could not be kept.
    QString keep(const NoteRecord &note, const QString &caption, DateTime now,
                 const FileAccess &access = DefaultAccess());

    // The kept notes, newest first. Files of other names are left out (and left alone).
    QList<DeletedNote> list() const;

    // Removes the kept notes deleted more than DeletedKeepDays before now, and what an
    // interrupted keep left behind. Returns how many notes were removed.
    int removeExpired(DateTime now);

    // Removes a kept note (after its restore); false when it is still there.
    static bool remove(const QString &path);

private:
    QString m_notesDir;
};

} // namespace orvane
