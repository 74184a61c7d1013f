#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace orvane {

// Who may read a file: kept from the file a save replaces.
struct FileAccess
{
    mode_t mode = 0644;
    gid_t group = gid_t(-1);   // -1: the group a new file gets anyway
};

// The access of the file at path (a link: of what it points to).
std::optional<FileAccess> AccessOf(const QString &path);
// What a file created now gets: 0666 less the process's umask, its own group.
FileAccess DefaultAccess();
// For a new file that holds note text and has no other file's access to follow:
// the owner's alone, whatever the umask.
FileAccess PrivateAccess();

// Creates path as a new file and writes bytes to it, checking every write and the
// close; with sync, the data is on the disk before it returns. Never opens an
// existing entry and never follows a link: an entry of that name (one of our own
// left behind, or a planted link) is removed first, as an entry, not through it.
// The file gets access.mode; the group is kept where the user may set it, else the
// group's permissions are dropped. On failure nothing is left at path.
bool WriteNewFile(const QString &path, const QByteArray &bytes, const FileAccess &access, bool sync);

// Replaces the file at path with bytes in one step, through a new file beside it that
// is on the disk before the rename; the old file's access is kept. On failure the old
// file stays as it was.
bool ReplaceFile(const QString &path, const QByteArray &bytes);

// Writes all of data to fd, going on after short writes and interruptions.
bool WriteAll(int fd, const char *data, qsizetype size);

// Flushes a file written by WriteNewFile, without following a link.
bool SyncFile(const QString &path);
// Flushes a directory's entries (renames, removals) to the disk.
bool SyncDirectory(const QString &dir);
// rename(2): replaces `to` in one step.
bool RenameReplacing(const QString &from, const QString &to);
// What stood at `to` before RenameKeepingPrevious put `from` there.
enum class Displaced {
    Nothing,     // `to` was free
    AtFrom,      // the entry that stood at `to` is now at `from`
    Unknown,     // the file system cannot say: replaced as rename(2) does
    Failed,      // nothing moved
};
// Puts `from` at `to` in one step, like RenameReplacing, but an entry that stood at
// `to` is not destroyed: it changes places with `from`, so the caller can look at
// what it replaced even when another program put it there an instant before.
Displaced RenameKeepingPrevious(const QString &from, const QString &to);
// Removes the entry itself (a link, not what it points to). Missing counts as removed.
bool RemoveEntry(const QString &path);
// Whether path is a symbolic link.
bool IsLink(const QString &path);
// Whether two regular files hold the same bytes.
bool SameBytes(const QString &a, const QString &b);

} // namespace orvane
