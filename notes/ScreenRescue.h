#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace orvane {

// Where note windows go when the screens change under them. Areas are the screens'
// available areas in desktop coordinates; bounds are a note's outer frame.

// True when no pixel of bounds lies on any area. A note the user can still see a
// part of, however small, is not lost: the user can drag it back.
bool IsLost(const QRect &bounds, const QList<QRect> &areas);

// Index of the area nearest to bounds (by the gap between the two rectangles, then
// by the distance of their centres); -1 when there is none.
int NearestArea(const QRect &bounds, const QList<QRect> &areas);

// Index of the area that shows the largest part of bounds, else the nearest; -1
// when there is none.
int AreaHolding(const QRect &bounds, const QList<QRect> &areas);

// bounds moved the least way into area, shrunk first where it is larger than area.
QRect FitInto(const QRect &bounds, const QRect &area);

// The bounds a lost note is to get: fitted into the nearest area. Empty when the
// note is not lost, or there is no area to go to.
std::optional<QRect> RescuedBounds(const QRect &bounds, const QList<QRect> &areas);

// Outer bounds for windows of the given sizes cascaded over area, each one step
// below and right of the previous, starting again at the area's top left corner
// when a window would not fit. fit shrinks a window larger than the area to it;
// without it every window keeps its size.
QList<QRect> CascadeBounds(const QList<QSize> &sizes, const QRect &area, int step, bool fit);

// Bounds for a copy of a note (its other version, a synchroniser's conflict copy), so that
// it never hides the note: copy's size on the area that shows original, right of it, else
// left, above or below, gap apart; where no side has room, one step down and right of it
// (up and left at the area's far corner), so the original's caption stays in view; a side
// where it covers none of the others (the other notes) comes before one where it does.
// Bounds unchanged where there is no area.
QRect PlaceBeside(const QRect &copy, const QRect &original, const QList<QRect> &areas, int gap,
                  int step, const QList<QRect> &others = {});

} // namespace orvane
