/*
 * Packs requests and replies into length-prefixed byte frames and unpacks them again. The encoders
 * check the values, build a body field by field and put the header in front. On the receiving side
 * CheckFrame can be asked again as bytes accumulate, and once it reports a complete frame the
 * matching decoder takes the body apart with a FieldReader. No state outlives a call, and a broken
 * rule yields an empty optional, never a partly filled message.
 */
#include "platform/InstanceMessage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace orvane {

namespace {

void AppendNumber(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// The caller makes sure that four bytes exist from this offset on; nothing is checked here.
quint32 NumberAt(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

bool AppendField(QByteArray &out, const QString &text, qsizetype limit)
{
    // The limit counts UTF-8 bytes, not characters, so it is compared after the conversion: "é"
    // takes two.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > limit)
        return false;
    AppendNumber(out, quint32(bytes.size()));
    out.append(bytes);
    return true;
}

QByteArray Framed(const char *kind, const QByteArray &body)
{
    QByteArray frame(kind, 4);
    AppendNumber(frame, quint32(body.size()));
    return frame + body;
}

// Reads the fields of a body one after the other; any fault makes the reader fail for good.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView body) : m_body(body) {}

    std::optional<quint32> number()
    {
        // m_at never passes the end of the body, so this difference cannot go negative.
        if (m_failed || m_body.size() - m_at < 4) {
            m_failed = true;
            return std::nullopt;
        }
        const quint32 value = NumberAt(m_body, m_at);
        m_at += 4;
        return value;
    }

    // Valid UTF-8 without NUL, at most limit bytes.
    std::optional<QString> text(qsizetype limit)
    {
        const std::optional<quint32> size = number();
        // The size is held against the bytes left rather than added to m_at, so a huge claimed
        // length cannot overflow or reach past the body.
        if (!size || *size > quint32(limit) || qsizetype(*size) > m_body.size() - m_at) {
            m_failed = true;
            return std::nullopt;
        }
        const QByteArrayView bytes = m_body.sliced(m_at, qsizetype(*size));
        m_at += qsizetype(*size);
        if (bytes.contains('\0')) {
            m_failed = true;
            return std::nullopt;
        }
        // Stateless makes a sequence cut off at the end of the field an error, instead of being
        // held back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = decoder.decode(bytes);
        if (decoder.hasError()) {
            m_failed = true;
            return std::nullopt;
        }
        return decoded;
    }

    // Bytes left over after the last field count as a fault too.
    bool finished() const { return !m_failed && m_at == m_body.size(); }

private:
    QByteArrayView m_body;
    qsizetype m_at = 0;
    bool m_failed = false;
};

std::optional<QByteArrayView> BodyOf(QByteArrayView frame, const char *kind)
{
    if (CheckFrame(frame, kind) != FrameProgress::Complete)
        return std::nullopt;
    // CheckFrame accepts bytes beyond the frame; a message to decode must end exactly where its
    // length says.
    if (frame.size() != InstanceHeaderSize + qsizetype(NumberAt(frame, 4)))
        return std::nullopt;
    // A view into the caller's buffer, which has to outlive the reading of the fields.
    return frame.sliced(InstanceHeaderSize);
}

bool IsCommandWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        if (!((c >= u'a' && c <= u'z') || c == u'-'))
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> EncodeRequest(const InstanceRequest &request)
{
    if (!IsCommandWord(request.command))
        return std::nullopt;
    QByteArray body;
    if (!AppendField(body, request.command, InstanceCommandLimit)
        || !AppendField(body, request.text, InstanceFieldLimit))
        return std::nullopt;
    // The command "show" with an empty text gives a body of 4 + 4 + 4 + 0 = 12 bytes and a frame
    // of 20.
    return Framed(InstanceRequestKind, body);
}

std::optional<QByteArray> EncodeReply(const InstanceReply &reply)
{
    if (reply.exitStatus < 0 || reply.exitStatus > 255)
        return std::nullopt;
    QByteArray body;
    AppendNumber(body, quint32(reply.exitStatus));
    if (!AppendField(body, reply.output, InstanceFieldLimit) || !AppendField(body, reply.error, InstanceFieldLimit))
        return std::nullopt;
    return Framed(InstanceReplyKind, body);
}

FrameProgress CheckFrame(QByteArrayView bytes, const char *kind)
{
    // Comparing just the bytes at hand refuses a wrong kind from its first differing byte, while
    // "JP" alone still counts as incomplete.
    const qsizetype known = qMin<qsizetype>(bytes.size(), 4);
    // Nothing read yet is a frame still to come (and no bytes to compare).
    if (known > 0 && std::memcmp(bytes.data(), kind, size_t(known)) != 0)
        return FrameProgress::Refused;
    if (bytes.size() < InstanceHeaderSize)
        return FrameProgress::Incomplete;
    const quint32 length = NumberAt(bytes, 4);
    // Judged from the header alone, so an oversized frame is refused before its body is waited
    // for.
    if (length > quint32(InstanceBodyLimit))
        return FrameProgress::Refused;
    if (bytes.size() < InstanceHeaderSize + qsizetype(length))
        return FrameProgress::Incomplete;
    return FrameProgress::Complete;
}

std::optional<InstanceRequest> DecodeRequest(QByteArrayView frame)
{
    const std::optional<QByteArrayView> body = BodyOf(frame, InstanceRequestKind);
    if (!body)
        return std::nullopt;
    FieldReader fields(*body);
    const std::optional<QString> command = fields.text(InstanceCommandLimit);
    const std::optional<QString> text = fields.text(InstanceFieldLimit);
    // finished() comes first: it is true only if both reads succeeded, which makes the
    // dereferences here and below valid.
    if (!fields.finished() || !IsCommandWord(*command))
        return std::nullopt;
    return InstanceRequest{*command, *text};
}

std::optional<InstanceReply> DecodeReply(QByteArrayView frame)
{
    const std::optional<QByteArrayView> body = BodyOf(frame, InstanceReplyKind);
    if (!body)
        return std::nullopt;
    FieldReader fields(*body);
    const std::optional<quint32> status = fields.number();
    const std::optional<QString> output = fields.text(InstanceFieldLimit);
    const std::optional<QString> error = fields.text(InstanceFieldLimit);
    // The status is unsigned here, so this one comparison keeps it within 0..255 before the cast
    // to int.
    if (!fields.finished() || *status > 255)
        return std::nullopt;
    return InstanceReply{int(*status), *output, *error};
}

} // namespace orvane
