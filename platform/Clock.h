#pragma once

#include "platform/DateTime.h"

namespace orvane {

// Where the present moment comes from; tests move a ManualClock instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The local time of moments given as UTC milliseconds, worked out once a minute: the
// time zone is looked up each time it is worked out (a look at the zone file), and each
// typed key stamps its note. Every moment of one UTC minute is that minute's local time
// plus the milliseconds since, as zone offsets change at whole minutes.
class LocalMinute
{
public:
    template<class LocalOf>
    DateTime at(qint64 utcMs, LocalOf localOf)
    {
        const qint64 minute = utcMs >= 0 ? utcMs / 60000 : -((-utcMs + 59999) / 60000);
        if (!m_known || minute != m_minute) {
            m_local = localOf(utcMs);
            m_known = true;
            m_minute = minute;
            m_utcMs = utcMs;
            return m_local;
        }
        return DateTime::fromMSecs(m_local.msecs() + (utcMs - m_utcMs));
    }

private:
    bool m_known = false;
    qint64 m_minute = 0;
    qint64 m_utcMs = 0;
    DateTime m_local;
};

class SystemClock final : public Clock
{
public:
    DateTime now() const override
    {
        thread_local LocalMinute minute;
        return minute.at(QDateTime::currentMSecsSinceEpoch(), [](qint64 utcMs) {
            return DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(utcMs));
        });
    }
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock(DateTime start = {}) : m_now(start) {}
    DateTime now() const override { return m_now; }
    void set(DateTime moment) { m_now = moment; }
    void advance(qint64 msecs) { m_now = DateTime::fromMSecs(m_now.msecs() + msecs); }

private:
    DateTime m_now;
};

} // namespace orvane
