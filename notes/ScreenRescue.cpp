/*
 * Works out where note windows go on a list of screen areas; it returns rectangles or indexes,
 * moves no window and keeps no state. A rescue passes through IsLost, NearestArea and FitInto in
 * that order. Placing a copy starts at AreaHolding, which falls back on NearestArea, and then
 * tries the sides of the original. An index of -1 means no usable area and has to be tested before
 * the list is read.
 */
#include "notes/ScreenRescue.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {
// A window of no size still sits somewhere: its corner counts.
QRect atLeastOnePixel(const QRect &r)
{
    // QRect::intersects is false for a null rectangle, so a 0 x 0 note would otherwise count as
    // lost even in mid-screen.
    return QRect(r.topLeft(), r.size().expandedTo(QSize(1, 1)));
}

// Touching ranges are 0 apart, as overlapping ones are: [0, 10) and [10, 20) give 10 - 10.
qint64 gap(int aFrom, int aTo, int bFrom, int bTo)
{
    // Half-open ranges [from, to).
    if (aTo <= bFrom)
        return qint64(bFrom) - aTo;
    if (bTo <= aFrom)
        return qint64(aFrom) - bTo;
    return 0;
}

qint64 squared(qint64 dx, qint64 dy)
{
    return dx * dx + dy * dy;
}
} // namespace

bool IsLost(const QRect &bounds, const QList<QRect> &areas)
{
    const QRect r = atLeastOnePixel(bounds);
    return std::none_of(areas.cbegin(), areas.cend(),
                        [&](const QRect &a) { return a.isValid() && a.intersects(r); });
}

int NearestArea(const QRect &bounds, const QList<QRect> &areas)
{
    const QRect r = atLeastOnePixel(bounds);
    int best = -1;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    qint64 bestCentre = bestGap;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect &a = areas[i];
        if (!a.isValid())
            continue;
        // The ends are left + width because QRect::right() is the last pixel inside, one short of
        // what gap() expects.
        const qint64 g = squared(gap(r.left(), r.left() + r.width(), a.left(), a.left() + a.width()),
                                 gap(r.top(), r.top() + r.height(), a.top(), a.top() + a.height()));
        // Centres doubled, so that they stay whole numbers.
        const qint64 c = squared(qint64(2) * r.x() + r.width() - (qint64(2) * a.x() + a.width()),
                                 qint64(2) * r.y() + r.height() - (qint64(2) * a.y() + a.height()));
        // Areas the note overlaps all have gap 0, so the centres decide; on a full tie the lower
        // index stays.
        if (g < bestGap || (g == bestGap && c < bestCentre)) {
            best = i;
            bestGap = g;
            bestCentre = c;
        }
    }
    return best;
}

int AreaHolding(const QRect &bounds, const QList<QRect> &areas)
{
    int best = -1;
    qint64 most = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect part = areas[i].intersected(bounds);
        const qint64 size = part.isEmpty() ? 0 : qint64(part.width()) * part.height();
        if (size > most) {
            best = i;
            most = size;
        }
    }
    return best >= 0 ? best : NearestArea(bounds, areas);
}

QRect FitInto(const QRect &bounds, const QRect &area)
{
    const QSize size = bounds.size().boundedTo(area.size());
    // The size was cut to the area first, so the upper limit is not below the lower one, as
    // std::clamp requires. A note 400 wide at x 1800 on an area from 0 to 1920 moves to 1520.
    const int x = std::clamp(bounds.x(), area.x(), area.x() + area.width() - size.width());
    const int y = std::clamp(bounds.y(), area.y(), area.y() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

std::optional<QRect> RescuedBounds(const QRect &bounds, const QList<QRect> &areas)
{
    if (!IsLost(bounds, areas))
        return std::nullopt;
    const int i = NearestArea(bounds, areas);
    if (i < 0)
        return std::nullopt;
    const QRect to = FitInto(bounds, areas[i]);
    if (to == bounds)
        return std::nullopt;
    return to;
}

QRect PlaceBeside(const QRect &copy, const QRect &original, const QList<QRect> &areas, int gap,
                  int step, const QList<QRect> &others)
{
    const int i = AreaHolding(original, areas);
    if (i < 0)
        return copy;
    const QRect area = areas[i];
    const QSize size = copy.size().boundedTo(area.size());
    // The loop relies on this order: entries 0 and 1 lie beside the original, 2 and 3 above and
    // below it.
    const QPoint sides[] = {
        {original.right() + 1 + gap, original.top()},
        {original.left() - gap - size.width(), original.top()},
        {original.left(), original.top() - gap - size.height()},
        {original.left(), original.bottom() + 1 + gap},
    };
    // A side where it covers no other note first, then any side.
    for (const bool clear : {true, false}) {
        for (int side = 0; side < 4; ++side) {
            QRect at(sides[side], size);
            // Along the side it may slide to stay on the area; across it, it may not.
            const QRect fitted = FitInto(at, area);
            if (side < 2)
                at.moveTop(fitted.top());
            else
                at.moveLeft(fitted.left());
            const bool covers = clear && std::any_of(others.cbegin(), others.cend(),
                                                     [&at](const QRect &o) { return at.intersects(o); });
            if (area.contains(at) && !at.intersects(original) && !covers)
                return at;
        }
    }
    QRect at = FitInto(QRect(original.topLeft() + QPoint(step, step), size), area);
    // Near the bottom FitInto pushes the copy back up. With step 30, original top 600, height 400
    // and an area down to 1000, the top is held at 600, so 570 is tried instead.
    if (at.top() - original.top() < step)
        at = FitInto(QRect(original.topLeft() - QPoint(step, step), size), area);
    return at;
}

QList<QRect> CascadeBounds(const QList<QSize> &sizes, const QRect &area, int step, bool fit)
{
    QList<QRect> out;
    out.reserve(sizes.size());
    int x = 0;
    int y = 0;
    for (QSize size : sizes) {
        if (fit)
            size = size.boundedTo(area.size());
        // Both offsets restart together. On an area of 1000 x 700 with step 30, windows of 800 x
        // 600 take offsets 0, 30, 60 and 90; the fifth would reach down to 720 and goes back to
        // the corner.
        if (x + size.width() > area.width() || y + size.height() > area.height())
            x = y = 0;
        out.append(QRect(area.topLeft() + QPoint(x, y), size));
        x += step;
        y += step;
    }
    return out;
}

} // namespace orvane
