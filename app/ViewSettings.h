#pragma once

#include "app/ProgramState.h"

#include <QColor>

namespace orvane {

class TfrmMain;

// Windows colour value (red in the lowest byte) to a colour.
QColor ColorFromWin(qint32 value);

// What the two looks set, as plain values.
struct LookValues
{
    bool mainButtonFace = true;    // main window background: button face, else window colour
    bool noteButtonFace = true;    // note window background: button face, else the note colour
    bool memoBorder = true;
    bool labelsSystemText = true;  // labels in window text, regular; else the text colour
    MemoMargins margins;
};

LookValues LookFor(bool style3D, bool dateTime, int labelHeight);

struct ScrollMode
{
    bool vertical = false;
    bool horizontal = false;
    bool wordWrap = true;
};

// Empty for a mode above 3: the memos keep what they have.
std::optional<ScrollMode> ScrollModeFor(int mode);

// Carries the settings record onto the main window and onto the note windows of
// slots first..last that are in use; 0, 0 (or last < first) touches the main window only.
void ApplyViewSettings(ProgramState &state, TfrmMain &main, int first, int last);

} // namespace orvane
