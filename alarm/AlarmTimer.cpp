/*
 * Runs a one-second timer and a scan that acts once per minute. tick returns at once within the
 * minute already scanned; otherwise it updates the clock text, rings the due slots in order and
 * refreshes each of them.
 */
#include "alarm/AlarmTimer.h"

#include "alarm/AlarmRules.h"

namespace orvane {

AlarmScanner::AlarmScanner(NoteTable &table, const Clock &clock, AlarmRinger &ringer,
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
    // The count is read on every pass: a ringer may let events through.
    for (int i = 1; i <= m_table.count && i <= MaxNotes; ++i) {
        NoteSlot &slot = m_table.slot(i);
        if (!IsAlarmDue(now, slot.alarm, slot.repeat))
            continue;
        m_ringer.ring(i);
        // Ringing may have shortened the table, so the count is checked and the slot fetched again
        // before it is changed.
        if (i > m_table.count)
            break;
        NoteSlot &after = m_table.slot(i);
        // A one-time alarm is cleared; a repeating one stays for its later weekdays.
        if (after.repeat == EmptyRepeatPattern)
            after.alarm = DateTime::noAlarm();
        if (m_refresh)
            m_refresh(i);
    }
    // Takes the time read at the start, so a pass that runs into the next minute does not skip
    // that minute.
    m_lastScan = now;
    return true;
}

AlarmTimer::AlarmTimer(std::function<void()> onTick, QObject *parent)
    : QObject(parent), m_onTick(std::move(onTick))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AlarmTimer::tmrMainTimer);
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
    // A stop called during the tick has cleared m_enabled, so the timer stays off.
    if (m_enabled)
        m_timer.start();
}

} // namespace orvane
