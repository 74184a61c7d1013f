#pragma once

#include <QString>
#include <QStringView>

namespace orvane {

inline constexpr int NoteCaptionLength = 30;
inline constexpr int NoteCaptionLookAhead = 255;

// Window caption and list text of a note: its first non-empty line cut to 30
// characters, with " ..." when the text is empty or longer than 30 characters.
// Only the first 255 characters count for the length.
QString NoteCaption(const QString &text);
QString NoteCaption(QStringView firstNonEmptyLine, qsizetype lengthUpTo255);

} // namespace orvane
