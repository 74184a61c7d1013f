#pragma once

#include <QString>
#include <QStringView>

namespace orvane {

// Where searchText occurs in text, searching from a selection:
// downward, from just after the selection towards the end;
// upward, from selStart - length of searchText towards offset 0.
// Without matchCase both sides are compared through a per-character
// upper-case mapping, so offsets stay those of the text.
// Returns the offset of the match, or -1.
int FindInText(QStringView text, int selStart, int selLength, QStringView searchText,
               bool matchCase, bool down);

// The upper-case form used for comparisons without match case:
// one UTF-16 unit for one, so lengths and offsets never change.
QString UpperSameLength(QStringView s);

} // namespace orvane
