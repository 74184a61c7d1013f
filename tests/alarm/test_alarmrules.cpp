/*
 * Pins down the date and alarm rules with tables of fixed dates: stepping a date by month or year,
 * mapping hours and minutes to list items, repairing a repeat pattern, and deciding whether an
 * alarm is due or was missed. The data functions feed rows to the test of the same name, which
 * makes the call and compares. The due and missed rules are tied together, since missedMinute()
 * also replays IsAlarmDue() minute by minute and expects the answer of LastMissedMinute().
 */
#include "alarm/AlarmRules.h"

#include <QtTest>

using namespace orvane;

// Data columns find their types through Qt's metatype system. The macro has to stand outside any
// namespace, hence the qualified names.
Q_DECLARE_METATYPE(orvane::DateStep)
Q_DECLARE_METATYPE(orvane::DateTime)

namespace {
// Dereferences the result of encode without a check, so pass only dates and times that exist.
DateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return *DateTime::encode(y, mo, d, h, mi, s, ms);
}
}

class TestAlarmRules : public QObject
{
    Q_OBJECT
private slots:
    void navigate_data();
    void navigate();
    void hourMapping_data();
    void hourMapping();
    void hourFrom_data();
    void hourFrom();
    void normalizeRepeat_data();
    void normalizeRepeat();
    void due_data();
    void due();
    void missedMinute_data();
    void missedMinute();
    void clockText();
};

void TestAlarmRules::navigate_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<DateStep>("step");
    QTest::addColumn<QDate>("to");
    QTest::newRow("31 Dec >") << QDate(1995, 12, 31) << DateStep::MonthFore << QDate(1996, 1, 31);
    QTest::newRow("31 Jan <") << QDate(1996, 1, 31) << DateStep::MonthBack << QDate(1995, 12, 31);
    // A day the target month lacks becomes that month's last day: 31 January gives 29 February in
    // 1996 but 28 February in 1997. Year steps from 29 February do the same.
    QTest::newRow("31 Jan > leap") << QDate(1996, 1, 31) << DateStep::MonthFore << QDate(1996, 2, 29);
    QTest::newRow("31 Jan > common") << QDate(1997, 1, 31) << DateStep::MonthFore << QDate(1997, 2, 28);
    QTest::newRow("31 Mar 1996 <") << QDate(1996, 3, 31) << DateStep::MonthBack << QDate(1996, 2, 29);
    QTest::newRow("29 Feb 1996 >>") << QDate(1996, 2, 29) << DateStep::YearFore << QDate(1997, 2, 28);
    QTest::newRow("29 Feb 2000 <<") << QDate(2000, 2, 29) << DateStep::YearBack << QDate(1999, 2, 28);
    QTest::newRow("29 Feb 1904 << to 1900") << QDate(1904, 2, 29) << DateStep::YearBack << QDate(1903, 2, 28);
    QTest::newRow("31 May >") << QDate(2021, 5, 31) << DateStep::MonthFore << QDate(2021, 6, 30);
    // The day is kept when the target month has it, so 29 March gives 29 April and isn't moved to
    // the month's end.
    QTest::newRow("29 Mar 1996 >") << QDate(1996, 3, 29) << DateStep::MonthFore << QDate(1996, 4, 29);
    // A step that would leave the years 1 to 9999 returns the date unchanged instead of an invalid
    // one.
    QTest::newRow("9999 >> refused") << QDate(9999, 6, 15) << DateStep::YearFore << QDate(9999, 6, 15);
    QTest::newRow("Dec 9999 > refused") << QDate(9999, 12, 31) << DateStep::MonthFore << QDate(9999, 12, 31);
    QTest::newRow("year 1 << refused") << QDate(1, 6, 15) << DateStep::YearBack << QDate(1, 6, 15);
    QTest::newRow("Jan 1 < refused") << QDate(1, 1, 31) << DateStep::MonthBack << QDate(1, 1, 31);
    // Crossing from year 2 into year 1 is still within range: 31 January of year 2 steps back to
    // 31 December of year 1.
    QTest::newRow("Feb 2 < allowed") << QDate(2, 1, 31) << DateStep::MonthBack << QDate(1, 12, 31);
}

void TestAlarmRules::navigate()
{
    QFETCH(QDate, from);
    QFETCH(DateStep, step);
    QFETCH(QDate, to);
    QCOMPARE(NavigateDate(from, step), to);
}

void TestAlarmRules::hourMapping_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("hourItem");
    QTest::addColumn<int>("minuteItem");
    QTest::addColumn<int>("ampm");
    // The hour item is the hour modulo 12, so noon is item 0 with PM set. Minute items are
    // five-minute steps rounded down: 30 gives 6, 7 gives 1 and 59 gives 11.
    QTest::newRow("12:30") << 12 << 30 << 0 << 6 << 1;
    QTest::newRow("00:05") << 0 << 5 << 0 << 1 << 0;
    QTest::newRow("10:07") << 10 << 7 << 10 << 1 << 0;
    QTest::newRow("11:59") << 11 << 59 << 11 << 11 << 0;
    QTest::newRow("23:55") << 23 << 55 << 11 << 11 << 1;
}

void TestAlarmRules::hourMapping()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, hourItem);
    QFETCH(int, minuteItem);
    QFETCH(int, ampm);
    QCOMPARE(HourItemFor(hour), hourItem);
    QCOMPARE(MinuteItemFor(minute), minuteItem);
    QCOMPARE(AmPmFor(hour), ampm);
    // The hour must survive the round trip: 23 becomes item 11 with PM, and 11 + 12 is 23 again.
    // Minutes get no such check, as 10:07 maps to the item for 5.
    QCOMPARE(HourFrom(hourItem, ampm == 1), hour);
}

void TestAlarmRules::hourFrom_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("pm");
    QTest::addColumn<int>("hour");
    QTest::newRow("00 AM") << 0 << false << 0;
    QTest::newRow("00 PM") << 0 << true << 12;
    QTest::newRow("11 PM") << 11 << true << 23;
    QTest::newRow("11 AM") << 11 << false << 11;
}

void TestAlarmRules::hourFrom()
{
    QFETCH(int, item);
    QFETCH(bool, pm);
    QFETCH(int, hour);
    QCOMPARE(HourFrom(item, pm), hour);
}

void TestAlarmRules::normalizeRepeat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("normal");
    QTest::newRow("intact") << "10100010" << "10100010";
    QTest::newRow("empty") << "" << "00000000";
    // Short patterns are filled up with zeros on the right to eight characters, so the positions
    // already present keep their meaning.
    QTest::newRow("short") << "101" << "10100000";
    // Anything other than 1 counts as 0 in its own place. Dropping the bad characters instead
    // would shift later marks onto other weekdays.
    QTest::newRow("damaged characters") << "1x 1?0 1" << "10010001";
    // Only the first eight characters count, so the two ones at positions 9 and 10 are lost.
    QTest::newRow("too long") << "0000000011" << "00000000";
}

void TestAlarmRules::normalizeRepeat()
{
    QFETCH(QString, stored);
    QFETCH(QString, normal);
    QCOMPARE(NormalizeRepeat(stored), normal);
}

void TestAlarmRules::due_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<DateTime>("alarm");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<bool>("due");
    // 1996-01-03 is a Wednesday; Monday is position 3, Friday position 7.
    const DateTime wed10 = at(1996, 1, 3, 10, 0);
    const QString monFri = QStringLiteral("10100010");
    QTest::newRow("own minute, seconds in") << at(1996, 1, 3, 10, 0, 42) << wed10 << "00000000" << true;
    // Only the minute matters: at 10:00:01 an alarm set for 10:00:59 is already due.
    QTest::newRow("own minute, alarm late in it") << at(1996, 1, 3, 10, 0, 1) << at(1996, 1, 3, 10, 0, 59) << "00000000" << true;
    QTest::newRow("minute after") << at(1996, 1, 3, 10, 1) << wed10 << "00000000" << false;
    QTest::newRow("one-time next day") << at(1996, 1, 4, 10, 0) << wed10 << "00000000" << false;
    // An alarm rings in its own minute even when its weekday, here position 5, is unmarked. A week
    // later that same Wednesday time is not due.
    QTest::newRow("repeat rings on own Wednesday") << wed10 << wed10 << monFri << true;
    QTest::newRow("repeat Friday after") << at(1996, 1, 5, 10, 0, 3) << wed10 << monFri << true;
    QTest::newRow("repeat Monday after") << at(1996, 1, 8, 10, 0) << wed10 << monFri << true;
    QTest::newRow("repeat not Thursday") << at(1996, 1, 4, 10, 0) << wed10 << monFri << false;
    QTest::newRow("repeat not next Wednesday") << at(1996, 1, 10, 10, 0) << wed10 << monFri << false;
    QTest::newRow("repeat Friday other minute") << at(1996, 1, 5, 10, 5) << wed10 << monFri << false;
    // Position 5 marks Wednesday, yet 3 January is not due because repeats don't start before the
    // alarm's own date, 10 January.
    QTest::newRow("marked weekday before alarm") << at(1996, 1, 3, 10, 0) << at(1996, 1, 10, 10, 0) << "00001000" << false;
    QTest::newRow("Saturday is position 8") << at(1996, 1, 6, 10, 0) << wed10 << "00000001" << true;
    QTest::newRow("Sunday is position 2") << at(1996, 1, 7, 10, 0) << wed10 << "01000000" << true;
    QTest::newRow("box on, no weekdays") << at(1996, 1, 5, 10, 0) << wed10 << "10000000" << false;
    // Position 1 is the box and doesn't decide: a marked Friday rings with the box at 0, and the
    // box alone rings on no other day.
    QTest::newRow("weekdays without box") << at(1996, 1, 5, 10, 0) << wed10 << "00000010" << true;
    // Saturday would need position 8, which this seven-character pattern lacks; it counts as
    // unmarked.
    QTest::newRow("short pattern") << at(1996, 1, 6, 10, 0) << wed10 << "0000000" << false;
    QTest::newRow("no alarm at its time of day") << at(1996, 1, 3, 1, 1, 30) << DateTime::noAlarm() << "00000000" << false;
}

void TestAlarmRules::due()
{
    QFETCH(DateTime, now);
    QFETCH(DateTime, alarm);
    QFETCH(QString, repeat);
    QFETCH(bool, due);
    QCOMPARE(IsAlarmDue(now, alarm, repeat), due);
}

void TestAlarmRules::missedMinute_data()
{
    QTest::addColumn<DateTime>("from");
    QTest::addColumn<DateTime>("to");
    QTest::addColumn<DateTime>("alarm");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<DateTime>("missed");   // the zero date-time: none
    const DateTime none;
    // 1996-01-03 is a Wednesday; Monday is position 3, Friday position 7.
    const DateTime wed10 = at(1996, 1, 3, 10, 0);
    const QString monFri = QStringLiteral("10100010");
    QTest::newRow("one-time between the scans") << at(1996, 1, 3, 9, 0, 30) << at(1996, 1, 3, 11, 0, 5) << wed10
                                                << "00000000" << wed10;
    // The answer is the start of the minute, so an alarm at 10:00:59 is reported as 10:00:00.
    QTest::newRow("one-time late in its minute") << at(1996, 1, 3, 9, 0) << at(1996, 1, 3, 11, 0)
                                                 << at(1996, 1, 3, 10, 0, 59) << "00000000" << wed10;
    // The minutes of both scans are excluded, as each scan handles its own minute. Counting them
    // here would report an alarm that had its chance to ring.
    QTest::newRow("in the minute scanned last") << at(1996, 1, 3, 10, 0, 40) << at(1996, 1, 3, 11, 0) << wed10
                                                << "00000000" << none;
    QTest::newRow("in the minute scanned now") << at(1996, 1, 3, 9, 0) << at(1996, 1, 3, 10, 0, 2) << wed10
                                               << "00000000" << none;
    // Though the scans are barely a minute apart, 10:00 lies wholly between the minutes 9:59 and
    // 10:01 and so was missed.
    QTest::newRow("a minute a late tick skipped") << at(1996, 1, 3, 9, 59, 59) << at(1996, 1, 3, 10, 1, 0)
                                               << at(1996, 1, 3, 10, 0) << "00000000" << wed10;
    QTest::newRow("before the last scan") << at(1996, 1, 3, 10, 30) << at(1996, 1, 4, 9, 0) << wed10
                                          << "00000000" << none;
    QTest::newRow("clock set back") << at(1996, 1, 3, 11, 0) << at(1996, 1, 3, 9, 0) << wed10 << "00000000" << none;
    QTest::newRow("box on, no weekdays: its own minute") << at(1996, 1, 3, 8, 0) << at(1996, 1, 12, 8, 0) << wed10
                                                         << "10000000" << wed10;
    // Friday the 5th and Monday the 8th both fall in the gap; only the later one is reported.
    QTest::newRow("weekly: the last marked day") << at(1996, 1, 4, 8, 0) << at(1996, 1, 9, 8, 0) << wed10 << monFri
                                                 << at(1996, 1, 8, 10, 0);
    QTest::newRow("weekly: own minute and a marked day") << at(1996, 1, 3, 8, 0) << at(1996, 1, 6, 8, 0) << wed10
                                                         << monFri << at(1996, 1, 5, 10, 0);
    // Monday the 8th is marked, but at 9:59 its 10:00 hasn't come, so the answer falls back to
    // Friday the 5th.
    QTest::newRow("weekly: today, before its time") << at(1996, 1, 4, 8, 0) << at(1996, 1, 8, 9, 59) << wed10
                                                    << monFri << at(1996, 1, 5, 10, 0);
    QTest::newRow("weekly: today, after its time") << at(1996, 1, 4, 8, 0) << at(1996, 1, 8, 10, 1) << wed10
                                                   << monFri << at(1996, 1, 8, 10, 0);
    QTest::newRow("weekly: no marked day in the gap") << at(1996, 1, 5, 11, 0) << at(1996, 1, 8, 9, 0) << wed10
                                                      << monFri << none;
    // Marked days from 25 December to 1 January lie in the gap but precede the alarm's own date,
    // so none counts.
    QTest::newRow("weekly: marked days before its own date") << at(1995, 12, 24, 8, 0) << at(1996, 1, 3, 9, 0)
                                                             << wed10 << monFri << none;
    // The gap ends on a marked Friday at 9:00, before the alarm's time, which leaves Monday 30
    // December as the last one.
    QTest::newRow("weekly: away for a year") << at(1996, 1, 3, 11, 0) << at(1997, 1, 3, 9, 0) << wed10
                                             << monFri << at(1996, 12, 30, 10, 0);
    QTest::newRow("no alarm never missed") << at(1, 1, 1, 0, 0) << at(1996, 1, 3, 9, 0) << DateTime::noAlarm()
                                           << "00000000" << none;
}

void TestAlarmRules::missedMinute()
{
    QFETCH(DateTime, from);
    QFETCH(DateTime, to);
    QFETCH(DateTime, alarm);
    QFETCH(QString, repeat);
    QFETCH(DateTime, missed);
    const std::optional<DateTime> got = LastMissedMinute(from, to, alarm, repeat);
    // An empty result becomes the zero date-time, the value the rows use for none.
    QCOMPARE(got.value_or(DateTime()), missed);
    // The same as scanning every minute in between with the rule the timer rings by.
    constexpr qint64 minute = 60 * 1000;
    const qint64 span = (to.msecs() - from.msecs()) / minute;
    // Skips gaps that run backwards or last less than a minute, and those of 40 days or more,
    // where stepping through each minute would be slow. For these rows the comparison above stands
    // alone.
    if (span > 0 && span < 40 * 24 * 60) {
        DateTime last;
        // Rounds down to the minute and adds one, so from 9:00:30 the replay starts at 9:01. With
        // an end of 11:00:05 it stops after 10:59, leaving out both scanned minutes.
        const qint64 firstMinute = (from.msecs() / minute + 1) * minute;
        // Later hits overwrite earlier ones, so the last due minute remains, or the zero date-time
        // if there was none.
        for (qint64 m = firstMinute; m < to.msecs() / minute * minute; m += minute)
            if (IsAlarmDue(DateTime::fromMSecs(m), alarm, repeat))
                last = DateTime::fromMSecs(m);
        QCOMPARE(last, missed);
    }
}

void TestAlarmRules::clockText()
{
    // A fixed locale keeps the expected text independent of the machine's settings.
    const QLocale c(QLocale::C);
    QCOMPARE(ClockText(at(1996, 1, 5, 9, 7), c), QStringLiteral("1/5/96 - 9:07am"));
    // Half past midnight reads 12:30am, not 0:30am. Month comes first, and only the minutes are
    // padded to two digits.
    QCOMPARE(ClockText(at(1996, 1, 5, 0, 30), c), QStringLiteral("1/5/96 - 12:30am"));
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestAlarmRules)
#include "test_alarmrules.moc"
