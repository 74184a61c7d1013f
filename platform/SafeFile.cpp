/*
 * Writes, renames and compares files with plain system calls, so that a replaced file is seen
 * either with its old contents or its new ones. ReplaceFile shows the path: AccessOf or
 * DefaultAccess gives the permissions, WriteNewFile fills and flushes a hidden file in the same
 * directory, and RenameReplacing puts it in place. The renames and RemoveEntry put errno back
 * after logging, so a caller can still read the cause.
 */
#include "platform/SafeFile.h"

#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

mode_t ProcessUmask()
{
    // Read without changing it: other threads may be creating files.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The digits are octal: "0022" is 022, from which DefaultAccess makes 0666 & ~022
                // = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // The call tells the old mask only by setting a new one, so it is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // No progress sets no errno and would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

std::optional<FileAccess> AccessOf(const QString &path)
{
    struct stat st{};
    if (::stat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileAccess{mode_t(st.st_mode & 07777), st.st_gid};
}

FileAccess DefaultAccess()
{
    return FileAccess{mode_t(0666 & ~ProcessUmask()), gid_t(-1)};
}

FileAccess PrivateAccess()
{
    return FileAccess{mode_t(0600), gid_t(-1)};
}

bool WriteNewFile(const QString &path, const QByteArray &bytes, const FileAccess &access, bool sync)
{
    const QByteArray name = Native(path);
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // Only the owner may read it until its access is set.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // O_EXCL fails on any existing entry, even a dangling link; unlink takes that entry away
        // and the next attempt creates afresh. Three attempts bound the contest with a program
        // that keeps making the name.
        if (fd < 0 && (errno != EEXIST || ::unlink(name.constData()) != 0))
            return false;
    }
    if (fd < 0)
        return false;

    // The group is set before the mode, because a change of group may clear the set-id bits. Where
    // the group is refused, 0640 becomes 0600.
    mode_t mode = access.mode & 07777;
    if (access.group != gid_t(-1) && access.group != ::getegid() && ::fchown(fd, uid_t(-1), access.group) != 0)
        mode &= ~mode_t(S_IRWXG | S_ISGID);   // not for the group this file would have instead
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, bytes.constData(), bytes.size());
    ok = ok && (!sync || ::fdatasync(fd) == 0);
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        const int saved = errno;
        ::unlink(name.constData());
        errno = saved;
    }
    return ok;
}

bool SyncFile(const QString &path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fdatasync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool SyncDirectory(const QString &dir)
{
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool RenameReplacing(const QString &from, const QString &to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) == 0)
        return true;
    const int error = errno;
    qCWarning(lcNotes, "cannot rename %s to %s: %s", qUtf8Printable(from), qUtf8Printable(to), std::strerror(error));
    errno = error;
    return false;
}

Displaced RenameKeepingPrevious(const QString &from, const QString &to)
{
    const QByteArray f = Native(from), t = Native(to);
    // Another program may create or remove `to` between the two tries: a few rounds.
    for (int round = 0; round < 4; ++round) {
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
            return Displaced::Nothing;
        if (errno == EEXIST) {
            if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_EXCHANGE) == 0)
                return Displaced::AtFrom;
            // ENOENT does not say which name is missing. With `from` still there it was `to`, so
            // the next round can take the free name.
            if (errno == ENOENT && QFileInfo::exists(from))
                continue;   // `to` went away meanwhile
        }
        // Also reached when the exchange alone is unsupported. Other errors, such as a denied
        // permission, would stop a plain rename too and end the loop.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            break;
        // A file system without these renames (some network and FUSE ones).
        return RenameReplacing(from, to) ? Displaced::Unknown : Displaced::Failed;
    }
    const int error = errno;
    qCWarning(lcNotes, "cannot rename %s to %s: %s", qUtf8Printable(from), qUtf8Printable(to), std::strerror(error));
    errno = error;
    return Displaced::Failed;
}

bool RemoveEntry(const QString &path)
{
    if (::unlink(Native(path).constData()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    qCWarning(lcNotes, "cannot remove %s: %s", qUtf8Printable(path), std::strerror(error));
    errno = error;
    return false;
}

bool IsLink(const QString &path)
{
    struct stat st{};
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ReplaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // "notes.txt" gets ".notes.txt.new" beside it, since a rename cannot cross file systems. A
    // leftover of that name is removed by WriteNewFile.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new");
    const FileAccess access = AccessOf(path).value_or(DefaultAccess());
    if (!WriteNewFile(temp, bytes, access, true))
        return false;
    if (!RenameReplacing(temp, path)) {
        RemoveEntry(temp);
        return false;
    }
    return true;
}

bool SameBytes(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    // lstat does not follow links, so a link never counts as the same, and differing sizes settle
    // it without reading.
    if (::lstat(Native(a).constData(), &sa) != 0 || ::lstat(Native(b).constData(), &sb) != 0
        || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 16);
        // An empty read before the end is an error; going on would never finish.
        if (x.isEmpty() || x != fb.read(x.size()))
            return false;
    }
    // Catches bytes added to b since the sizes were compared.
    return fb.atEnd() && fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
}

} // namespace orvane
