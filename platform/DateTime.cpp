/*
 * Turns calendar parts into one signed millisecond count and back, and writes moments as
 * fixed-width stamps or in a locale's short form. The encode method checks the parts before
 * counting, and the accessors split the count into a day and a time within it by floor division,
 * which keeps negative counts right. For display, a locale's format strings are cut into tokens,
 * read into a DisplayStyle and then applied by DisplayPattern. A format that cannot be read leaves
 * the default style in place.
 */
#include "platform/DateTime.h"

#include <QList>

namespace orvane {

namespace {
constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

// Day zero of the count, worked out once. Both directions use this same number, so the epoch
// cancels out when a date is encoded and read back.
qint64 epochJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

// Floor division, so that moments before the epoch fall into the right day.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero, so a negative inexact result must go one lower. For -1 ms,
    // -1 / 86400000 gives 0 and is corrected to -1: the moment belongs to 29 December 1899, not to
    // the 30th.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Pads with zeros to at least two digits, 7 giving "07"; a longer number is not cut.
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
} // namespace

bool IsLeapYear(int year)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for a month outside 1 to 12, which also keeps the table index in range.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return lengths[month - 1];
}

std::optional<DateTime> DateTime::encode(int year, int month, int day,
                                         int hour, int minute, int second, int msec)
{
    // The month is checked before the day, whose limit depends on it. Years stay within 1 to 9999,
    // so ymd() always has four year digits for an encoded moment.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return std::nullopt;
    const QDate d(year, month, day);
    // Whole days from the epoch plus the time within the day: 31 December 1899, 01:00 is 1 *
    // 86400000 + 3600000 = 90000000. Before the epoch only the days are negative; the time is
    // still added forward.
    const qint64 days = d.toJulianDay() - epochJulianDay();
    DateTime r;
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
    // These parts pass every check in encode, so the optional holds a value and can be
    // dereferenced directly.
    static const DateTime v = *encode(1, 1, 1, 1, 1, 1, 1);
    return v;
}

QDate DateTime::date() const
{
    return QDate::fromJulianDay(epochJulianDay() + floorDiv(m_msecs, MSecsPerDay));
}

QTime DateTime::time() const
{
    // Because the day was rounded down, the rest lies between 0 and 86399999 even for negative
    // counts, and fits an int. For -1 ms it is 86399999, read as 23:59:59.999.
    const qint64 inDay = m_msecs - floorDiv(m_msecs, MSecsPerDay) * MSecsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(inDay));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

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
    // Twelve digits with the largest unit first, such as "199703071405", so for years 1 to 9999
    // comparing stamps as text orders them by time.
    return ymd() + hhnn();
}

namespace {
struct FormatToken
{
    QChar letter;      // the pattern letter, or a null QChar for literal text
    int count = 0;
    QString text;      // literal text, quotes taken out
};

// A Qt date or time format split into runs of one letter and the literal text between.
QList<FormatToken> tokenize(const QString &format)
{
    QList<FormatToken> out;
    // Adds to the literal token at the end of the list, or starts one after a letter run, so
    // neighbouring literal characters form one token.
    auto literal = [&out](QChar c) {
        if (out.isEmpty() || !out.last().letter.isNull())
            out.append(FormatToken{});
        out.last().text += c;
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Quoted text is literal, letters included. Two quotes in a row stand for one quote
            // character, and a quote never closed takes the rest of the format.
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype stop = close < 0 ? format.size() : close;
            if (stop == i + 1)
                literal(u'\'');
            for (qsizetype j = i + 1; j < stop; ++j)
                literal(format.at(j));
            i = stop;
        } else if (c.isLetter() && c.unicode() < 128) {
            // Repeats of a letter raise the count of its run: "dd.MM.yy" becomes d twice, ".", M
            // twice, ".", y twice.
            if (!out.isEmpty() && out.last().letter == c)
                ++out.last().count;
            else
                out.append(FormatToken{c, 1, {}});
        } else {
            literal(c);
        }
    }
    return out;
}

// The literal text between two field tokens, as a separator; a blank when there is none.
QString between(const QList<FormatToken> &tokens, qsizetype from, qsizetype to)
{
    QString sep;
    for (qsizetype i = from + 1; i < to; ++i) {
        if (tokens.at(i).letter.isNull())
            sep += tokens.at(i).text;
    }
    return sep.isEmpty() ? QStringLiteral(" ") : sep;
}

bool readDate(const QString &format, DisplayStyle &style)
{
    const QList<FormatToken> tokens = tokenize(format);
    QString order;
    QList<qsizetype> at;
    bool padDay = false;
    bool padMonth = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const FormatToken &t = tokens.at(i);
        QChar field;
        if (t.letter == u'd' && t.count <= 2) {
            field = u'D';
            padDay = t.count == 2;
        } else if (t.letter == u'M' && t.count <= 2) {
            field = u'M';
            padMonth = t.count == 2;
        } else if (t.letter == u'y') {
            field = u'Y';
        } else if (t.letter.isNull()) {
            continue;
        } else {
            return false;   // a day or month name: not a date written in numbers
        }
        // Each field may appear once; together with the size check below, this means an accepted
        // order holds D, M and Y exactly once.
        if (order.contains(field))
            return false;
        order += field;
        at.append(i);
    }
    if (order.size() != 3)
        return false;
    // The style is written only after the whole format was accepted, so a refused one leaves it
    // untouched.
    style.order = order;
    style.dateSeparators[0] = between(tokens, at[0], at[1]);
    style.dateSeparators[1] = between(tokens, at[1], at[2]);
    style.padDay = padDay;
    style.padMonth = padMonth;
    return true;
}

bool readTime(const QString &format, DisplayStyle &style)
{
    const QList<FormatToken> tokens = tokenize(format);
    qsizetype hour = -1;
    qsizetype minute = -1;
    bool twelve = false;
    bool pad = false;
    // Seconds and other letters are passed over. The first hour and the first minute count, and an
    // "a" in either case means the 12-hour clock, wherever it stands.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const FormatToken &t = tokens.at(i);
        if ((t.letter == u'h' || t.letter == u'H') && hour < 0) {
            hour = i;
            pad = t.count >= 2;
        } else if (t.letter == u'm' && minute < 0) {
            minute = i;
        } else if (t.letter == u'a' || t.letter == u'A') {
            twelve = true;
        }
    }
    // Also catches a missing minute, which is still -1.
    if (hour < 0 || minute < hour)
        return false;
    style.twelveHour = twelve;
    style.padHour = pad;
    // Blanks are trimmed, so the single blank that between() returns for no separator ends up as
    // ":".
    QString sep = between(tokens, hour, minute).trimmed();
    style.timeSeparator = sep.isEmpty() ? QStringLiteral(":") : sep;
    return true;
}

QString number(int value, bool pad) { return pad ? twoDigits(value) : QString::number(value); }
} // namespace

DisplayStyle DisplayStyle::of(const QLocale &locale)
{
    DisplayStyle style;
    if (locale.language() == QLocale::C)
        return style;
    // Both readers fill a copy, so a date that reads well is not combined with a time that does
    // not: the style is taken whole or stays at its defaults.
    DisplayStyle read = style;
    if (readDate(locale.dateFormat(QLocale::ShortFormat), read)
        && readTime(locale.timeFormat(QLocale::ShortFormat), read))
        style = read;
    return style;
}

QString DisplayPattern(DateTime moment, const QLocale &locale)
{
    const DisplayStyle style = DisplayStyle::of(locale);
    const QDate d = moment.date();
    const QTime t = moment.time();
    QString date;
    for (qsizetype i = 0; i < style.order.size(); ++i) {
        if (i > 0)
            date += style.dateSeparators[i - 1];
        switch (style.order.at(i).unicode()) {
        case 'D': date += number(d.day(), style.padDay); break;
        case 'M': date += number(d.month(), style.padMonth); break;
        default: date += twoDigits(d.year() % 100); break;
        }
    }
    int hour = t.hour();
    QString suffix;
    // Hours 0 to 11 are am and 12 to 23 pm. The remainder by 12 turns 14 into 2, and a remainder
    // of 0 is shown as 12, so midnight reads 12am and noon 12pm.
    if (style.twelveHour) {
        suffix = hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    return date + QStringLiteral(" - ") + number(hour, style.padHour) + style.timeSeparator
        + twoDigits(t.minute()) + suffix;
}

} // namespace orvane
