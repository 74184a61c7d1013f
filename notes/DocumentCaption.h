#pragma once

#include <QString>

class QTextDocument;

namespace orvane {

// The note caption straight from a memo's document, visiting only the lines it needs.
QString NoteCaption(const QTextDocument &document);

} // namespace orvane
