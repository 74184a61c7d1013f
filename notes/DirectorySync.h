#pragma once

#include "notes/FileFingerprint.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvane {

// A notes directory that a synchroniser keeps in step with other machines: what its
// entries are, and how the files found there now map onto the notes of this run.
// Notes are known by their content, not their number, since another machine's save
// renumbers the files.

enum class DirectoryEntryKind {
    NoteFile,       // "n.JTN"
    ConflictCopy,   // a synchroniser's copy of a note file changed in two places at once
    Other,          // settings, journal, a synchroniser's temporary file, anything else
};

struct DirectoryEntry
{
    DirectoryEntryKind kind = DirectoryEntryKind::Other;
    int number = 0;     // of the note file, or of the file a conflict copy was made from
};

// Names without regard to case: "3.JTN"; "3.sync-conflict-20261222-100249-WJS6BIW.JTN"
// (Syncthing) and "3 (conflicted copy 2026-12-22 100249).JTN" (Nextcloud).
DirectoryEntry ClassifyDirectoryEntry(const QString &name);

// A note of this run.
struct SyncedNote
{
    quint64 id = 0;
    int number = 0;                        // the file that holds it; 0 for none
    std::optional<FileFingerprint> seen;    // what that file held when last read or written
    bool changedHere = false;              // its text or alarm changed since then
    // What its file held before, newest first: another machine's delete renumbers a file
    // under the bytes it had, which may be older than the note's.
    QList<FileFingerprint> earlier;
    // Files this note left a moment ago when a delete here renumbered it; another
    // machine's edit made before it saw that may put one back.
    QStringList left;
    // Files this note moved out of a moment ago when another machine's delete renumbered
    // it: one still holding what the note's file holds is the note's old place.
    QStringList movedFrom;
};

// A note file or conflict copy as it is on the disk now.
struct FoundFile
{
    QString name;
    DirectoryEntry entry;
    FileFingerprint print;
};

enum class SyncStep {
    Update,     // the note's file changed elsewhere; the note shows the new content
    Conflict,   // changed here and elsewhere: the other content comes in as a new note
    Gone,       // its content is in no file any more: deleted elsewhere
    New,        // a file that holds no note of this run: a new note
    Discard,    // a conflict copy holding what a note already shows
    Moved,      // another machine renumbered the note's file: the note takes this one,
                // holding a version of it, and is written there when it is newer
    Stale,      // a note file holding a version of a note that lives in another file now
    Held,       // a file at a number the note left here a moment ago, with other bytes:
                // the other machine's edit of it, or a new note there
    Rehome,     // a conflict copy holding the only version of the note: the note is
                // written to its file (a new one when it has none) and the copy goes
};

struct SyncAction
{
    SyncStep step = SyncStep::New;
    quint64 id = 0;     // the note, for Update, Conflict and Gone
    QString name;       // the file, for all but Gone
    bool operator==(const SyncAction &) const = default;
};

struct SyncPlan
{
    QList<SyncAction> actions;
    // The notes of this run that files hold after the plan: id -> file name. A note
    // changed here whose file changed too keeps that file (its content came in as
    // the conflict's new note); a new note takes the file it came from.
    QMap<quint64, QString> files;
};

// Content first: a file holding what a note's file held is that note, wherever it is
// numbered now (the nearest number when several hold the same). A file at another
// number holding what the note's file held before, or what it holds now, is that
// note's file renumbered by another machine's delete: the note takes the lower
// numbered of the two and the other is stale. A note whose content is nowhere takes a
// changed file left at its own number; else it is gone, unless it was changed here,
// which keeps it. Conflict copies always come in.
SyncPlan PlanDirectorySync(const QList<SyncedNote> &notes, const QList<FoundFile> &files);

// Whether a synchroniser shares the folder: Syncthing marks the root of each folder it
// shares with ".stfolder".
bool IsSynchronisedDirectory(const QString &dir);

// Syncthing's ignore patterns that keep this machine's own files (the recovery
// journal, journals kept aside, a save in progress) out of the synchronised folder.
QStringList SyncIgnorePatterns();
// In a folder that Syncthing shares (it holds ".stfolder"), makes sure ".stignore" has
// those patterns: missing lines are added, what the user wrote stays. False when the
// file could not be written.
bool EnsureSyncIgnores(const QString &dir);

// What begins the text of a note that came in beside one changed here ("(other machine) "),
// and of one made from a synchroniser's conflict copy ("(conflict copy) ").
QString OtherMachineMark();
QString ConflictCopyMark();

// The text with `mark` put before its first non-empty line, so that the note's caption
// says where it came from and still shows how it begins.
QString WithOriginMark(const QString &text, const QString &mark);

} // namespace orvane
