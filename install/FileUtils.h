#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvane {

class DriveLayer;

inline constexpr qint32 CopyBufferSize = 8192;

// Attribute bits as MS-DOS numbers them.
enum FileAttribute : quint16 {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// Copies Source to Dest (an existing directory or the full destination name), keeping
// the source's modification time. An existing entry whose name differs only in case
// is overwritten. The copy is owner-writable and keeps the source's execute bits.
// The copy is written under a temporary name beside the destination and renamed over
// it, so a running program is replaced and a failed copy leaves the old file whole.
// True only when every byte up to the end was read, written and put in place; false,
// touching nothing, for a missing or directory source or a destination that is the source.
bool CopyFileTo(const QString &source, const QString &dest);
// Renames a file, refusing an existing name, and keeps its access and modification
// times where the medium (some FUSE file systems) stamps a rename.
bool RenameKeepingTime(const QString &from, const QString &to);
// Attributes mapped from the file system: read-only = no owner write permission,
// directory = attribute 16, archive for every plain file.
quint16 FileAttributesOf(const QString &path, bool *ok = nullptr);
bool HasAttributes(const QString &path, quint16 mask);
// Makes a file "archive only": owner-writable again. False when it does not exist.
bool SetArchiveOnly(const QString &path);
// Whether the medium holding path is a CD-ROM (the path-based form of the drive test).
// Callers pass the program's own path, or the install target, not a drive number.
bool IsCDROMDrive(const DriveLayer &drives, const QString &path);

inline qint32 IIfLong(bool cond, qint32 a, qint32 b) { return cond ? a : b; }
inline QString IIfStr(bool cond, const QString &a, const QString &b) { return cond ? a : b; }
inline qint32 MinLong(qint32 a, qint32 b) { return a < b ? a : b; }

// "1.___" .. "4.___": sample notes of the distribution set.
QString SampleNoteFileName(int n);
inline constexpr int SampleNoteCount = 4;

// The eight names of the distribution set, in their fixed order.
const QStringList &DistributionFileList();

// Where the files of the distribution set are read from, each ending with "/": the
// program's own directory; for a packaged program also the launcher's directory and
// the data directory, where it keeps what lies beside a classic program.
QStringList DistributionSourceDirs(const QString &programDir);
// The file name (any letter case) in the first of dirs that holds it.
bool FindInDirs(const QStringList &dirs, const QString &name, QString *path);

} // namespace orvane
