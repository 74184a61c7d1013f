#pragma once

#include <QtGlobal>
#include <optional>

namespace orvane {

// Gaps between a note window's client edges and its memo.
struct MemoMargins
{
    qint16 left = 0;
    qint16 top = 0;
    qint16 right = 0;
    qint16 bottom = 0;
    bool operator==(const MemoMargins &) const = default;
};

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

} // namespace orvane
