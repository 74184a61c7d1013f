/*
 * Pins down how a DateTime is built from its parts, stamped, shown in a locale and mapped to a
 * weekday. The tables feed encode, whose result is optional: good parts are unwrapped and
 * compared, bad ones must give no value. The display checks pass a locale explicitly, so the
 * host's settings do not matter to them. The exception is the check of the default locale, where
 * the program starts itself again under chosen LANG and LC_TIME values and searches the child's
 * output.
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
    void localeOrderAndClock_data();
    void localeOrderAndClock();
    void systemTimeFormatsFollowed();
    void dayOfWeek();
};

void TestDateTime::noAlarmValue()
{
    const DateTime v = DateTime::noAlarm();
    QCOMPARE(v.ymd(), QStringLiteral("00010101"));
    // The stamp stops at the minute, so the seconds and milliseconds have to be supplied
    // separately to get the same value back.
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
    // The stamp must cut off the 30.5 seconds, not round them: 31 Dec 1850 23:59:30.500 gives
    // 185012312359, where rounding up would move it into 1851. The time accessor still returns
    // them in full.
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
    // 1900 divides by 100 but not by 400, so it has no leap day; a plain divide-by-four rule would
    // let this date through.
    QTest::newRow("29 Feb 1900") << 1900 << 2 << 29 << 0 << 0;
    QTest::newRow("hour 24") << 1997 << 1 << 1 << 24 << 0;
    QTest::newRow("minute 60") << 1997 << 1 << 1 << 0 << 60;
    // Years run from 1 to 9999. 0 and 10000 lie just outside, and 10000 would need a fifth digit
    // in the stamp.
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
    // Hour 0 is shown as 12am and hour 12 as 12pm; later hours lose 12, so 14:05 becomes 2:05pm.
    // Minutes keep two digits while the hour gets no leading zero.
    QTest::newRow("midnight hour") << 0 << 30 << "3/7/97 - 12:30am";
    QTest::newRow("noon") << 12 << 0 << "3/7/97 - 12:00pm";
    QTest::newRow("morning") << 9 << 7 << "3/7/97 - 9:07am";
}

void TestDateTime::displayPattern()
{
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(QString, text);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(DisplayPattern(*DateTime::encode(1997, 3, 7, h, mi), us), text);
}

void TestDateTime::localeOrderAndClock_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::addColumn<QString>("text");
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German, evening") << de << 18 << 3 << "07.03.97 - 18:03";
    QTest::newRow("German, morning") << de << 9 << 7 << "07.03.97 - 09:07";
    QTest::newRow("German, midnight hour") << de << 0 << 30 << "07.03.97 - 00:30";
    // Finnish differs from German twice: day and month have no leading zero, and the clock uses a
    // dot, so 14:05 reads 14.05.
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland) << 14 << 5 << "7.3.97 - 14.05";
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 14 << 5 << "07/03/97 - 14:05";
    // The language alone does not settle the format: Australia puts the day first as Britain does,
    // but keeps the 12-hour clock of the US.
    QTest::newRow("Australian, 12-hour") << QLocale(QLocale::English, QLocale::Australia) << 14 << 5 << "7/3/97 - 2:05pm";
    QTest::newRow("Swedish, year first") << QLocale(QLocale::Swedish, QLocale::Sweden) << 14 << 5 << "97-03-07 - 14:05";
    QTest::newRow("Japanese, year first") << QLocale(QLocale::Japanese, QLocale::Japan) << 14 << 5 << "97/03/07 - 14:05";
    QTest::newRow("US") << us << 14 << 5 << "3/7/97 - 2:05pm";
    QTest::newRow("US, midnight hour") << us << 0 << 30 << "3/7/97 - 12:30am";
    QTest::newRow("C") << QLocale::c() << 14 << 5 << "3/7/97 - 2:05pm";
    QTest::newRow("C, noon") << QLocale::c() << 12 << 0 << "3/7/97 - 12:00pm";
}

// The order, the separators and the clock are the locale's; the year stays two digits.
void TestDateTime::localeOrderAndClock()
{
    QFETCH(QLocale, locale);
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(QString, text);
    QCOMPARE(DisplayPattern(*DateTime::encode(1997, 3, 7, h, mi), locale), text);
}

// The default locale, as the program uses it, is the desktop's: LC_TIME decides the dates
// even where the language is another.
void TestDateTime::systemTimeFormatsFollowed()
{
    // The child process takes this branch. It formats with the default locale, prints one line and
    // returns before it could start children of its own.
    if (qEnvironmentVariableIsSet("ORVANE_CHILD")) {
        const DateTime moment = *DateTime::encode(2026, 12, 31, 18, 3);
        printf("%s\n", qPrintable(DisplayPattern(moment)));
        return;
    }
    struct Case { const char *lang; const char *time; const char *text; };
    // The second row is the telling one: the language is English but the dates are German, so
    // following LANG would give 12/31/26 - 6:03pm instead.
    const Case cases[] = {{"de_DE.UTF-8", "de_DE.UTF-8", "31.12.26 - 18:03"},
                          {"en_US.UTF-8", "de_DE.UTF-8", "31.12.26 - 18:03"},
                          {"en_US.UTF-8", "en_US.UTF-8", "12/31/26 - 6:03pm"},
                          {"C", "C", "12/31/26 - 6:03pm"}};
    for (const Case &c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides both LC_TIME and LANG, so a value inherited from the host would hide
        // the pair under test.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        env.insert(QStringLiteral("LC_TIME"), QString::fromLatin1(c.time));
        env.insert(QStringLiteral("ORVANE_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Naming the function on the command line makes QtTest run this one test in the child, not
        // the whole class.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("systemTimeFormatsFollowed")});
        QVERIFY(child.waitForFinished(30000));
        // QtTest logs to standard output too, so the date is looked for as one whole line among
        // the others.
        const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n');
        QVERIFY2(lines.contains(QString::fromLatin1(c.text)),
                 qPrintable(QStringLiteral("LANG=%1 LC_TIME=%2: %3").arg(c.lang, c.time, lines.join(u'|'))));
    }
}

void TestDateTime::dayOfWeek()
{
    QCOMPARE(DateTime::encode(2026, 12, 20)->dayOfWeek(), 1);   // Sunday
    QCOMPARE(DateTime::encode(2026, 12, 26)->dayOfWeek(), 7);   // Saturday
    // This moment is one hour before the epoch, 30 Dec 1899. Counting days from there and cutting
    // the fraction towards zero would land on the epoch itself, a Saturday, and give 7.
    QCOMPARE(DateTime::encode(1899, 12, 29, 23)->dayOfWeek(), 6); // before the epoch: Friday
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "test_datetime.moc"
