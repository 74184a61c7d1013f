/*
 * Holds the rules for stepping dates, converting times to list items, reading repeat strings and
 * deciding when an alarm rings or was missed. The functions keep no state and take the present
 * moment as an argument. IsAlarmDue judges a single minute, while LastMissedMinute applies the
 * same rule to the minutes between two scans.
 */
#include "alarm/AlarmRules.h"

#include <algorithm>

namespace orvane {

QDate NavigateDate(QDate date, DateStep step)
{
    if (!date.isValid())
        return date;
    int y = date.year();
    int m = date.month();
    switch (step) {
    case DateStep::YearBack: --y; break;
    case DateStep::MonthBack: --m; break;
    case DateStep::MonthFore: ++m; break;
    case DateStep::YearFore: ++y; break;
    }
    // One step moves the month by one at most, so only 0 and 13 can occur: January back becomes
    // December of the year before.
    if (m == 0) {
        m = 12;
        --y;
    } else if (m == 13) {
        m = 1;
        ++y;
    }
    if (y < 1 || y > 9999)
        return date;
    // 31 March back a month gives 28 February, or 29 in a leap year.
    return QDate(y, m, std::min(date.day(), DaysInMonth(y, m)));
}

int HourItemFor(int hour)
{
    return hour >= 12 ? hour - 12 : hour;
}

int AmPmFor(int hour)
{
    return hour >= 12 ? 1 : 0;
}

int MinuteItemFor(int minute)
{
    return minute / 5;
}

// Undoes HourItemFor and AmPmFor: 15 splits into item 3 and PM, and 3 + 12 is 15.
int HourFrom(int hourItem, bool pm)
{
    return hourItem + (pm ? 12 : 0);
}

QString NormalizeRepeat(const QString &pattern)
{
    QString out(RepeatLength, QLatin1Char('0'));
    for (int i = 0; i < RepeatLength && i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('1'))
            out[i] = QLatin1Char('1');
    }
    return out;
}

bool RepeatBox(const QString &pattern)
{
    return !pattern.isEmpty() && pattern.at(0) == QLatin1Char('1');
}

bool RepeatsOn(const QString &pattern, int weekday)
{
    const int pos = weekday + 1;
    return weekday >= 0 && weekday < 7 && pos < pattern.size() && pattern.at(pos) == QLatin1Char('1');
}

bool IsAlarmDue(DateTime now, DateTime alarm, const QString &repeat)
{
    if (now.minuteStamp() == alarm.minuteStamp())
        return true;
    // Being later than the alarm keeps marked weekdays silent before the first ring.
    return now > alarm && now.hhnn() == alarm.hhnn() && RepeatsOn(repeat, now.dayOfWeek() - 1);
}

namespace {
constexpr qint64 MinuteMs = 60 * 1000;

// Minutes counted from the zero date-time, rounded down also before it.
qint64 MinuteOf(DateTime moment)
{
    const qint64 ms = moment.msecs();
    // Division truncates towards zero, so -1 ms would fall in minute 0; the correction puts it in
    // minute -1.
    return ms / MinuteMs - (ms % MinuteMs < 0 ? 1 : 0);
}
}

std::optional<DateTime> LastMissedMinute(DateTime from, DateTime to, DateTime alarm,
                                         const QString &repeat)
{
    if (alarm.isNoAlarm())
        return std::nullopt;
    // Both ends are left out: from 10:00 to 10:05 covers 10:01 to 10:04.
    const qint64 first = MinuteOf(from) + 1;
    const qint64 last = MinuteOf(to) - 1;
    if (first > last)
        return std::nullopt;
    const qint64 own = MinuteOf(alarm);
    std::optional<qint64> found;
    if (own >= first && own <= last)
        found = own;
    // A marked weekday rings at the alarm's hour and minute once its own minute has
    // passed; a week back from `to` holds the last such minute, if any.
    const QTime at(alarm.hour(), alarm.minute());
    // Eight days, not seven: at 08:00 on a Monday, a 09:00 Monday alarm last rang at back = 7.
    for (int back = 0; back <= 7; ++back) {
        const QDate day = to.date().addDays(-back);
        if (!day.isValid())
            break;
        const std::optional<DateTime> ring = DateTime::encode(day.year(), day.month(), day.day(),
                                                              at.hour(), at.minute());
        if (!ring)
            continue;
        const qint64 m = MinuteOf(*ring);
        // Going further back only gives earlier minutes, so the search can end.
        if (m < first || m <= own)
            break;
        if (m <= last && RepeatsOn(repeat, ring->dayOfWeek() - 1)) {
            found = std::max(found.value_or(m), m);
            break;
        }
    }
    if (!found)
        return std::nullopt;
    return DateTime::fromMSecs(*found * MinuteMs);
}

QString ClockText(DateTime now, const QLocale &locale)
{
    return DisplayPattern(now, locale);
}

} // namespace orvane
