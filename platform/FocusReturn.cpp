/*
 * Raises and activates a window at once, then checks again after 150 and 600 ms.
 */
#include "platform/FocusReturn.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvane {

namespace {

bool Wanted(QWidget *w)
{
    return w && w->isVisible() && !QApplication::activeModalWidget();
}

} // namespace

void ReturnFocusTo(QWidget *window)
{
    if (!Wanted(window))
        return;
    window->raise();
    window->activateWindow();
    QPointer<QWidget> target(window);
    for (int delay : {150, 600}) {
        // With the window as context, its destruction cancels the pending call; visibility and
        // open dialogs are judged afresh when the timer fires.
        QTimer::singleShot(delay, target, [target] {
            if (Wanted(target) && QApplication::activeWindow() != target) {
                target->raise();
                target->activateWindow();
            }
        });
    }
}

} // namespace orvane
