#include "platform/FocusReturn.h"

#include "platform/UserInputWatch.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace orvane {

namespace {

bool Wanted(QWidget *w)
{
    return w && w->isVisible() && !QApplication::activeModalWidget();
}

} // namespace

void ReturnFocusTo(QWidget *window)
{
    ReturnFocusTo(window, {150, 600});
}

void ReturnFocusTo(QWidget *window, std::initializer_list<int> repeatsMs)
{
    if (!Wanted(window))
        return;
    window->raise();
    window->activateWindow();
    if (repeatsMs.size() == 0)
        return;
    QPointer<QWidget> target(window);
    // Lives as long as the last repeat, or the window. A later return of the focus, to
    // another window, ends the repeats of this one.
    static QPointer<UserInputWatch> s_current;
    delete s_current.data();
    auto *watch = new UserInputWatch(window);
    s_current = watch;
    const int last = *std::max_element(repeatsMs.begin(), repeatsMs.end());
    for (int delay : repeatsMs) {
        QTimer::singleShot(delay, watch, [target, watch, isLast = delay == last] {
            if (!watch->userActed() && Wanted(target) && QApplication::activeWindow() != target) {
                target->raise();
                target->activateWindow();
            }
            if (isLast)
                watch->deleteLater();
        });
    }
}

} // namespace orvane
