#pragma once

#include <QList>
#include <QString>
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

// Drives as the program sees them: the volume holding a path, CD-ROM media, the
// removable drives A: and B:, free space. Tests give it a fake mount table.
class DriveLayer
{
public:
    virtual ~DriveLayer() = default;
    virtual QList<MountEntry> mounts() const = 0;
    // Bytes free for an unprivileged user on the volume holding path; empty when unreadable.
    virtual std::optional<qint64> freeSpace(const QString &path) const = 0;

    // The mount entry of the volume that holds path (longest matching mount point).
    std::optional<MountEntry> volumeOf(const QString &path) const;
    // True when the volume holding path is a CD-ROM: iso9660 or udf, an ISO image
    // mounted through FUSE, or an optical drive as its device.
    bool isCDROM(const QString &path) const;
    // Drive 0 = A:, 1 = B:: the first and second removable volumes mounted under
    // /media/USER/ or /run/media/USER/, in mount order. Empty: no disk in the drive.
    std::optional<QString> removableDrive(int index) const;
};

class SystemDriveLayer final : public DriveLayer
{
public:
    QList<MountEntry> mounts() const override;
    std::optional<qint64> freeSpace(const QString &path) const override;
};

class FakeDriveLayer final : public DriveLayer
{
public:
    QList<MountEntry> table;
    std::optional<qint64> free;   // answer for every path
    QList<MountEntry> mounts() const override { return table; }
    std::optional<qint64> freeSpace(const QString &) const override { return free; }
};

} // namespace orvane
