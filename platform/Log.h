#pragma once

#include <QLoggingCategory>

namespace orvane {

// Failures the program survives: a file that could not be removed or renamed, a
// recovery journal that cannot be written, a dialog that fell back. Shown with
// QT_LOGGING_RULES="orvane.notes.debug=true" or in the journal of the session.
Q_DECLARE_LOGGING_CATEGORY(lcNotes)

} // namespace orvane
