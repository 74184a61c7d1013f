/*
 * Defines the logging category; messages below warning level stay off unless logging rules enable
 * them.
 */
#include "platform/Log.h"

namespace orvane {

Q_LOGGING_CATEGORY(lcNotes, "orvane.notes", QtWarningMsg)

} // namespace orvane
