#pragma once

#include <QString>

class QWidget;

namespace orvane {

// Sets a window's caption as the window manager shows it. For an empty title
// Qt shows the application's name and X11 window managers a name of their own
// ("Unnamed Window"); a window whose caption is empty shows a blank title bar.
void SetWindowCaption(QWidget *window, const QString &caption);

// Puts the caption on the window system's window again once it exists.
void RefreshWindowCaption(QWidget *window);

} // namespace orvane
