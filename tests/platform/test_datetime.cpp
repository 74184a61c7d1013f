/*
 * Checks the DateTime value and its texts: encoding from parts, the twelve-digit stamp, the
 * display pattern and the weekday. Several checks run from data tables, where a row's parts go
 * through encode and the result is compared with a fixed text. encode returns an optional, so
 * tests of valid parts dereference it, while the refusal test expects it to be empty.
 */
#include "platform/DateTime.h"

#include <QtTest>

using namespace orvane;

class TestDateTime : public QObject
{
    Q_OBJECT
private slots:
    void noAlarmValue();
    void stamps_data();
    void stamps();
    void invalidPartsRefused_data();
    void invalidPartsRefused();
    void displayPattern_data();
    void displayPattern();
    void localeSeparators_data();
    void localeSeparators();
    void dayOfWeek();
};

void TestDateTime::noAlarmValue()
{
    const DateTime v = DateTime::noAlarm();
    QCOMPARE(v.ymd(), QStringLiteral("00010101"));
    QCOMPARE(v.minuteStamp(), QStringLiteral("000101010101"));
    QVERIFY(v.isNoAlarm());
    QCOMPARE(v.time(), QTime(1, 1, 1, 1));
    // Reading the stored stamp back with :01.001 gives exactly the no-alarm value.
    QCOMPARE(*DateTime::encode(1, 1, 1, 1, 1, 1, 1), v);
}

void TestDateTime::stamps_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("mo");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("worked example") << 1997 << 3 << 7 << 14 << 5 << "199703071405";
    QTest::newRow("before epoch") << 1850 << 12 << 31 << 23 << 59 << "185012312359";
    QTest::newRow("epoch") << 1899 << 12 << 30 << 0 << 0 << "189912300000";
    QTest::newRow("year 9999") << 9999 << 12 << 31 << 0 << 1 << "999912310001";
}

void TestDateTime::stamps()
{
    QFETCH(int, y);
    QFETCH(int, mo);
    QFETCH(int, d);
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(QString, stamp);
    // The stamp cuts the seconds off and does not round: 14:05:30.500 still gives 1405. In the row
    // for 1850, rounding up would even change the year. date() and time() keep the full value.
    const auto dt = DateTime::encode(y, mo, d, h, mi, 30, 500);
    QVERIFY(dt);
    QCOMPARE(dt->minuteStamp(), stamp);
    QCOMPARE(dt->date(), QDate(y, mo, d));
    QCOMPARE(dt->time(), QTime(h, mi, 30, 500));
}

void TestDateTime::invalidPartsRefused_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("mo");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::newRow("month 13") << 1997 << 13 << 1 << 0 << 0;
    QTest::newRow("month 0") << 1997 << 0 << 1 << 0 << 0;
    // 1900 divides by 100 but not by 400, so it has no 29 February.
    QTest::newRow("29 Feb 1900") << 1900 << 2 << 29 << 0 << 0;
    QTest::newRow("hour 24") << 1997 << 1 << 1 << 24 << 0;
    QTest::newRow("minute 60") << 1997 << 1 << 1 << 0 << 60;
    // Years run from 1 to 9999; the first one outside on either side is refused.
    QTest::newRow("year 0") << 0 << 1 << 1 << 0 << 0;
    QTest::newRow("year 10000") << 10000 << 1 << 1 << 0 << 0;
}

void TestDateTime::invalidPartsRefused()
{
    QFETCH(int, y);
    QFETCH(int, mo);
    QFETCH(int, d);
    QFETCH(int, h);
    QFETCH(int, mi);
    QVERIFY(!DateTime::encode(y, mo, d, h, mi));
}

void TestDateTime::displayPattern_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << 14 << 5 << "3/7/97 - 2:05pm";
    // Hour 0 is shown as 12am and hour 12 as 12pm; the hour has no leading zero, but the minute
    // has one, as in 9:07am.
    QTest::newRow("midnight hour") << 0 << 30 << "3/7/97 - 12:30am";
    QTest::newRow("noon") << 12 << 0 << "3/7/97 - 12:00pm";
    QTest::newRow("morning") << 9 << 7 << "3/7/97 - 9:07am";
}

void TestDateTime::displayPattern()
{
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(QString, text);
    // The locale is passed in, so the expected text does not depend on the machine's settings.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(DisplayPattern(*DateTime::encode(1997, 3, 7, h, mi), us), text);
}

void TestDateTime::localeSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "3.7.97 - 2:05pm";
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << "3.7.97 - 2.05pm";
    // British dates put the day first, yet 7 March stays 3/7/97 here.
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "3/7/97 - 2:05pm";
    QTest::newRow("C") << QLocale::c() << "3/7/97 - 2:05pm";
}

// Only the separators follow the locale; the order and the 12-hour clock stay.
void TestDateTime::localeSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(DisplayPattern(*DateTime::encode(1997, 3, 7, 14, 5), locale), text);
}

void TestDateTime::dayOfWeek()
{
    QCOMPARE(DateTime::encode(2026, 12, 20)->dayOfWeek(), 1);   // Sunday
    QCOMPARE(DateTime::encode(2026, 12, 26)->dayOfWeek(), 7);   // Saturday
    // This is one hour before the epoch of 30 December 1899: cutting a day count of about -0.04
    // towards zero would give that Saturday, 7, instead of Friday.
    QCOMPARE(DateTime::encode(1899, 12, 29, 23)->dayOfWeek(), 6); // before the epoch: Friday
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_datetime.moc"
