#pragma once

class QWidget;

namespace orvane {

// Gives the focus back to a window after a dialog or message box closed. The window
// manager picks a window of its own for the focus once the box is gone, and a slow one
// does so after our request: the request is repeated twice within a second while
// another window has the focus and no dialog is open.
void ReturnFocusTo(QWidget *window);

} // namespace orvane
