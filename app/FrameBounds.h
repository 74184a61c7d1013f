#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace orvane {

// Window bounds are kept as the outer frame (title bar and border included), as
// the note files and the settings file store them. Before the window manager has
// framed a window its frame is unknown, so the bounds are placed once the frame
// is known; until then, and while the window has not been shown in its normal
// state, the bounds asked for are the ones reported back.
class FrameBounds
{
public:
    // Place the window so that its outer frame covers bounds.
    void apply(QWidget *window, const QRect &bounds);
    // Outer frame in the normal state.
    QRect restored(const QWidget *window) const;
    // Called when the window is shown: puts the frame where it was asked for.
    void settle(QWidget *window);

    // Smallest outer size the user can drag the window to.
    static void setMinimumOuterSize(QWidget *window, int width, int height);

    // Frame width of the windows seen so far, for windows not yet framed.
    static QMargins learned();

private:
    QRect m_requested;
    bool m_pending = false;
    int m_tries = 0;
};

} // namespace orvane
