#pragma once

#include <QString>

class QTextDocument;

namespace orvane {

// The note caption straight from a memo's document, visiting only the lines it needs.
// reach, when given, is the last position whose change can alter the caption, besides
// the text's length crossing CaptionLengthClass (INT_MAX: any position).
QString NoteCaption(const QTextDocument &document, int *reach = nullptr);

// What of a text's length shows in its caption: 0 empty, 1 short, 2 long enough for " ...".
int CaptionLengthClass(qsizetype length);

} // namespace orvane
