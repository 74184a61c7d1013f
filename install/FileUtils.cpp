#include "install/FileUtils.h"

#include "platform/SafeFile.h"

#include "platform/Log.h"
#include "platform/DriveLayer.h"
#include "platform/FileNames.h"
#include "platform/ProgramPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane {

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Close reporting the error, which on network and FUSE media may be the first sign of a failed write.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool CopyData(int in, int out)
{
    std::vector<char> buffer(static_cast<size_t>(CopyBufferSize));
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAll(out, buffer.data(), n))
            return false;
    }
}

// The full name of the destination file: Dest itself, or Dest plus the source's
// file name when Dest is a directory. An entry that differs only in case is reused.
QString DestinationFile(const QString &source, const QString &dest)
{
    const QString abs = QDir::current().absoluteFilePath(dest);
    const QFileInfo info(abs);
    if (info.isDir())
        return ResolveCaseBlind(QDir::cleanPath(abs) + QLatin1Char('/'), QFileInfo(source).fileName());
    if (dest.endsWith(QLatin1Char('/')))
        return {};   // names a directory that is not there
    const QString clean = QDir::cleanPath(abs);
    const QFileInfo file(clean);
    return ResolveCaseBlind(file.path() + QLatin1Char('/'), file.fileName());
}

} // namespace

bool CopyFileTo(const QString &source, const QString &dest)
{
    if (source.isEmpty() || dest.isEmpty())
        return false;
    const QString target = DestinationFile(source, dest);
    if (target.isEmpty() || QFileInfo(source).fileName().isEmpty())
        return false;

    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return false;
    struct stat src {};
    if (::fstat(in.get(), &src) != 0 || S_ISDIR(src.st_mode))
        return false;

    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    // Replacing the source itself would lose it.
    if (existed && old.st_dev == src.st_dev && old.st_ino == src.st_ino)
        return false;
    if (existed && S_ISDIR(old.st_mode))
        return false;
    // A device or pipe is written as it is: there is no file to put in its place.
    if (existed && !S_ISREG(old.st_mode)) {
        Fd out(::open(targetName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!out.valid())
            return false;
        const bool ok = CopyData(in.get(), out.get());
        return out.close() && ok;
    }

    // The copy is made under a temporary name beside the target and renamed into place:
    // a running program cannot be written over, and a failed copy leaves the old file whole.
    const mode_t exec = src.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH);
    const QFileInfo targetInfo(target);
    QByteArray tempName;
    Fd out(-1);
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        tempName = QFile::encodeName(targetInfo.path() + QStringLiteral("/.")
                                     + targetInfo.fileName() + QStringLiteral(".%1")
                                         .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10,
                                              QLatin1Char('0')));
        out.reset(::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 | exec));
        if (!out.valid() && errno != EEXIST)
            return false;
    }
    if (!out.valid())
        return false;

    struct stat now {};
    if (::fstat(out.get(), &now) == 0) {
        // Never read-only, and a copied program stays runnable; a replaced file keeps its mode.
        const mode_t base = existed ? (old.st_mode & 07777) : (now.st_mode & 07777);
        const mode_t mode = base | S_IRUSR | S_IWUSR | exec;
        if (mode != (now.st_mode & 07777))
            (void)::fchmod(out.get(), mode);
    }

    bool ok = CopyData(in.get(), out.get());
    // Access and modification time together: some FAT drivers ignore a change of the
    // modification time alone. Media without time stamps still get the data.
    const timespec times[2] = {src.st_atim, src.st_mtim};
    (void)::futimens(out.get(), times);
    if (!out.close())
        ok = false;
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(tempName.constData());
        return false;
    }
    // Some FUSE file systems give a renamed file the time of the rename.
    struct stat placed {};
    if (::stat(targetName.constData(), &placed) == 0 && placed.st_mtim.tv_sec != src.st_mtim.tv_sec)
        (void)::utimensat(AT_FDCWD, targetName.constData(), times, 0);
    return true;
}

bool RenameKeepingTime(const QString &from, const QString &to)
{
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    struct stat before {};
    if (from.isEmpty() || to.isEmpty() || ::stat(fromName.constData(), &before) != 0)
        return false;
    if (!QFile::rename(from, to)) {
        qCWarning(lcNotes, "cannot rename %s to %s", qUtf8Printable(from), qUtf8Printable(to));
        return false;
    }
    struct stat after {};
    if (::stat(toName.constData(), &after) == 0 && after.st_mtim.tv_sec != before.st_mtim.tv_sec) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        (void)::utimensat(AT_FDCWD, toName.constData(), times, 0);
    }
    return true;
}

quint16 FileAttributesOf(const QString &path, bool *ok)
{
    struct stat st {};
    const bool found = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (ok)
        *ok = found;
    if (!found)
        return 0;
    quint16 attrs = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (!(st.st_mode & S_IWUSR))
        attrs |= faReadOnly;
    return attrs;
}

bool HasAttributes(const QString &path, quint16 mask)
{
    bool ok = false;
    const quint16 attrs = FileAttributesOf(path, &ok);
    return ok && (attrs & mask) == mask;
}

bool SetArchiveOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0)
        return false;
    return ::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool IsCDROMDrive(const DriveLayer &drives, const QString &path)
{
    return drives.isCDROM(path);
}

QString SampleNoteFileName(int n)
{
    return QString::number(n) + QStringLiteral(".___");
}

const QStringList &DistributionFileList()
{
    static const QStringList names{
        QStringLiteral("READ_ME.1ST"), QStringLiteral("FILE_ID.DIZ"), QStringLiteral("VENDINFO.DIZ"),
        QStringLiteral("3D.BIN"),      QStringLiteral("setup"),       QStringLiteral("jotpad"),
        QStringLiteral("JOTPAD.HLP"),  QStringLiteral("JOTPAD.INI"),
    };
    return names;
}

QStringList DistributionSourceDirs(const QString &programDir)
{
    QString own = programDir;
    if (!own.endsWith(QLatin1Char('/')))
        own += QLatin1Char('/');
    QStringList dirs{own};
    const QString data = PackagedDataDirectory(own);
    if (data.isEmpty())
        return dirs;
    const QString launcher = PackagedLauncherDirectory(own);
    if (!launcher.isEmpty())
        dirs << launcher;
    dirs << data;
    return dirs;
}

bool FindInDirs(const QStringList &dirs, const QString &name, QString *path)
{
    for (const QString &dir : dirs) {
        if (ExistsCaseBlind(dir, name, path))
            return true;
    }
    return false;
}

} // namespace orvane
