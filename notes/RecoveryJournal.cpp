#include "notes/RecoveryJournal.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

namespace {

enum RecordType : quint8 { Header = 1, Note = 2, Order = 3, Remove = 4 };

constexpr char Magic0 = 'O';
constexpr char Magic1 = 'J';
constexpr int FrameSize = 2 + 4 + 4 + 4;
// A note is at most 32767 characters; anything far above is damage, not data.
constexpr quint32 MaxPayload = 4u * 1024 * 1024;

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint32 getU32(const char *p)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(p[i])) << (8 * i);
    return v;
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(FrameSize + payload.size());
    out.append(Magic0);
    out.append(Magic1);
    putU32(out, quint32(payload.size()));
    putU32(out, ~quint32(payload.size()));
    putU32(out, Crc32(payload));
    out.append(payload);
    return out;
}

QDataStream &stream(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_6_4);
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}

QString canonicalDir(const QString &dir)
{
    const QString c = QFileInfo(dir).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(dir) : c;
}

} // namespace

quint32 Crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QList<JournalNote> JournalState::notesInOrder() const
{
    QList<JournalNote> out;
    for (quint64 id : order) {
        const auto it = notes.constFind(id);
        if (it != notes.constEnd())
            out.append(*it);
    }
    return out;
}

QByteArray EncodeHeaderRecord(const QString &programDir, quint32 layoutVersion)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Header) << layoutVersion << canonicalDir(programDir);
    return frame(payload);
}

QByteArray EncodeNoteRecord(const JournalNote &n)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Note) << n.id << n.text << qint32(n.bounds.x()) << qint32(n.bounds.y())
              << qint32(n.bounds.width()) << qint32(n.bounds.height()) << qint32(n.state)
              << n.updated.msecs() << n.alarm.msecs() << n.repeat;
    return frame(payload);
}

QByteArray EncodeOrderRecord(const QList<quint64> &order)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Order) << quint32(order.size());
    for (quint64 id : order)
        s << id;
    return frame(payload);
}

QByteArray EncodeRemoveRecord(quint64 id)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Remove) << id;
    return frame(payload);
}

JournalReading ParseJournal(const QByteArray &content, const QString &programDir)
{
    JournalReading r;
    if (content.isEmpty()) {
        r.status = JournalStatus::Damaged;
        return r;
    }
    qsizetype pos = 0;
    bool headerSeen = false;
    bool orderSeen = false;
    JournalState state;
    while (pos < content.size()) {
        const qsizetype left = content.size() - pos;
        const char *p = content.constData() + pos;
        // A frame that does not fit the rest of the file was cut short by a crash.
        if (left < FrameSize) {
            r.tornTail = true;
            break;
        }
        if (p[0] != Magic0 || p[1] != Magic1) {
            r.status = JournalStatus::Damaged;
            return r;
        }
        const quint32 len = getU32(p + 2);
        const quint32 lenCheck = getU32(p + 6);
        const quint32 crc = getU32(p + 10);
        // The length is stored twice, so a damaged one is never taken for a torn end.
        if (len != ~lenCheck || len > MaxPayload) {
            r.status = JournalStatus::Damaged;
            return r;
        }
        if (qsizetype(len) > left - FrameSize) {
            r.tornTail = true;
            break;
        }
        const QByteArray payload(p + FrameSize, qsizetype(len));
        const bool last = pos + FrameSize + qsizetype(len) == content.size();
        if (Crc32(payload) != crc) {
            // Only the final record can be a torn write; elsewhere it is damage.
            if (last && headerSeen) {
                r.tornTail = true;
                break;
            }
            r.status = JournalStatus::Damaged;
            return r;
        }
        QDataStream s(payload);
        stream(s);
        quint8 type = 0;
        s >> type;
        if (!headerSeen && type != Header) {
            r.status = JournalStatus::Damaged;
            return r;
        }
        switch (type) {
        case Header: {
            if (headerSeen) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            quint32 version = 0;
            QString dir;
            s >> version;
            if (s.status() != QDataStream::Ok) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            if (version != JournalLayoutVersion) {
                r.status = JournalStatus::UnknownLayout;
                return r;
            }
            s >> dir;
            if (s.status() != QDataStream::Ok) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            if (dir != canonicalDir(programDir)) {
                r.status = JournalStatus::OtherDirectory;
                return r;
            }
            headerSeen = true;
            break;
        }
        case Note: {
            JournalNote n;
            qint32 x = 0, y = 0, w = 0, h = 0, st = 0;
            qint64 upd = 0, alarm = 0;
            s >> n.id >> n.text >> x >> y >> w >> h >> st >> upd >> alarm >> n.repeat;
            if (s.status() != QDataStream::Ok) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            n.bounds = QRect(x, y, w, h);
            n.state = st;
            n.updated = DateTime::fromMSecs(upd);
            n.alarm = DateTime::fromMSecs(alarm);
            state.notes.insert(n.id, n);
            break;
        }
        case Order: {
            quint32 count = 0;
            s >> count;
            if (s.status() != QDataStream::Ok || count > 100) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            QList<quint64> order;
            for (quint32 i = 0; i < count; ++i) {
                quint64 id = 0;
                s >> id;
                order.append(id);
            }
            if (s.status() != QDataStream::Ok) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            state.order = order;
            orderSeen = true;
            break;
        }
        case Remove: {
            quint64 id = 0;
            s >> id;
            if (s.status() != QDataStream::Ok) {
                r.status = JournalStatus::Damaged;
                return r;
            }
            state.notes.remove(id);
            break;
        }
        default:
            r.status = JournalStatus::UnknownLayout;
            return r;
        }
        pos += FrameSize + qsizetype(len);
    }
    // The snapshot ends with the order of the notes; a journal without one
    // never held a complete state.
    if (!headerSeen || !orderSeen) {
        r.status = JournalStatus::Damaged;
        return r;
    }
    // Notes the order names must all be known; otherwise a record is missing.
    for (quint64 id : std::as_const(state.order)) {
        if (!state.notes.contains(id)) {
            r.status = JournalStatus::Damaged;
            return r;
        }
    }
    r.status = JournalStatus::Recovered;
    r.state = state;
    return r;
}

JournalFile::JournalFile(QString path) : m_path(std::move(path)) {}

JournalFile::~JournalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool JournalFile::writeAllSynced(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    m_size += bytes.size();
    return ::fdatasync(m_fd) == 0;
}

bool JournalFile::start(const QString &programDir, const JournalState &snapshot)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    QByteArray bytes = EncodeHeaderRecord(programDir);
    for (const JournalNote &n : snapshot.notesInOrder())
        bytes += EncodeNoteRecord(n);
    bytes += EncodeOrderRecord(snapshot.order);

    // The fresh journal is put in place whole, so a crash now leaves either
    // the old journal or the new one.
    const QString temp = m_path + QStringLiteral(".new");
    const QByteArray tempName = QFile::encodeName(temp);
    int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_size = 0;
    if (!writeAllSynced(bytes)) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(tempName.constData());
        return false;
    }
    if (::rename(tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(tempName.constData());
        return false;
    }
    const QByteArray dirName = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dfd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool JournalFile::append(const QByteArray &records)
{
    if (m_fd < 0)
        return false;
    return writeAllSynced(records);
}

bool JournalFile::remove()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = 0;
    return QFile::remove(m_path) || !QFile::exists(m_path);
}

} // namespace orvane
