/*
 * Limits a window's wanted size to the screen's available area, less the frame's share.
 */
#include "platform/ScreenFit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvane {

QSize RoomOnScreen(const QWidget *window)
{
    const QWidget *parent = window->parentWidget();
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize avail = screen->availableGeometry().size();
    const int title = QFontMetrics(window->font()).height() + 16;
    const int sides = 8;
    return {avail.width() - sides, avail.height() - title};
}

QSize SizeOnScreen(const QWidget *window, QSize wanted)
{
    const QSize room = RoomOnScreen(window);
    // Without a screen the room is an invalid size, which counts as empty.
    if (room.isEmpty())
        return wanted;
    // The minimum comes last and wins: 900 wanted, room 700, minimum 750 gives 750.
    return wanted.boundedTo(room).expandedTo(window->minimumSizeHint());
}

} // namespace orvane
