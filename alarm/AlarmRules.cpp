/*
 * Holds the rules shared by the alarm dialog and the scanner: date steps, conversion between a
 * 24-hour time and list positions, reading the repeat pattern, and deciding whether an alarm is
 * due. The functions keep no state, so the order of calls does not matter.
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
    // One step overshoots by a single month at most: December 2023 plus a month is month 13, which
    // becomes January 2024.
    if (m == 0) {
        m = 12;
        --y;
    } else if (m == 13) {
        m = 1;
        ++y;
    }
    if (y < 1 || y > 9999)
        return date;
    // 31 January plus a month becomes 28 February, or 29 in a leap year.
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
    // dayOfWeek counts Sunday as 1, RepeatsOn as 0. A 09:30 alarm rings again at 09:30 on later
    // marked days.
    return now > alarm && now.hhnn() == alarm.hhnn() && RepeatsOn(repeat, now.dayOfWeek() - 1);
}

QString ClockText(DateTime now, const QLocale &locale)
{
    return DisplayPattern(now, locale);
}

} // namespace orvane
