#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvane {

// A note file known by its bytes: size and CRC-32. The journal, the store and the
// watch on the directory tell a file they read from one changed since by it.
struct FileFingerprint
{
    int number = 0;        // the file's note number when it was read
    qint64 size = 0;
    quint32 crc = 0;

    bool operator==(const FileFingerprint &) const = default;
};

FileFingerprint FingerprintOf(const QByteArray &fileBytes, int number);
// False when the file cannot be read.
bool FingerprintFile(const QString &path, int number, FileFingerprint *ref);

// CRC-32 (IEEE 802.3), as zlib computes it.
quint32 Crc32(const QByteArray &data);

} // namespace orvane
