#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace orvane {

// The room a window has on the screen it opens on (its parent's, else the primary one),
// less what the window manager's frame takes: a title bar as tall as the window's font
// needs and a few pixels at the sides.
QSize RoomOnScreen(const QWidget *window);

// The size wanted, or less where the screen is smaller, but never less than the window's
// layout needs.
QSize SizeOnScreen(const QWidget *window, QSize wanted);

} // namespace orvane
