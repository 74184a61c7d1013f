/*
 * Reduces a note file to its size and CRC-32. FingerprintFile reads the bytes whole and passes
 * them to FingerprintOf, which calls Crc32. The number is carried along and takes no part in the
 * checksum.
 */
#include "notes/FileFingerprint.h"

#include <QFile>

#include <array>

namespace orvane {

quint32 Crc32(const QByteArray &data)
{
    // Eight bytes a step (slicing by 8): the note files are fingerprinted at every start.
    using Tables = std::array<std::array<quint32, 256>, 8>;
    static const Tables tables = [] {
        Tables t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Table k gives the effect of a byte that k zero bytes follow, which lets eight lookups
        // replace eight single steps.
        for (quint32 i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    const auto *p = reinterpret_cast<const quint8 *>(data.constData());
    qsizetype n = data.size();
    for (; n >= 8; p += 8, n -= 8) {
        // The running value spans four bytes, so it is mixed into the first four alone. Shifts
        // build the words, so the host's byte order does not matter.
        const quint32 lo = crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        const quint32 hi = quint32(p[4]) | quint32(p[5]) << 8 | quint32(p[6]) << 16 | quint32(p[7]) << 24;
        crc = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF]
            ^ tables[4][lo >> 24] ^ tables[3][hi & 0xFF] ^ tables[2][(hi >> 8) & 0xFF]
            ^ tables[1][(hi >> 16) & 0xFF] ^ tables[0][hi >> 24];
    }
    for (; n > 0; ++p, --n)
        crc = tables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

FileFingerprint FingerprintOf(const QByteArray &fileBytes, int number)
{
    return FileFingerprint{number, fileBytes.size(), Crc32(fileBytes)};
}

bool FingerprintFile(const QString &path, int number, FileFingerprint *ref)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // readAll returns what it got before an error; without this test a partial file would be
    // fingerprinted.
    if (f.error() != QFileDevice::NoError)
        return false;
    *ref = FingerprintOf(bytes, number);
    return true;
}

} // namespace orvane
