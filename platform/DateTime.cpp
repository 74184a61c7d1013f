/*
 * Converts between calendar parts and one signed count of milliseconds, and formats moments as
 * digit stamps or display text. Encoding checks the parts and counts whole days from the epoch's
 * Julian day. Reading back splits the count with a floor division shared by date and time, so both
 * agree on the day, and the text functions build on those two rather than on the raw count.
 */
#include "platform/DateTime.h"

namespace orvane {

namespace {
constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

qint64 epochJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

// Floor division, so that moments before the epoch fall into the right day.
qint64 floorDiv(qint64 a, qint64 b)
{
    // Division truncates towards zero, so a negative quotient with a remainder is one too high: -1
    // ms over a day gives 0 and is corrected to -1, the day before the epoch.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index below; no day is valid in a month of 0 days.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return lengths[month - 1];
}

std::optional<DateTime> DateTime::encode(int year, int month, int day,
                                         int hour, int minute, int second, int msec)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return std::nullopt;
    const QDate d(year, month, day);
    const qint64 days = d.toJulianDay() - epochJulianDay();
    DateTime r;
    // The day count may be negative, but the time of day is added forwards: 29 December 1899,
    // 18:00 is -86400000 + 64800000 = -21600000.
    r.m_msecs = days * MSecsPerDay
        + ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return r;
}

DateTime DateTime::fromQDateTime(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // An invalid date or time, or a year outside 1 to 9999, becomes the epoch itself, not the
    // no-alarm value.
    return encode(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec())
        .value_or(DateTime());
}

DateTime DateTime::noAlarm()
{
    static const DateTime v = *encode(1, 1, 1, 1, 1, 1, 1);
    return v;
}

QDate DateTime::date() const
{
    return QDate::fromJulianDay(epochJulianDay() + floorDiv(m_msecs, MSecsPerDay));
}

QTime DateTime::time() const
{
    // Leaves 0 to 86399999 even for negative counts, which fits an int: -21600000 + 86400000 =
    // 64800000, 18:00.
    const qint64 inDay = m_msecs - floorDiv(m_msecs, MSecsPerDay) * MSecsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(inDay));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

// Sunday wraps round to the front: 7 % 7 + 1 = 1, while Monday gives 2 and Saturday 7.
int DateTime::dayOfWeek() const
{
    // Qt counts Monday 1 .. Sunday 7.
    return date().dayOfWeek() % 7 + 1;
}

QString DateTime::ymd() const
{
    const QDate d = date();
    return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + twoDigits(d.month())
        + twoDigits(d.day());
}

QString DateTime::hhnn() const
{
    const QTime t = time();
    return twoDigits(t.hour()) + twoDigits(t.minute());
}

QString DateTime::minuteStamp() const
{
    // Fixed-width parts, largest unit first, so stamps compare as text in order of time.
    return ymd() + hhnn();
}

QChar DateSeparator(const QLocale &locale)
{
    const QString fmt = locale.dateFormat(QLocale::ShortFormat);
    for (QChar c : fmt) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    }
    return QLatin1Char('/');
}

QChar TimeSeparator(const QLocale &locale)
{
    const QString fmt = locale.timeFormat(QLocale::ShortFormat);
    for (QChar c : fmt) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    }
    return QLatin1Char(':');
}

QString DisplayPattern(DateTime moment, const QLocale &locale)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    const QChar ds = DateSeparator(locale);
    const QChar ts = TimeSeparator(locale);
    // Hours 0 and 12 both leave 0 and show as 12: 00:05 reads 12:05am, 12:05 reads 12:05pm.
    int h12 = t.hour() % 12;
    if (h12 == 0)
        h12 = 12;
    return QString::number(d.month()) + ds + QString::number(d.day()) + ds
        + twoDigits(d.year() % 100) + QStringLiteral(" - ") + QString::number(h12) + ts
        + twoDigits(t.minute()) + (t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace orvane
