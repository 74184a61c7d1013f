#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <optional>

namespace orvane {

// A moment as the note files and alarms know it: milliseconds counted from
// 30 December 1899, 00:00 (negative before it), reaching back to the year 1.
// Kept as an integer so that comparisons and the no-alarm value are exact.
class DateTime
{
public:
    constexpr DateTime() = default;

    // Empty when the parts name no existing date or time (month 13, 25:00).
    static std::optional<DateTime> encode(int year, int month, int day,
                                          int hour = 0, int minute = 0,
                                          int second = 0, int msec = 0);
    static DateTime fromQDateTime(const QDateTime &local);
    static DateTime fromMSecs(qint64 msecs) { DateTime d; d.m_msecs = msecs; return d; }

    // 0001-01-01 01:01:01.001: the value a note without alarm carries.
    static DateTime noAlarm();

    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const;   // local time, no zone conversion
    qint64 msecs() const { return m_msecs; }

    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }
    int hour() const { return time().hour(); }
    int minute() const { return time().minute(); }
    // 1 = Sunday .. 7 = Saturday.
    int dayOfWeek() const;

    // "yyyymmddhhnn": the minute stamp of the note files and the timer.
    QString minuteStamp() const;
    // "yyyymmdd"; "00010101" means no alarm.
    QString ymd() const;
    // "hhnn" on the 24-hour clock.
    QString hhnn() const;
    bool isNoAlarm() const { return ymd() == QLatin1String("00010101"); }

    friend bool operator==(DateTime a, DateTime b) { return a.m_msecs == b.m_msecs; }
    friend bool operator!=(DateTime a, DateTime b) { return a.m_msecs != b.m_msecs; }
    friend bool operator<(DateTime a, DateTime b) { return a.m_msecs < b.m_msecs; }
    friend bool operator>(DateTime a, DateTime b) { return a.m_msecs > b.m_msecs; }
    friend bool operator<=(DateTime a, DateTime b) { return a.m_msecs <= b.m_msecs; }
    friend bool operator>=(DateTime a, DateTime b) { return a.m_msecs >= b.m_msecs; }

private:
    qint64 m_msecs = 0;
};

// How a locale writes the short date and time the labels and the clock show: the order
// of day, month and year, their separators and leading zeros, and the 12- or 24-hour
// clock. Read from the locale's short formats; the C locale, and any locale whose
// format names no day, month and year as numbers, keep month/day/year on the
// 12-hour clock with "/" and ":".
struct DisplayStyle
{
    QString order = QStringLiteral("MDY");     // 'D', 'M', 'Y' in the order written
    QString dateSeparators[2] = {QStringLiteral("/"), QStringLiteral("/")};
    bool padDay = false;
    bool padMonth = false;
    bool twelveHour = true;
    bool padHour = false;
    QString timeSeparator = QStringLiteral(":");

    static DisplayStyle of(const QLocale &locale);
};

// The short date, " - " and the time, e.g. "3/7/97 - 2:05pm" in English (United
// States) and the C locale, "07.03.97 - 14:05" in German: the year always as two
// digits, the minutes always as two, "am"/"pm" after a 12-hour time.
QString DisplayPattern(DateTime moment, const QLocale &locale = QLocale());

// Days in a month, February counting 29 in leap years.
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);

} // namespace orvane
