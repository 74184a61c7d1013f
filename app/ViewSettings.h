#pragma once

#include "shared/ProgramState.h"
#include "shared/ViewValues.h"

#include <QColor>

namespace orvane {

class TfrmMain;

// Windows colour value (red in the lowest byte) to a colour.
QColor ColorFromWin(qint32 value);

// Carries the settings record onto the main window and onto the note windows of
// slots first..last that are in use; 0, 0 (or last < first) touches the main window only.
void ApplyViewSettings(ProgramState &state, TfrmMain &main, int first, int last);

} // namespace orvane
