/*
 * Answers which mounted volume holds a path, whether it is optical media, which removable volumes
 * are present and how much space is free. The mount table is parsed into entries in file order,
 * and that order matters, because a later entry on a mount point covers an earlier one. Lookups
 * ask for the table afresh on each call and make paths canonical first, since mount points are
 * compared as plain strings.
 */
#include "platform/DriveLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvane {

namespace {

QString Unescape(const QByteArray &field)
{
    // Collected as raw bytes and decoded once at the end, because a multi-byte character cannot be
    // decoded one byte at a time.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Three more bytes must follow: \040 becomes a space, while a backslash without three
        // octal digits is kept as it is.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char d : oct)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(static_cast<char>(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

// The canonical form of path; for a path that does not exist yet, that of its
// nearest existing ancestor with the rest appended.
QString CanonicalOrNearest(const QString &path)
{
    QString abs = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
    QString rest;
    while (true) {
        // Empty for a path that does not exist, so each round moves the last name from abs to
        // rest. If only /mnt/a exists, /mnt/a/new/x.txt ends as the canonical /mnt/a plus
        // new/x.txt.
        const QString canon = QFileInfo(abs).canonicalFilePath();
        if (!canon.isEmpty()) {
            if (rest.isEmpty())
                return canon;
            return QDir::cleanPath(canon + QLatin1Char('/') + rest);
        }
        const qsizetype slash = abs.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return abs;
        const QString name = abs.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        // The parent of a top-level name is the root; left(0) would give an empty string instead.
        abs = slash == 0 ? QStringLiteral("/") : abs.left(slash);
    }
}

bool UnderMountPoint(const QString &path, const QString &mountPoint)
{
    // The root already ends in a slash, so the test below would look one character too far: /home
    // has an h at index 1.
    if (mountPoint == QLatin1String("/"))
        return true;
    // Equality is ruled out first, so a longer path has a character at that index. Requiring a
    // slash there keeps /media/ab from counting as under /media/a.
    return path == mountPoint
        || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

QString CurrentUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QList<MountEntry> ParseMountInfo(const QByteArray &content)
{
    QList<MountEntry> result;
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent dev root mountpoint options [optional...] - fstype source superoptions
        if (fields.size() < 9)
            continue;
        qsizetype sep = -1;
        // The number of optional fields varies, so the separator is searched for, and type and
        // source are counted from it.
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                sep = i;
                break;
            }
        }
        if (sep < 0 || sep + 2 >= fields.size())
            continue;
        // Unescaped only after the split, so a mount point containing a space stays one field.
        result.append({Unescape(fields[4]), Unescape(fields[sep + 1]), Unescape(fields[sep + 2])});
    }
    return result;
}

QStringList DefaultRemovableRoots()
{
    const QString user = CurrentUserName();
    QStringList roots;
    if (!user.isEmpty())
        roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    roots << QStringLiteral("/media");
    return roots;
}

bool IsCDROMEntry(const MountEntry &entry)
{
    const QString &fs = entry.fsType;
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf") || fs == QLatin1String("fuse.fuseiso")
        || entry.source == QLatin1String("fuseiso"))
        return true;
    // Matches the whole device name: /dev/sr0 and /dev/cdrom pass, /dev/sr0p1 does not.
    static const QRegularExpression optical(QStringLiteral("^/dev/(sr[0-9]+|scd[0-9]+|cdrom[0-9]*)$"));
    return optical.match(entry.source).hasMatch();
}

std::optional<MountEntry> DriveLayer::volumeOf(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    // Resolving links first assigns a path to the volume its target is on, and a file yet to be
    // created to that of its nearest existing directory.
    const QString canon = CanonicalOrNearest(path);
    std::optional<MountEntry> best;
    // Later entries cover earlier ones on the same mount point, hence ">=".
    for (const MountEntry &m : mounts()) {
        if (UnderMountPoint(canon, m.mountPoint)
            && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

bool DriveLayer::isCDROM(const QString &path) const
{
    const auto volume = volumeOf(path);
    return volume && IsCDROMEntry(*volume);
}

std::optional<QString> DriveLayer::removableDrive(int index) const
{
    if (index < 0)
        return std::nullopt;
    QStringList roots;
    for (const QString &r : removableRoots())
        roots << CanonicalOrNearest(r);
    const QList<MountEntry> table = mounts();
    QStringList seen;
    for (const MountEntry &m : table) {
        const QString parent = QFileInfo(m.mountPoint).path();
        if (m.mountPoint == QLatin1String("/") || !roots.contains(parent) || seen.contains(m.mountPoint))
            continue;
        // What is mounted there now is the last entry for that mount point.
        MountEntry current = m;
        for (const MountEntry &later : table)
            if (later.mountPoint == m.mountPoint)
                current = later;
        // Marked before the CD-ROM test, so a mount point listed twice is judged once and cannot
        // take two drive numbers.
        seen << m.mountPoint;
        if (IsCDROMEntry(current))
            continue;
        // Counts down over accepted volumes only: with a CD-ROM and two disks mounted, index 1
        // drops to 0 at the first disk and returns the second.
        if (index-- == 0)
            return m.mountPoint;
    }
    return std::nullopt;
}

SystemDriveLayer::SystemDriveLayer(QStringList removableRoots)
    : m_roots(std::move(removableRoots))
{
}

QList<MountEntry> SystemDriveLayer::mounts() const
{
    // /proc files report size 0, so read until the end rather than by size.
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable table acts as an empty one: volumeOf() and removableDrive() find nothing and
    // isCDROM() is false.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseMountInfo(f.readAll());
}

std::optional<qint64> SystemDriveLayer::freeSpace(const QString &path) const
{
    struct statvfs st {};
    // A file system that reports no size at all (fusefat, some pseudo file systems)
    // cannot tell its free space either.
    if (statvfs(QFile::encodeName(path).constData(), &st) != 0 || st.f_blocks == 0)
        return std::nullopt;
    // Widened before multiplying, since the product can exceed 32 bits: 2000000 blocks of 4096
    // bytes are 8192000000.
    return static_cast<qint64>(static_cast<quint64>(st.f_bavail) * static_cast<quint64>(st.f_frsize));
}

} // namespace orvane
