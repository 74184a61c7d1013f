#include "alarm/AlarmTimer.h"

#include "alarm/AlarmRules.h"

namespace orvane {

AlarmScanner::AlarmScanner(NoteBook &table, const Clock &clock, AlarmRinger &ringer,
                           ClockTextSink showClock, SlotRefresh refresh)
    : m_table(table), m_clock(clock), m_ringer(ringer),
      m_showClock(std::move(showClock)), m_refresh(std::move(refresh))
{
}

bool AlarmScanner::tick()
{
    const DateTime now = m_clock.now();
    if (now.minuteStamp() == m_lastScan.minuteStamp())
        return false;
    if (m_showClock)
        m_showClock(ClockText(m_clock.now()));
    // Told before anything rings, so that what rings now is the latest news.
    const QList<MissedAlarm> missed = missedSince(now);
    if (!missed.isEmpty())
        m_ringer.missed(missed);
    bool rang = false;
    // The count is read on every pass: a ringer may let events through.
    for (int i = 1; i <= m_table.count() && i <= MaxNotes; ++i) {
        NoteEntry &slot = m_table.slot(i);
        if (!IsAlarmDue(now, slot.alarm, slot.repeat))
            continue;
        m_ringer.ring(i);
        rang = true;
        if (i > m_table.count())
            break;
        NoteEntry &after = m_table.slot(i);
        if (after.repeat == EmptyRepeatPattern)
            after.alarm = DateTime::noAlarm();
        if (m_refresh)
            m_refresh(i);
    }
    const bool first = !m_scanned;
    m_lastScan = now;
    m_scanned = true;
    if (m_remember && (first || rang || !missed.isEmpty())) {
        m_remembered = now;
        m_remember(now);
    }
    return true;
}

std::optional<DateTime> AlarmScanner::momentToKeepAtEnd() const
{
    if (!m_scanned)
        return std::nullopt;
    // A clock set back since: a moment ahead of the clock would hide what falls due
    // before the next start.
    if (!m_remembered || m_remembered->msecs() > m_lastScan.msecs())
        return m_lastScan;
    if (m_remembered->minuteStamp() == m_lastScan.minuteStamp())
        return std::nullopt;
    // The last scan's own minute counts too: an alarm set for it after that scan.
    const DateTime through = DateTime::fromMSecs(m_lastScan.msecs() + 60 * 1000);
    for (int i = 1; i <= m_table.count() && i <= MaxNotes; ++i) {
        const NoteEntry &slot = m_table.slot(i);
        if (LastMissedMinute(*m_remembered, through, slot.alarm, slot.repeat))
            return m_lastScan;
    }
    return std::nullopt;
}

QList<MissedAlarm> AlarmScanner::missedSince(DateTime now) const
{
    QList<MissedAlarm> missed;
    const std::optional<DateTime> from = m_scanned ? std::optional<DateTime>(m_lastScan) : m_before;
    for (int i = 1; i <= m_table.count() && i <= MaxNotes; ++i) {
        const NoteEntry &slot = m_table.slot(i);
        std::optional<DateTime> when;
        if (from) {
            when = LastMissedMinute(*from, now, slot.alarm, slot.repeat);
        } else if (slot.repeat == EmptyRepeatPattern && !slot.alarm.isNoAlarm()
                   && slot.alarm.minuteStamp() < now.minuteStamp()) {
            when = slot.alarm;
        }
        if (when)
            missed.append({i, *when});
    }
    return missed;
}

qint64 MsecsToNextMinute(DateTime now)
{
    constexpr qint64 minute = 60 * 1000;
    // Counted from 1899 the moments before it are negative: the floor, not the truncation.
    const qint64 into = ((now.msecs() % minute) + minute) % minute;
    return minute - into + MinuteWakeMargin;
}

AlarmTimer::AlarmTimer(const Clock &clock, std::function<void()> onTick, QObject *parent)
    : QObject(parent), m_clock(clock), m_timer(this), m_onTick(std::move(onTick))
{
    connect(&m_timer, &WallClockTimer::timeout, this, &AlarmTimer::tmrMainTimer);
}

void AlarmTimer::start()
{
    m_enabled = true;
    m_timer.start(qMin(FirstTickWait, MsecsToNextMinute(m_clock.now())));
}

void AlarmTimer::arm()
{
    // Set from the clock each time: a wake that came early, or a clock that was set,
    // only makes the next wait shorter or longer.
    m_timer.start(MsecsToNextMinute(m_clock.now()));
}

void AlarmTimer::tmrMainTimer()
{
    if (m_running)
        return;
    m_running = true;
    m_timer.stop();
    if (m_onTick)
        m_onTick();
    m_running = false;
    if (m_enabled)
        arm();
}

} // namespace orvane
