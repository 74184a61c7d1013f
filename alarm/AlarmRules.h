#pragma once

#include "platform/DateTime.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace orvane {

// The four calendar steps of the alarm dialog.
enum class DateStep { YearBack, MonthBack, MonthFore, YearFore };

// The date one step away, the day clamped to the target month's length.
// A step that would leave the years 1..9999 gives the date back unchanged.
QDate NavigateDate(QDate date, DateStep step);

// Items of the hour, minute and AM/PM lists for a time of day.
int HourItemFor(int hour);          // 0..11; 12:xx and 00:xx both give 0
int AmPmFor(int hour);              // 0 "AM", 1 "PM"
int MinuteItemFor(int minute);      // minute div 5, so 10:07 shows "05"
int HourFrom(int hourItem, bool pm);

// Position 1 the repeat box, positions 2..8 Sunday..Saturday.
inline constexpr int RepeatLength = 8;
// Always 8 characters "0"/"1": anything but "1" reads as "0", missing positions as "0".
QString NormalizeRepeat(const QString &pattern);
bool RepeatBox(const QString &pattern);
// weekday 0 = Sunday .. 6 = Saturday.
bool RepeatsOn(const QString &pattern, int weekday);

// Whether an alarm rings in the minute of now: its own minute, or, once it
// has passed, the same hour and minute on a marked weekday.
bool IsAlarmDue(DateTime now, DateTime alarm, const QString &repeat);

// The last minute after the minute of `from` and before the minute of `to` in
// which the alarm was due by the rule above: when it would have rung had the
// minutes between two scans been scanned. None for the no-alarm value.
std::optional<DateTime> LastMissedMinute(DateTime from, DateTime to, DateTime alarm,
                                         const QString &repeat);

QString ClockText(DateTime now, const QLocale &locale = QLocale());

} // namespace orvane
