#include "install/FileUtils.h"

#include "platform/DriveLayer.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool WriteAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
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
    // Truncating the source itself would lose it.
    if (existed && old.st_dev == src.st_dev && old.st_ino == src.st_ino)
        return false;

    const mode_t exec = src.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH);
    Fd out(::open(targetName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666 | exec));
    if (!out.valid())
        return false;

    struct stat now {};
    const bool regular = ::fstat(out.get(), &now) == 0 && S_ISREG(now.st_mode);
    if (regular) {
        // Never read-only, and a copied program stays runnable.
        const mode_t mode = (now.st_mode & 07777) | S_IRUSR | S_IWUSR | (existed ? exec : 0);
        if (mode != (now.st_mode & 07777))
            (void)::fchmod(out.get(), mode);
    }

    std::vector<char> buffer(static_cast<size_t>(CopyBufferSize));
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out.get(), buffer.data(), n)) {
            ok = false;
            break;
        }
    }

    // Media without time stamps (some FUSE file systems) still get the data.
    const timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
    if (regular)
        (void)::futimens(out.get(), times);
    if (!out.close())
        ok = false;
    return ok;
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

} // namespace orvane
