#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace orvane {

// A one-shot timer that waits by the wall clock, not by the time the machine was
// awake: it fires at its moment also when the machine slept past it, and at once
// when the clock is set, so that whoever waits for a minute of the calendar can
// look at the clock again instead of asking it every second.
class WallClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit WallClockTimer(QObject *parent = nullptr);
    ~WallClockTimer() override;

    // Fires msecs from now by the wall clock (at once when msecs <= 0).
    void start(qint64 msecs);
    void stop();
    bool isActive() const { return m_active; }
    // The wait the last start asked for.
    qint64 interval() const { return m_interval; }
    // False where the system has no wall-clock timers: the wait then runs on the
    // monotonic clock and sees a set clock or a sleep only when it ends.
    bool followsWallClock() const { return m_fd >= 0; }

signals:
    // Also when the clock was set while waiting.
    void timeout();

private:
    void readable();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_fallback;
    qint64 m_interval = 0;
    bool m_active = false;
};

} // namespace orvane
