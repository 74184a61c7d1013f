#include "platform/FrameBounds.h"

#include "platform/FrameMemory.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <QGuiApplication>
#include <QWidget>

namespace orvane {

namespace {
QMargins g_learned;

// Every 50 ms while a window is being placed. A frame that stays unknown for
// three seconds means no window manager frames it (yet); one that arrives later
// is seen as a change of the frame.
constexpr int PollMs = 50;
constexpr int UnframedTicks = 60;
constexpr int MaxTicks = 400;
// A window manager that keeps putting the window elsewhere is left to it.
constexpr int MaxRetries = 5;
// Ticks without any geometry change before the placement counts as done.
constexpr int QuietTicks = 2;

// Only an X11 window manager frames a window some time after it is shown; elsewhere
// the frame is known as soon as the window is.
bool framesLate()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QMargins frameOf(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}

QRect clientFor(const QRect &outer, const QMargins &m)
{
    return QRect(outer.x() + m.left(), outer.y() + m.top(),
                 qMax(1, outer.width() - m.left() - m.right()),
                 qMax(1, outer.height() - m.top() - m.bottom()));
}
} // namespace

FrameBounds::FrameBounds(QWidget *window, QSize minimumOuter)
    : m_window(window), m_minimumOuter(minimumOuter)
{
    m_poll.setInterval(PollMs);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] { check(); });
    applyMinimum(g_learned);
    window->installEventFilter(this);
}

QMargins FrameBounds::learned()
{
    return g_learned;
}

void FrameBounds::learnFrom(QWidget *shown, int maxWaitMs, FrameMemory *memory)
{
    if (!g_learned.isNull() || !shown->isVisible())
        return;
    if (framesLate()) {
        if (memory) {
            const QMargins recalled = memory->recalled();
            if (!recalled.isNull()) {
                g_learned = recalled;
                return;
            }
        }
        // Framed before it is exposed; its frame arrives with the events before that.
        QElapsedTimer waited;
        waited.start();
        QTimer wake;   // so that each wait for events ends in time
        wake.start(10);
        const QWindow *window = shown->windowHandle();
        while (window && !window->isExposed() && waited.elapsed() < maxWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    g_learned = frameOf(shown);
    if (memory)
        memory->remember(g_learned);
}

bool FrameBounds::inNormalState() const
{
    return !(m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized
                                        | Qt::WindowFullScreen));
}

void FrameBounds::applyMinimum(const QMargins &m)
{
    m_window->setMinimumSize(qMax(1, m_minimumOuter.width() - m.left() - m.right()),
                             qMax(1, m_minimumOuter.height() - m.top() - m.bottom()));
}

void FrameBounds::apply(const QRect &bounds)
{
    m_passed = {m_window->geometry()};
    m_bounds = bounds;
    m_phase = Phase::Placing;
    m_ticks = m_quiet = m_retries = 0;
    if (!inNormalState())
        return;   // placed when it comes back to the normal state
    QMargins m = m_window->isVisible() ? frameOf(m_window) : QMargins();
    if (m.isNull())
        m = g_learned;
    place(m);
    track();
}

QRect FrameBounds::restored() const
{
    return m_bounds.isValid() ? m_bounds : m_window->frameGeometry();
}

void FrameBounds::place(const QMargins &m)
{
    // The minimum first: a client minimum above the client size asked for would win.
    m_placing = true;
    applyMinimum(m);
    const QRect client = clientFor(m_bounds, m);
    if (!m_passed.contains(m_window->geometry()))
        m_passed.append(m_window->geometry());
    if (!m_passed.contains(client))
        m_passed.append(client);
    if (m_window->size() != client.size())
        m_window->resize(client.size());
    if (m_window->frameGeometry().topLeft() != m_bounds.topLeft())
        m_window->move(m_bounds.topLeft());
    m_placing = false;
}

void FrameBounds::settle(const QMargins &m)
{
    m_poll.stop();
    applyMinimum(m);
    m_phase = Phase::Settled;
    m_frame = m;
    m_client = m_window->geometry();
    if (!m.isNull()) {
        g_learned = m;
        if (m_memory)
            m_memory->remember(m);
    }
}

bool FrameBounds::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && !m_placing) {
        switch (event->type()) {
        case QEvent::Show:
            m_phase = Phase::Placing;
            m_ticks = m_quiet = m_retries = 0;
            track();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            track();
            break;
        case QEvent::Hide:
            m_poll.stop();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrameBounds::track()
{
    if (!m_bounds.isValid() || !m_window->isVisible())
        return;
    if (!inNormalState()) {
        // Maximised or minimised: the normal bounds wait for the way back.
        m_phase = Phase::Placing;
        m_ticks = m_quiet = m_retries = 0;
        m_poll.stop();
        return;
    }
    if (m_phase == Phase::Settled) {
        const QMargins m = frameOf(m_window);
        if (m != m_frame) {
            // Framed anew (a window manager that started late, another decoration).
            m_phase = Phase::Placing;
            m_ticks = m_quiet = m_retries = 0;
        } else {
            const QRect now = m_window->geometry();
            if (now == m_client)
                return;
            // A size passed on the way, or a place passed at the same size.
            const bool resized = now.size() != m_client.size();
            const bool late = std::any_of(m_passed.cbegin(), m_passed.cend(), [&](const QRect &r) {
                return r != m_client && (resized ? r.size() == now.size() : r == now);
            });
            if (!late) {
                m_bounds = m_window->frameGeometry();
                m_client = now;
                m_passed.clear();
                return;
            }
            m_phase = Phase::Placing;
            m_ticks = m_quiet = m_retries = 0;
        }
    }
    if (!framesLate()) {
        const QMargins m = frameOf(m_window);
        if (m_window->geometry() != clientFor(m_bounds, m))
            place(m);
        settle(m);
        return;
    }
    m_quiet = 0;
    if (!m_poll.isActive())
        m_poll.start();
}

void FrameBounds::check()
{
    if (!m_window->isVisible() || !inNormalState()) {
        m_poll.stop();
        return;
    }
    ++m_ticks;
    const QMargins m = frameOf(m_window);
    if (m != m_frame) {
        m_frame = m;   // a new frame: the window manager gets its tries again
        m_retries = 0;
    }
    if (m.isNull() && framesLate() && m_ticks < UnframedTicks)
        return;
    if (m_window->geometry() == clientFor(m_bounds, m)) {
        if (++m_quiet >= QuietTicks)
            settle(m);
        return;
    }
    m_quiet = 0;
    if (m_retries >= MaxRetries || m_ticks >= MaxTicks) {
        settle(m);
        return;
    }
    ++m_retries;
    place(m);
}

} // namespace orvane
