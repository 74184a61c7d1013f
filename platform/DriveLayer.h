#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvane {

struct MountEntry
{
    QString mountPoint;   // unescaped
    QString fsType;       // "ext4", "iso9660", "fuse.fuseiso", ...
    QString source;       // "/dev/sr0", "fuseiso", ...
};

// Parses the lines of /proc/self/mountinfo (octal escapes such as \040 undone).
QList<MountEntry> ParseMountInfo(const QByteArray &content);

// Where the desktop mounts removable media for the current user:
// /media/USER, /run/media/USER and /media itself (for fixed entries such as /media/floppy).
QStringList DefaultRemovableRoots();

// Drives as the program sees them: the volume holding a path, CD-ROM media, the
// removable drives A: and B:, free space. Tests give it a fake mount table.
class DriveLayer
{
public:
    virtual ~DriveLayer() = default;
    virtual QList<MountEntry> mounts() const = 0;
    // Bytes free for an unprivileged user on the volume holding path; empty when unreadable.
    virtual std::optional<qint64> freeSpace(const QString &path) const = 0;
    // Directories whose direct subdirectories are removable-media mount points.
    virtual QStringList removableRoots() const = 0;

    // The mount entry of the volume that holds path (longest matching mount point).
    std::optional<MountEntry> volumeOf(const QString &path) const;
    // True when the volume holding path is a CD-ROM: iso9660 or udf, an ISO image
    // mounted through FUSE, or an optical drive as its device.
    bool isCDROM(const QString &path) const;
    // Drive 0 = A:, 1 = B:: the mount point of the first and second removable volume
    // (not a CD-ROM) mounted directly under a removable root, in mount order.
    // Empty: no disk in the drive.
    std::optional<QString> removableDrive(int index) const;
};

bool IsCDROMEntry(const MountEntry &entry);

class SystemDriveLayer final : public DriveLayer
{
public:
    explicit SystemDriveLayer(QStringList removableRoots = DefaultRemovableRoots());
    QList<MountEntry> mounts() const override;
    std::optional<qint64> freeSpace(const QString &path) const override;
    QStringList removableRoots() const override { return m_roots; }

private:
    QStringList m_roots;
};

class FakeDriveLayer final : public DriveLayer
{
public:
    QList<MountEntry> table;
    std::optional<qint64> free;   // answer for every path
    QStringList roots{QStringLiteral("/media/tester"), QStringLiteral("/run/media/tester")};
    QList<MountEntry> mounts() const override { return table; }
    std::optional<qint64> freeSpace(const QString &) const override { return free; }
    QStringList removableRoots() const override { return roots; }
};

} // namespace orvane
