#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvane {

// What a later start asks the running copy to do, and what it answers. They travel
// over the single-copy socket in frames: four bytes naming the kind, the body's
// length (4 bytes, big-endian) and the body, a row of fields, each its length and
// its bytes. A frame that breaks any rule or any limit is refused whole.
struct InstanceRequest
{
    QString command;   // a word of lower-case letters and dashes
    QString text;      // the command's text, perhaps empty
};

struct InstanceReply
{
    int exitStatus = 0;   // 0..255, as the caller exits
    QString output;       // for the caller's standard output
    QString error;        // for its standard error
};

// The most a field may hold, in bytes: a note's whole text, in UTF-8, fits.
inline constexpr qsizetype InstanceFieldLimit = 128 * 1024;
inline constexpr qsizetype InstanceCommandLimit = 32;
// The most a frame's body may hold.
inline constexpr qsizetype InstanceBodyLimit = 3 * (4 + InstanceFieldLimit);
inline constexpr qsizetype InstanceHeaderSize = 8;

inline constexpr char InstanceRequestKind[] = "JPQ1";
inline constexpr char InstanceReplyKind[] = "JPA1";

// Nothing when a field is over its limit.
std::optional<QByteArray> EncodeRequest(const InstanceRequest &request);
std::optional<QByteArray> EncodeReply(const InstanceReply &reply);

// How far the bytes read so far make a frame of the given kind.
enum class FrameProgress { Incomplete, Complete, Refused };
FrameProgress CheckFrame(QByteArrayView bytes, const char *kind);

// The message of a complete frame; nothing when it is not one, holds more, or breaks a rule.
std::optional<InstanceRequest> DecodeRequest(QByteArrayView frame);
std::optional<InstanceReply> DecodeReply(QByteArrayView frame);

} // namespace orvane
