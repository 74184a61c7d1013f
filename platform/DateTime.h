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

// Month/day/two-digit year " - " 12-hour clock with "am"/"pm", e.g. "3/7/97 - 2:05pm",
// with the locale's date and time separators in place of "/" and ":".
QString DisplayPattern(DateTime moment, const QLocale &locale = QLocale::system());

// Date and time separators of a locale ("/" and ":" when it has none).
QChar DateSeparator(const QLocale &locale);
QChar TimeSeparator(const QLocale &locale);

// Days in a month, February counting 29 in leap years.
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);

} // namespace orvane
