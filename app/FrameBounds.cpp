/*
 * Converts between the outer frame that is stored and the client size that Qt's resize expects. A
 * call to apply records the request and makes a first placement with the best frame known; settle
 * corrects it once the window is visible and its real frame can be measured. Each frame measured
 * there is shared with windows that have none yet.
 */
#include "app/FrameBounds.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvane {

namespace {
// Shared by all windows and null until settle has measured a first frame.
QMargins g_learned;

QMargins frameOf(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}

QSize clientFor(const QRect &outer, const QMargins &m)
{
    // An outer size of 300 by 200 with margins of 4 at the left, right and bottom and 24 at the
    // top gives a client of 292 by 172. Neither side goes below 1.
    return QSize(qMax(1, outer.width() - m.left() - m.right()),
                 qMax(1, outer.height() - m.top() - m.bottom()));
}
} // namespace

QMargins FrameBounds::learned()
{
    return g_learned;
}

void FrameBounds::setMinimumOuterSize(QWidget *window, int width, int height)
{
    QMargins m = frameOf(window);
    if (m.isNull())
        m = g_learned;
    window->setMinimumSize(qMax(1, width - m.left() - m.right()), qMax(1, height - m.top() - m.bottom()));
}

void FrameBounds::apply(QWidget *window, const QRect &bounds)
{
    m_requested = bounds;
    m_pending = true;
    m_tries = 0;
    QMargins m = frameOf(window);
    if (m.isNull())
        m = g_learned;
    window->resize(clientFor(bounds, m));
    window->move(bounds.topLeft());
    if (window->isVisible())
        settle(window);
}

QRect FrameBounds::restored(const QWidget *window) const
{
    // Reporting the request, not the provisional geometry, keeps saved bounds from drifting when a
    // window was never shown.
    if (m_pending)
        return m_requested;
    if (!(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return window->frameGeometry();
    // normalGeometry leaves the frame out, so the learned margins are added to get outer bounds.
    return window->normalGeometry().marginsAdded(g_learned);
}

void FrameBounds::settle(QWidget *window)
{
    if (!m_pending)
        return;
    const bool normal = !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized
                                                   | Qt::WindowFullScreen));
    if (!window->isVisible() || !normal)
        return;   // placed when it first comes up in the normal state
    const QMargins m = frameOf(window);
    // Up to 20 looks 25 ms apart, about half a second in all; after that a null frame is taken as
    // real and the window is placed as frameless.
    if (m.isNull() && m_tries < 20) {
        // The window manager has not told us the frame yet; look again shortly.
        ++m_tries;
        QPointer<QWidget> guard(window);
        QTimer::singleShot(25, window, [this, guard] { if (guard) settle(guard); });
        return;
    }
    if (!m.isNull())
        g_learned = m;
    const QSize client = clientFor(m_requested, m);
    if (window->size() != client)
        window->resize(client);
    if (window->frameGeometry().topLeft() != m_requested.topLeft())
        window->move(m_requested.topLeft());
    m_pending = false;
}

} // namespace orvane
