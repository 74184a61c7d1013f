#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// Files from the old platform are Windows-1252; ours are UTF-8. Bytes that form
// valid UTF-8 are read as UTF-8, anything else as Windows-1252.
QString DecodeText(const QByteArray &bytes);
QByteArray EncodeText(const QString &text);   // UTF-8
bool IsValidUtf8(const QByteArray &bytes);
QString DecodeWindows1252(const QByteArray &bytes);

} // namespace orvane
