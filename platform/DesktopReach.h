#pragma once

class QWidget;

namespace orvane {

// How far a window reaches on the desktop, as the window manager keeps it
// (_NET_WM_STATE_ABOVE, _NET_WM_DESKTOP, _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER).
struct DesktopReach
{
    bool above = false;
    bool allWorkspaces = false;
    bool outOfTaskBar = false;

    bool operator==(const DesktopReach &) const = default;
};

// Tells the window manager. A window not shown carries the states on its window for the
// manager to read when it is mapped; a shown one asks for them, so it is neither
// unmapped nor moved (as changing its Qt window flags would). Call again at every show:
// the manager drops them when the window is hidden. Nothing happens off X11.
void ApplyDesktopReach(QWidget *window, const DesktopReach &reach);

} // namespace orvane
