/*
 * Turns the state of the notes into framed, checksummed binary records, reads such records back,
 * and keeps them in a file flushed to disk. Each encoder writes its fields through stream() and
 * wraps them with frame(); its field order must match the reading case in ParseJournal. The parser
 * applies the frames to a local state and hands that out only after header, order and ids have
 * checked out. JournalFile needs a successful start() before append() will write.
 */
#include "notes/RecoveryJournal.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// These values are the first payload byte on disk, so existing numbers have to stay. Zero is
// unused: it is what an empty payload reads as.
enum RecordType : quint8 { Header = 1, Note = 2, Order = 3, Remove = 4, File = 5, Text = 6 };

constexpr char Magic0 = 'O';
constexpr char Magic1 = 'J';
constexpr int FrameSize = 2 + 4 + 4 + 4;
constexpr quint32 MaxPayload = JournalMaxPayload;

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The quint8 step keeps a negative char from spreading its sign: byte 0xFF must add 255, not
// 0xFFFFFFFF.
quint32 getU32(const char *p)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(p[i])) << (8 * i);
    return v;
}

// The CRC covers the payload alone; the length is guarded by its complement, so 5 is stored with
// 0xFFFFFFFA.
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

// Fixes the format version and byte order for writing and reading alike, whatever the Qt in use
// defaults to; it has to run before the first field.
QDataStream &stream(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_6_4);
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}

// Resolves links so that one directory reached by two paths compares equal. canonicalFilePath is
// empty for a path that does not exist, and then the path is only tidied as text.
QString canonicalDir(const QString &dir)
{
    const QString c = QFileInfo(dir).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(dir) : c;
}

} // namespace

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
    // The version stands ahead of the directory so that the parser can turn an unknown layout away
    // before it reads further.
    stream(s) << quint8(Header) << layoutVersion << canonicalDir(programDir);
    return frame(payload);
}

QByteArray EncodeNoteRecord(const JournalNote &n)
{
    // The UTF-8 text is cut by bytes, even inside a character; the total size written ahead of it
    // tells the parser when all pieces are there to be decoded together.
    const QByteArray text = n.text.toUtf8();
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Note) << n.id << qint32(n.bounds.x()) << qint32(n.bounds.y())
              << qint32(n.bounds.width()) << qint32(n.bounds.height()) << qint32(n.state)
              << n.updated.msecs() << n.alarm.msecs() << n.repeat << quint64(text.size());
    // Each piece is a QByteArray: its length (u32) and its bytes.
    const qsizetype room = qsizetype(MaxPayload) - payload.size() - 4;
    if (room <= 0)
        return {};
    qsizetype at = qMin(room, text.size());
    s.writeBytes(text.constData(), uint(at));
    QByteArray out = frame(payload);
    // Type, id and piece length take 13 bytes, which leaves 16777203 for text. A text of
    // 40,000,000 bytes thus becomes a note record and two text records.
    const qsizetype textRoom = qsizetype(MaxPayload) - (1 + 8 + 4);
    while (at < text.size()) {
        const qsizetype piece = qMin(textRoom, text.size() - at);
        QByteArray more;
        QDataStream m(&more, QIODevice::WriteOnly);
        stream(m) << quint8(Text) << n.id;
        m.writeBytes(text.constData() + at, uint(piece));
        out += frame(more);
        at += piece;
    }
    return out;
}

QByteArray EncodeFileRecord(quint64 id, const JournalFileRef &file)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(File) << id << qint32(file.number) << file.size << file.crc;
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

// If the last order in the journal still names this id, ParseJournal finds it unknown and rejects
// everything: after order 1, 2, 3 and the removal of 2, a new order 1, 3 is needed.
QByteArray EncodeRemoveRecord(quint64 id)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    stream(s) << quint8(Remove) << id;
    return frame(payload);
}

namespace {

// A note record whose text goes on in text records.
struct PendingNote
{
    JournalNote note;
    QByteArray text;
    quint64 total = 0;
    bool active = false;
};

} // namespace

// Gives a state only with status Recovered, which may come together with tornTail. Empty content
// counts as damaged, and Absent is never returned here.
JournalReading ParseJournal(const QByteArray &content, const QString &programDir)
{
    JournalReading r;
    if (content.isEmpty()) {
        r.status = JournalStatus::Damaged;
        return r;
    }
    const auto damaged = [&r] {
        r.status = JournalStatus::Damaged;
        r.state = {};
        return r;
    };
    qsizetype pos = 0;
    bool headerSeen = false;
    bool orderSeen = false;
    quint32 version = 0;
    JournalState state;
    PendingNote pending;
    const auto complete = [&] {
        pending.note.text = QString::fromUtf8(pending.text);
        // A note is held either as text or as a file reference, so storing one form removes the
        // other; named keeps its entry.
        state.files.remove(pending.note.id);
        state.notes.insert(pending.note.id, pending.note);
        pending = PendingNote{};
    };
    while (pos < content.size()) {
        const qsizetype left = content.size() - pos;
        const char *p = content.constData() + pos;
        // A frame that does not fit the rest of the file was cut short by a crash.
        if (left < FrameSize) {
            r.tornTail = true;
            break;
        }
        if (p[0] != Magic0 || p[1] != Magic1)
            return damaged();
        const quint32 len = getU32(p + 2);
        const quint32 lenCheck = getU32(p + 6);
        const quint32 crc = getU32(p + 10);
        // The length is stored twice, so a damaged one is never taken for a torn end.
        if (len != ~lenCheck || len > MaxPayload)
            return damaged();
        if (qsizetype(len) > left - FrameSize) {
            r.tornTail = true;
            break;
        }
        // No copy is made: the payload points into content and is valid only while content lives.
        const QByteArray payload = QByteArray::fromRawData(p + FrameSize, qsizetype(len));
        const bool last = pos + FrameSize + qsizetype(len) == content.size();
        if (Crc32(payload) != crc) {
            // Only the final record can be a torn write; elsewhere it is damage.
            if (last && headerSeen) {
                // A record of full length can still hold unwritten bytes when the file grew before
                // its data arrived. Without a header there is nothing to keep, so that case is
                // damage.
                r.tornTail = true;
                break;
            }
            return damaged();
        }
        QDataStream s(payload);
        stream(s);
        quint8 type = 0;
        s >> type;
        if (!headerSeen && type != Header)
            return damaged();
        // A long text is written in one piece with its note record: nothing comes between.
        if (pending.active && type != Text)
            return damaged();
        switch (type) {
        case Header: {
            if (headerSeen)
                return damaged();
            QString dir;
            s >> version;
            if (s.status() != QDataStream::Ok)
                return damaged();
            if (version < JournalOldestLayout || version > JournalLayoutVersion) {
                r.status = JournalStatus::UnknownLayout;
                return r;
            }
            s >> dir;
            if (s.status() != QDataStream::Ok)
                return damaged();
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
            if (version == 1) {
                s >> n.id >> n.text >> x >> y >> w >> h >> st >> upd >> alarm >> n.repeat;
            } else {
                quint64 total = 0;
                QByteArray first;
                s >> n.id >> x >> y >> w >> h >> st >> upd >> alarm >> n.repeat >> total >> first;
                if (quint64(first.size()) > total)
                    return damaged();
                pending.total = total;
                pending.text = first;
                // Never more room than the journal could fill.
                if (quint64(first.size()) < total)
                    pending.text.reserve(qsizetype(qMin(total, quint64(content.size()))));
            }
            if (s.status() != QDataStream::Ok)
                return damaged();
            n.bounds = QRect(x, y, w, h);
            n.state = st;
            n.updated = DateTime::fromMSecs(upd);
            n.alarm = DateTime::fromMSecs(alarm);
            if (version == 1) {
                state.files.remove(n.id);
                state.notes.insert(n.id, n);
                break;
            }
            pending.note = n;
            pending.active = true;
            // Also true for an empty text, where both are 0; otherwise text records must follow.
            if (quint64(pending.text.size()) == pending.total)
                complete();
            break;
        }
        case Text: {
            quint64 id = 0;
            QByteArray piece;
            s >> id >> piece;
            // A text record counts only inside a started note and must bring at least one byte
            // without overshooting: with 6 of 10 bytes held, a piece of 5 is damage.
            if (s.status() != QDataStream::Ok || !pending.active || id != pending.note.id
                || piece.isEmpty() || quint64(pending.text.size() + piece.size()) > pending.total)
                return damaged();
            pending.text += piece;
            if (quint64(pending.text.size()) == pending.total)
                complete();
            break;
        }
        case File: {
            quint64 id = 0;
            JournalFileRef f;
            qint32 number = 0;
            s >> id >> number >> f.size >> f.crc;
            if (version < 2 || s.status() != QDataStream::Ok || f.size < 0)
                return damaged();
            f.number = number;
            // Puts the note back to its file form. start() writes this record ahead of a changed
            // note's text, so the note record then clears files while named keeps the reference.
            state.notes.remove(id);
            state.files.insert(id, f);
            state.named.insert(id, f);
            break;
        }
        case Order: {
            quint32 count = 0;
            s >> count;
            // Checked before the loop, so a wrong count cannot drive it; more than 100 ids are
            // refused.
            if (s.status() != QDataStream::Ok || count > 100)
                return damaged();
            QList<quint64> order;
            for (quint32 i = 0; i < count; ++i) {
                quint64 id = 0;
                s >> id;
                order.append(id);
            }
            if (s.status() != QDataStream::Ok)
                return damaged();
            state.order = order;
            orderSeen = true;
            break;
        }
        case Remove: {
            quint64 id = 0;
            s >> id;
            if (s.status() != QDataStream::Ok)
                return damaged();
            state.notes.remove(id);
            state.files.remove(id);
            break;
        }
        default:
            // The checksum matched, so the record was written whole: an unknown type points to
            // another layout, not to damage.
            r.status = JournalStatus::UnknownLayout;
            return r;
        }
        pos += FrameSize + qsizetype(len);
    }
    // A long text cut short by the end of the file was a torn write: the note
    // keeps its earlier state.
    if (pending.active)
        r.tornTail = true;
    // The snapshot ends with the order of the notes; a journal without one
    // never held a complete state.
    if (!headerSeen || !orderSeen)
        return damaged();
    // Notes the order names must all be known; otherwise a record is missing.
    for (quint64 id : std::as_const(state.order)) {
        // The reverse is allowed: a note outside the order, say when the new order was torn off,
        // stays in notes but is left out by notesInOrder.
        if (!state.notes.contains(id) && !state.files.contains(id))
            return damaged();
    }
    r.status = JournalStatus::Recovered;
    r.state = state;
    return r;
}

JournalFile::JournalFile(QString path) : m_path(std::move(path)) {}

// Only closes the file: deleting the journal is left to remove().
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
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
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

// On false the object is closed and append() refuses to write, while a journal already at m_path
// stays as it was. Each id in snapshot.order has to be in files or notes.
bool JournalFile::start(const QString &programDir, const JournalState &snapshot)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    QByteArray bytes = EncodeHeaderRecord(programDir);
    for (quint64 id : snapshot.order) {
        const auto file = snapshot.files.constFind(id);
        if (file != snapshot.files.constEnd()) {
            bytes += EncodeFileRecord(id, *file);
            continue;
        }
        // A changed note still names the file it was loaded from, before its text replaces it.
        if (const auto named = snapshot.named.constFind(id); named != snapshot.named.constEnd())
            bytes += EncodeFileRecord(id, *named);
        const QByteArray note = EncodeNoteRecord(snapshot.notes.value(id));
        if (note.isEmpty())
            return false;
        bytes += note;
    }
    bytes += EncodeOrderRecord(snapshot.order);

    // The fresh journal is put in place whole, so a crash now leaves either
    // the old journal or the new one.
    const QString temp = m_path + QStringLiteral(".new");
    const QByteArray tempName = QFile::encodeName(temp);
    // Whatever is at the temporary name is a leftover of a crashed start or was
    // put there by someone else: it is removed, never written through.
    struct stat st;
    if (::lstat(tempName.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(tempName.constData());
    int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_size = 0;
    // The bytes reach the disk before the rename; the other way round a power cut could leave the
    // journal's name on an incomplete file.
    if (!writeAllSynced(bytes)) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(tempName.constData());
        return false;
    }
    // The temporary file lies in the same directory, so rename swaps it in at one stroke, and m_fd
    // goes on pointing at the file now named m_path.
    if (::rename(tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(tempName.constData());
        return false;
    }
    // Flushing the directory makes the rename itself last through a power cut. It is a best
    // effort: the result is true even if it fails.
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
    // A journal that was not there counts as removed.
    return QFile::remove(m_path) || !QFile::exists(m_path);
}

} // namespace orvane
