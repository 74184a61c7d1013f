#pragma once

#include "shared/ProgramState.h"
#include "shared/ViewValues.h"


namespace orvane {

class TfrmMain;

// Carries the settings record onto the main window and onto the note windows of
// slots first..last that are in use; 0, 0 (or last < first) touches the main window only.
void ApplyViewSettings(ProgramState &state, TfrmMain &main, int first, int last);

} // namespace orvane
