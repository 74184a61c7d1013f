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

class SystemClock final : public Clock
{
public:
    DateTime now() const override { return DateTime::fromQDateTime(QDateTime::currentDateTime()); }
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
