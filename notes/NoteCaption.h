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

// Picks the caption's line out of a text fed to it character by character: the first
// line with something to show, cut to the caption length. Every kind of line break ends
// a line; a tab shows as a blank, other control characters not at all, since a window
// title or a list item would show them as boxes.
class CaptionLine
{
public:
    // False once the line is complete and nothing more needs to be fed.
    bool feed(QChar c);
    bool complete() const { return m_complete; }
    const QString &text() const { return m_line; }

private:
    QString m_line;
    bool m_complete = false;
};

} // namespace orvane
