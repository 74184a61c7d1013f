#pragma once

#include "shared/NoteTable.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace orvane {

// What a ringing alarm does to the desktop: bring the program and the note
// of the slot to the front, beep, tell the user. The alarm fields of the slot
// are still as they were when it became due.
class AlarmRinger
{
public:
    virtual ~AlarmRinger() = default;
    virtual void ring(int slot) = 0;
};

// The once-a-minute work of the main window's timer: the clock text and the
// alarm scan over slots 1..count.
class AlarmScanner
{
public:
    using ClockTextSink = std::function<void(const QString &)>;
    using SlotRefresh = std::function<void(int slot)>;

    AlarmScanner(NoteTable &table, const Clock &clock, AlarmRinger &ringer,
                 ClockTextSink showClock, SlotRefresh refresh);

    // True when the minute had changed and the work was done.
    bool tick();

    DateTime lastScanMinute() const { return m_lastScan; }

private:
    NoteTable &m_table;
    const Clock &m_clock;
    AlarmRinger &m_ringer;
    ClockTextSink m_showClock;
    SlotRefresh m_refresh;
    DateTime m_lastScan;   // the zero date-time, so the first tick works
};

// A 1000 ms timer that is stopped while its handler runs, so ticks never
// overlap even when the handler lets events through.
class AlarmTimer : public QObject
{
    Q_OBJECT
public:
    explicit AlarmTimer(std::function<void()> onTick, QObject *parent = nullptr);

    void start() { m_enabled = true; m_timer.start(); }
    // Also holds when called from inside a tick.
    void stop() { m_enabled = false; m_timer.stop(); }
    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

private:
    void tmrMainTimer();

    QTimer m_timer;
    std::function<void()> m_onTick;
    bool m_running = false;
    bool m_enabled = false;
};

} // namespace orvane
