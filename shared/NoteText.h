#pragma once

#include <QString>
#include <QStringView>

namespace orvane {

// Characters that end a line wherever they come from: LF, CR, VT, FF, NEL and the
// Unicode line and paragraph separators. A note's lines end with LF alone.
bool IsLineBreak(QChar c);
// Control characters other than tab and the line breaks: a note never holds them.
bool IsStrayControl(QChar c);

// Text as a note holds it: every line break (CR LF counted once) becomes LF, stray
// control characters are dropped, tabs stay.
QString TextForNote(QStringView text);
bool IsTextForNote(QStringView text);

// How much of a text fits into room characters: all of it when it fits, otherwise up to
// and with the last line break that fits, or as much as fits when no line break does;
// never half of a surrogate pair.
qsizetype FittingLength(QStringView text, qsizetype room);

} // namespace orvane
