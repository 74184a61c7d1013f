#pragma once

#include <initializer_list>

class QWidget;

namespace orvane {

// Gives the focus back to a window after a dialog or message box closed. The window
// manager picks a window of its own for the focus once the box is gone, and a slow one
// does so after our request: the request is repeated twice within a second while
// another window has the focus and no dialog is open, but never once the user has
// pressed a key or a mouse button anywhere: the window then chosen is the user's.
void ReturnFocusTo(QWidget *window);
// The same with the repeats after these many milliseconds.
void ReturnFocusTo(QWidget *window, std::initializer_list<int> repeatsMs);

} // namespace orvane
