/*
 * Computes plain values for a look or a scroll mode from its arguments alone, keeping no state and
 * touching no window.
 */
#include "shared/ViewValues.h"

namespace orvane {

LookValues LookFor(bool style3D, bool dateTime, int labelHeight)
{
    LookValues look;
    look.mainButtonFace = style3D;
    look.noteButtonFace = style3D;
    look.memoBorder = style3D;
    look.labelsSystemText = style3D;
    // With dateTime on and a label 13 high, the bottom margin is 19 in both looks.
    if (style3D)
        look.margins = {4, 6, 4, qint16(dateTime ? labelHeight + 6 : 4)};
    else
        look.margins = {7, 7, 0, qint16(dateTime ? labelHeight + 6 : 0)};
    return look;
}

std::optional<ScrollMode> ScrollModeFor(int mode)
{
    switch (mode) {
    case 0: return ScrollMode{false, false, true};
    case 1: return ScrollMode{true, false, true};
    case 2: return ScrollMode{false, true, false};
    case 3: return ScrollMode{true, true, false};
    default: return std::nullopt;
    }
}

} // namespace orvane
