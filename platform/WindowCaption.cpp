#include "platform/WindowCaption.h"

#include <QWidget>
#include <QWindow>

namespace orvane {

void SetWindowCaption(QWidget *window, const QString &caption)
{
    window->setWindowTitle(caption);
    RefreshWindowCaption(window);
}

void RefreshWindowCaption(QWidget *window)
{
    // The widget keeps the empty caption; only the title bar gets a blank, the
    // one title that shows as nothing on every window manager.
    if (window->windowTitle().isEmpty())
        if (QWindow *native = window->windowHandle())
            native->setTitle(QStringLiteral(" "));
}

} // namespace orvane
