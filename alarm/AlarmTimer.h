#pragma once

#include "notes/NoteBook.h"
#include "platform/Clock.h"
#include "platform/WallClockTimer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace orvane {

// An alarm that fell due in minutes no scan saw (the program not running, the
// machine asleep, the clock put forward): it does not ring late, it is told.
struct MissedAlarm
{
    int slot = 0;
    DateTime when;   // the last minute in which it was due
    friend bool operator==(const MissedAlarm &, const MissedAlarm &) = default;
};

// What a ringing alarm does to the desktop: bring the program and the note
// of the slot to the front, beep, tell the user. The alarm fields of the slot
// are still as they were when it became due. Missed alarms are only told.
class AlarmRinger
{
public:
    virtual ~AlarmRinger() = default;
    virtual void ring(int slot) = 0;
    // Told once per scan that found alarms missed since the scan before, in slot order.
    virtual void missed(const QList<MissedAlarm> &alarms) = 0;
};

// The once-a-minute work of the main window's timer: the clock text and the
// alarm scan over slots 1..count.
class AlarmScanner
{
public:
    using ClockTextSink = std::function<void(const QString &)>;
    using SlotRefresh = std::function<void(int slot)>;
    using Remember = std::function<void(DateTime scanned)>;

    AlarmScanner(NoteBook &table, const Clock &clock, AlarmRinger &ringer,
                 ClockTextSink showClock, SlotRefresh refresh);

    // True when the minute had changed and the work was done.
    bool tick();

    // The last scan of an earlier run, so the first scan can tell what fell due
    // in between; none when it is not known, and then only one-time alarms whose
    // minute has passed count as missed (ringing would have removed them).
    void setScannedBefore(std::optional<DateTime> moment) { m_before = moment; }
    // Told the moment of each scan the next run must know of to tell what was
    // missed after it: the first, and every one that rang or told of missed alarms.
    // Any other scan found nothing due, so forgetting it loses nothing.
    void setRemember(Remember remember) { m_remember = std::move(remember); }

    DateTime lastScanMinute() const { return m_lastScan; }
    bool hasScanned() const { return m_scanned; }
    // What the record must be brought to as the run ends: the last scan, when an alarm
    // as it stands now was due after the last remembered scan up to that one (set in
    // the past during the run, say), which the next run would otherwise tell of. None
    // when the remembered moment serves the next run as well.
    std::optional<DateTime> momentToKeepAtEnd() const;
    // The moment last told to the record could not be kept: the end of the run keeps one.
    void forgetRemembered() { m_remembered.reset(); }

private:
    QList<MissedAlarm> missedSince(DateTime now) const;

    NoteBook &m_table;
    const Clock &m_clock;
    AlarmRinger &m_ringer;
    ClockTextSink m_showClock;
    SlotRefresh m_refresh;
    Remember m_remember;
    DateTime m_lastScan;   // the zero date-time, so the first tick works
    bool m_scanned = false;
    std::optional<DateTime> m_before;
    std::optional<DateTime> m_remembered;   // the last moment told to m_remember
};

// How long from now until the timer looks at the clock again: just past the start
// of the next minute by the clock, so the clock line and the alarms of that minute
// are on time.
qint64 MsecsToNextMinute(DateTime now);
// How far past the minute's start the timer wakes, so that a clock read at the wake
// is in the new minute.
inline constexpr qint64 MinuteWakeMargin = 10;
// The first tick comes this soon after the start, so the start-up minute's alarms ring.
inline constexpr qint64 FirstTickWait = 1000;

// The main window's timer: it wakes once a minute, at the minute's start by the
// given clock, and again whenever the clock is set or the machine wakes from sleep,
// instead of every second. It is stopped while its handler runs, so ticks never
// overlap even when the handler lets events through.
class AlarmTimer : public QObject
{
    Q_OBJECT
public:
    AlarmTimer(const Clock &clock, std::function<void()> onTick, QObject *parent = nullptr);

    void start();
    // Also holds when called from inside a tick.
    void stop() { m_enabled = false; m_timer.stop(); }
    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_timer.isActive(); }
    // The wait asked for when the timer was last set, in milliseconds.
    qint64 interval() const { return m_timer.interval(); }

private:
    void arm();
    void tmrMainTimer();

    const Clock &m_clock;
    WallClockTimer m_timer;
    std::function<void()> m_onTick;
    bool m_running = false;
    bool m_enabled = false;
};

} // namespace orvane
