#pragma once

#include <QMargins>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

namespace orvane {

class FrameMemory;

// Window bounds are kept as the outer frame (title bar and border included), as
// the note files and the settings file store them. The bounds given last stay
// the truth until the user moves or resizes the window: the window manager
// framing it late, telling its frame size after the first geometry, or placing
// it elsewhere is no change of the user's. The client size is the outer size
// less the frame, set again whenever the frame becomes known or changes.
class FrameBounds : public QObject
{
public:
    // minimumOuter: the smallest outer size the user can drag the window to.
    FrameBounds(QWidget *window, QSize minimumOuter);

    // Place the window so that its outer frame covers bounds (normal state).
    void apply(const QRect &bounds);
    // Outer frame in the normal state.
    QRect restored() const;

    // Frame of the windows framed so far, for windows not yet framed.
    static QMargins learned();
    // Waits, at most the time given, until the window manager has framed a window just
    // shown, and takes its frame as the guess for windows not framed yet: a window given
    // its final size before it is shown does not have to lay out its contents again.
    // Where the memory holds the frame of an earlier run, that is the guess, at once.
    static void learnFrom(QWidget *shown, int maxWaitMs, FrameMemory *memory = nullptr);
    // The frame this window settles with is kept there for the next run.
    void rememberFrameIn(FrameMemory *memory) { m_memory = memory; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Phase { Placing, Settled };

    void track();
    void check();
    void place(const QMargins &frame);
    void settle(const QMargins &frame);
    void applyMinimum(const QMargins &frame);
    bool inNormalState() const;

    QWidget *m_window;
    FrameMemory *m_memory = nullptr;
    QSize m_minimumOuter;
    QRect m_bounds;
    Phase m_phase = Phase::Placing;
    // The frame and the client geometry once settled: a later change of the
    // client with the same frame is the user's.
    QMargins m_frame;
    QRect m_client;
    // Client geometries the window had on its way to the bounds; the window
    // system may still report one of them late, which is no change of the user's.
    QList<QRect> m_passed;
    QTimer m_poll;
    int m_ticks = 0;
    int m_quiet = 0;
    int m_retries = 0;
    bool m_placing = false;
};

} // namespace orvane
