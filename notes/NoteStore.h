#pragma once

#include "notes/NoteFile.h"
#include "notes/FileFingerprint.h"
#include "notes/NoteBook.h"
#include "platform/SafeFile.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <optional>

namespace orvane {

// The note files of the program directory: loading at start-up, the delete
// renumbering while the program runs, and the shutdown writer. On a read-only
// medium (a CD-ROM) it deletes and writes nothing.
//
// Never destroys what it did not load: a file it would overwrite or delete that
// was not loaded in this run is moved aside under a name outside the numbering.
class NoteStore
{
public:
    NoteStore(QString programDir, bool readOnlyMedium);

    const QString &programDir() const { return m_dir; }
    bool readOnlyMedium() const { return m_readOnly; }

    // Start-up: removes what an interrupted save of ours left behind.
    void removeLeftovers();

    // Numbers 1, 2, ... whose file exists, stopping at the first gap and at 100.
    int countNoteFiles() const;
    // Reads note file n; a success marks n as loaded in this run.
    NoteParse load(int n, DateTime now);
    // Number -> size and CRC-32 of the note files as load read them, handed over once
    // (the recovery journal names loaded notes by them, without reading the files again).
    QHash<int, FileFingerprint> takeLoadedPrints() { return std::exchange(m_loadedPrints, {}); }
    // The note of slot, read from file number, now holds that file's text in its view:
    // until it changes, the save knows its file without formatting it.
    void noteShown(const NoteBook &table, int slot, int number);

    // Delete command: removes file n and moves files n+1..last one number down.
    void deleteAndRenumber(int n, int lastNumber);
    // Delete All: removes files 1..count.
    void deleteAll(int count);

    // Shutdown. beginSave, then writeNote for each used slot in slot order, then
    // commitSave, also after a writeNote failed. writeNote numbers the files itself
    // (1, 2, ... for the non-empty notes) and leaves the table's next file number one
    // above the last; an empty note writes nothing. It only stages the file: nothing
    // replaces or deletes an old note file until commitSave.
    void beginSave();
    bool writeNote(NoteBook &table, int slot);
    // Puts the staged files in place as 1..m, then removes the old files no longer
    // needed, highest number first. After a failed writeNote the notes from the failing
    // slot on keep their previous files, renumbered m+1, m+2, ... False when anything
    // was not saved, or an old file could not be removed.
    bool commitSave();
    // The whole save: beginSave, writeNote for each used slot until one fails, then
    // commitSave. False when anything was not saved.
    bool saveAll(NoteBook &table);

    // While the program runs, in a directory that others write too: puts the note of a
    // slot in its file now, in the bytes the shutdown save would write, so that other
    // machines see it before this one quits. A new note takes the next free number.
    // The file is replaced in one step and is on the disk before it is taken as seen;
    // a file changed or removed elsewhere since it was last read is left alone.
    enum class LiveWrite {
        Written,
        Unchanged,          // the file holds these bytes already
        ChangedElsewhere,   // to be taken in first; nothing was written
        Skipped,            // nothing to write now: empty, no room, a save, a link, read-only
        Failed,
    };
    LiveWrite writeLive(const NoteBook &table, int slot);

    // After the shutdown save in a folder that Syncthing shares, a moment later.
    // Syncthing sets the time of a file it brought in just after renaming it into
    // place: when a rename of ours came in between, the file holds our bytes with the
    // other version's time, and Syncthing, which knows files by size and time, takes
    // it for the other version for good. Such a file is written again, in the same
    // bytes, so that its time is new and Syncthing sends it. Looks at the files the last
    // save renamed into place. Returns how many were written.
    // A file of ours that another one replaced since is written again beside it, under
    // the next free number.
    int rewriteRetimed(const NoteBook &table);

    // Called just before a file of ours replaces a note file, with its path: lets a
    // test put another machine's file there at the worst moment.
    void setBeforeReplace(std::function<void(const QString &path)> hook) { m_beforeReplace = std::move(hook); }

    // Called before the note files are changed in any way (a save that changes
    // something, a delete, a live write): the day's backup comes first.
    void setBeforeChange(std::function<void()> hook) { m_beforeChange = std::move(hook); }

    // Files moved aside so far (full paths), for tests and messages.
    QStringList movedAside() const { return m_movedAside; }

    // What each note file of this run held when the program last read or wrote it.
    // In a directory that others write too (a synchroniser), a file that no longer
    // holds that was changed elsewhere: the save keeps it as a note of its own under
    // the next free number instead of overwriting or removing it.
    // Slot -> the file that holds its note.
    QMap<int, QString> ownedFiles() const { return m_owned; }
    std::optional<FileFingerprint> seenFile(const QString &path) const;
    // After the running program took in the directory as it stands now: by slot, the
    // files that hold its notes (their numbers may differ from the slots), and what
    // each held when read.
    void adopt(const QMap<int, QString> &owned, const QHash<QString, FileFingerprint> &seen);
    // Files changed elsewhere that the last save kept under new numbers (full paths).
    QStringList keptChanged() const { return m_keptChanged; }

private:
    // link and target are set for a note kept elsewhere through a link.
    // tempPath is empty for a note whose file holds its bytes already: nothing is
    // written for it unless that file changes before the commit (bytes and access kept
    // for that).
    struct Staged {
        int number;
        QString tempPath;
        int fromSlot;
        QString link;
        QString target;
        FileFingerprint print;
        QByteArray bytes = {};
        FileAccess access = {};
        // A note staged by its known fingerprint: its bytes are made from the book
        // only should its file change before the commit.
        const NoteBook *book = nullptr;
        NoteId note = 0;
    };
    // The fingerprint of a note's file as it would be written while its text has the
    // view's mark and its other fields (the text left empty) are these: the save knows
    // an untouched note's file by it, without taking, formatting and checksumming its text.
    struct Formatted
    {
        quint64 mark = 0;
        NoteRecord fields;
        qint64 size = 0;
        quint32 crc = 0;
    };
    // Stages the note of a slot without its text when it is as last formatted and file
    // number holds those bytes already; false when it must be formatted.
    bool stageUnchanged(const NoteBook &table, int slot, int number);

    QString canonicalPath(int n) const;
    QString stagingPath(int n) const;
    // Moves an entry that is not ours out of the numbering; false when it stays.
    bool moveAside(const QString &path, int n);
    // Frees number n for a file of ours: a stranger there is moved aside.
    bool clearForeign(int n);
    bool removeOwned(int n);
    QString linkedTarget(const QString &path) const;
    FileAccess accessFor(int slot) const;
    void dropStaged();
    bool changedSinceSeen(const QString &path) const;
    // Whether the file at path holds, untouched, the bytes of print, as last seen.
    bool holdsSeen(const QString &path, const FileFingerprint &print) const;
    // Whether note file n is a file of this run that holds, as last seen, print's bytes.
    bool alreadyHolds(int n, const FileFingerprint &print) const;
    // Whether the file at `file` holds other bytes than `seenAs` held when last seen.
    bool differsFromSeen(const QString &file, const QString &seenAs) const;
    // A file that our rename displaced, now at `at`, and not ours: under a kept name,
    // numbered by the save like a file changed elsewhere.
    void keepDisplaced(const QString &at, int n);
    // The note of a slot, as the last save wrote it to path, written again to be kept.
    void keepWrittenAgain(const NoteBook &table, int slot, const QString &path, const FileFingerprint &written);
    // The number of the file that holds the note of a slot.
    int ownedNumber(int slot) const;
    // Moves the changed files out of the store's files before a save replaces them.
    void setAsideChanged();
    // Whether the staged save finds every file of this run in place with its bytes.
    bool commitChangesNothing() const;
    void beforeChange() const;
    void numberChangedAfter(int last);

    QString m_dir;
    bool m_readOnly;
    // Number -> path of the note files that hold this run's notes: read by load,
    // kept in step by the renumbering. Any other file is never deleted or overwritten.
    QMap<int, QString> m_owned;
    QHash<int, FileFingerprint> m_loadedPrints;
    // By file number: what a file read exactly as the save would write it holds, until
    // its note is shown; then by note.
    QHash<int, Formatted> m_loadedFormats;
    QHash<NoteId, Formatted> m_formatted;
    // Files of deleted notes whose removal failed: removed by the shutdown save.
    QMap<int, QString> m_unremoved;
    QStringList m_movedAside;
    // By path: the bytes last read or written, and the file's identity then, so that a
    // file nobody touched is known without reading it again.
    struct Seen { FileFingerprint print; qint64 size = -1; qint64 mtimeNs = 0; quint64 inode = 0; };
    void see(const QString &path, const FileFingerprint &print);
    // The identity our file had before it was renamed to path: whoever sets its time
    // in the instant after the rename must not be taken for us.
    void see(const QString &path, const FileFingerprint &print, const std::optional<Seen> &before);
    static std::optional<Seen> identityOf(const QString &file);
    QHash<QString, Seen> m_seen;
    QStringList m_setAside;     // changed elsewhere, held under a kept name during a save
    QStringList m_keptChanged;
    QList<Staged> m_staged;
    std::function<void(const QString &)> m_beforeReplace;
    std::function<void()> m_beforeChange;
    bool m_saving = false;
    // In a folder a synchroniser shares: the save looks at what each of its renames
    // displaces.
    bool m_synchronised = false;
    QStringList m_renamedNow;   // by the last save
    bool m_saveFailed = false;
    int m_failedSlot = 0;
    int m_written = 0;
};

} // namespace orvane
