#include "alarm/AlarmRules.h"
#include "alarm/AlarmTimer.h"

#include <QDialog>
#include <QtTest>

using namespace orvane;

namespace orvane {
char *toString(const MissedAlarm &a)
{
    return QTest::toString(QStringLiteral("%1 at %2").arg(a.slot).arg(a.when.minuteStamp()));
}
}

namespace {
DateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return *DateTime::encode(y, mo, d, h, mi, s);
}

// Records each ring with the alarm fields as the ringer saw them.
struct RecordingRinger : AlarmRinger
{
    explicit RecordingRinger(NoteBook &t) : table(t) {}
    void ring(int slot) override
    {
        rung << slot;
        seenAlarm << table.slot(slot).alarm;
    }
    void missed(const QList<MissedAlarm> &alarms) override { told << alarms; }
    NoteBook &table;
    QList<int> rung;
    QList<DateTime> seenAlarm;
    QList<QList<MissedAlarm>> told;
};

struct Fixture
{
    NoteBook table;
    ManualClock clock;
    RecordingRinger ringer{table};
    QStringList clockTexts;
    QList<int> refreshed;
    AlarmScanner scanner{table, clock, ringer,
                         [this](const QString &t) { clockTexts << t; },
                         [this](int s) { refreshed << s; }};
    QList<DateTime> remembered;

    Fixture() { scanner.setRemember([this](DateTime d) { remembered << d; }); }

    void addNote(DateTime alarm, const QString &repeat)
    {
        NoteEntry &s = *table.find(table.add({}));
        s.alarm = alarm;
        s.repeat = repeat;
    }
};
}

class TestAlarmTimer : public QObject
{
    Q_OBJECT
private slots:
    void ringsInSlotOrderAndClearsOneTime();
    void sameMinuteDoesNothing();
    void emptyTableStillShowsClock();
    void clockSetBackRerings();
    void missedAtStart_data();
    void missedAtStart();
    void missedWhileRunning_data();
    void missedWhileRunning();
    void remembersWhatANextRunNeeds();
    void timerTicksDuringModalDialog();
    void stopInsideTickHolds();
    void waitsForTheNextMinute_data();
    void waitsForTheNextMinute();
    void clockSetOrSleepWhileWaiting_data();
    void clockSetOrSleepWhileWaiting();
};

void TestAlarmTimer::ringsInSlotOrderAndClearsOneTime()
{
    Fixture f;
    const DateTime ten = at(2026, 12, 22, 10, 0);
    f.addNote(ten, QStringLiteral("00000000"));              // one-time, due
    f.addNote(at(2026, 12, 22, 11, 0), QStringLiteral("00000000"));  // not due
    f.addNote(ten, QStringLiteral("10001000"));              // repeating, due
    f.clock.set(at(2026, 12, 22, 10, 0, 12));

    QVERIFY(f.scanner.tick());
    QCOMPARE(f.ringer.rung, (QList<int>{1, 3}));
    // The ringer sees the alarm before a one-time alarm is removed.
    QCOMPARE(f.ringer.seenAlarm, (QList<DateTime>{ten, ten}));
    QCOMPARE(f.refreshed, (QList<int>{1, 3}));
    QVERIFY(f.table.slot(1).alarm.isNoAlarm());
    QCOMPARE(f.table.slot(2).alarm, at(2026, 12, 22, 11, 0));
    // A repeating alarm keeps its original date and pattern; the one-time alarm in slot 1 was
    // removed by the same tick.
    QCOMPARE(f.table.slot(3).alarm, ten);
    QCOMPARE(f.table.slot(3).repeat, QStringLiteral("10001000"));
    QCOMPARE(f.clockTexts, QStringList{ClockText(f.clock.now())});
}

// A second tick within one minute returns false and neither rings nor shows the time. The alarm
// has its box on without weekdays, so it is still stored and a repeated scan would ring it twice.
void TestAlarmTimer::sameMinuteDoesNothing()
{
    Fixture f;
    f.addNote(at(2026, 12, 22, 10, 0), QStringLiteral("10000000"));
    f.clock.set(at(2026, 12, 22, 10, 0, 1));
    QVERIFY(f.scanner.tick());
    f.clock.set(at(2026, 12, 22, 10, 0, 59));
    QVERIFY(!f.scanner.tick());
    QCOMPARE(f.ringer.rung, QList<int>{1});
    QCOMPARE(f.clockTexts.size(), 1);
    f.clock.set(at(2026, 12, 22, 10, 1, 0));
    QVERIFY(f.scanner.tick());
    // The new minute is scanned and shown on the clock, but the alarm's minute has passed.
    QCOMPARE(f.ringer.rung, QList<int>{1});
    QCOMPARE(f.clockTexts.size(), 2);
}

void TestAlarmTimer::emptyTableStillShowsClock()
{
    Fixture f;
    // The zero date-time itself: the first tick must still work.
    f.clock.set(DateTime());
    // Before the first tick the last scanned minute equals the default DateTime, which the clock
    // is set to here as well.
    QCOMPARE(f.scanner.lastScanMinute(), DateTime());
    f.clock.set(at(1899, 12, 30, 0, 1));
    QVERIFY(f.scanner.tick());
    QCOMPARE(f.clockTexts, QStringList{ClockText(at(1899, 12, 30, 0, 1))});
    QCOMPARE(f.scanner.lastScanMinute(), at(1899, 12, 30, 0, 1));
    QVERIFY(f.ringer.rung.isEmpty());
}

void TestAlarmTimer::clockSetBackRerings()
{
    Fixture f;
    const DateTime ten = at(2026, 12, 22, 10, 0);
    f.addNote(ten, QStringLiteral("00000000"));
    f.addNote(ten, QStringLiteral("10000000"));   // kept, no weekdays
    f.clock.set(ten);
    QVERIFY(f.scanner.tick());
    f.clock.set(at(2026, 12, 22, 10, 1));
    QVERIFY(f.scanner.tick());
    // Going back counts as a new minute too, because the scanner has to notice any change and not
    // just a later time.
    f.clock.set(at(2026, 12, 22, 9, 59));
    QVERIFY(f.scanner.tick());
    f.clock.set(ten);
    QVERIFY(f.scanner.tick());
    // The first pass through 10:00 rings both slots. On the second, slot 1 has lost its one-time
    // alarm, so slot 2 rings alone.
    QCOMPARE(f.ringer.rung, (QList<int>{1, 2, 2}));
    QVERIFY(f.table.slot(1).alarm.isNoAlarm());
    QCOMPARE(f.table.slot(2).alarm, ten);
}

Q_DECLARE_METATYPE(std::optional<orvane::DateTime>)

// The first scan of a run tells, once, what fell due since the last scan of the run
// before; nothing rings late and a one-time alarm stays for the user to see.
void TestAlarmTimer::missedAtStart_data()
{
    QTest::addColumn<std::optional<DateTime>>("before");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<bool>("told");
    const std::optional<DateTime> unknown;
    const std::optional<DateTime> lastNight = at(2026, 12, 21, 22, 0);
    const std::optional<DateTime> afterIt = at(2026, 12, 22, 9, 30);
    // 2026-12-22 is a Tuesday: position 4.
    QTest::newRow("one-time, the last run before it") << lastNight << "00000000" << true;
    QTest::newRow("weekly, the last run before it") << lastNight << "10010000" << true;
    QTest::newRow("one-time, the last run after it") << afterIt << "00000000" << false;
    QTest::newRow("weekly, the last run after it") << afterIt << "10010000" << false;
    // Had it rung, a one-time alarm would be gone; a kept one may have rung.
    QTest::newRow("one-time, no record") << unknown << "00000000" << true;
    QTest::newRow("weekly, no record") << unknown << "10010000" << false;
}

void TestAlarmTimer::missedAtStart()
{
    QFETCH(std::optional<DateTime>, before);
    QFETCH(QString, repeat);
    QFETCH(bool, told);
    Fixture f;
    const DateTime nine = at(2026, 12, 22, 9, 0);
    f.addNote(at(2026, 12, 22, 11, 0), QStringLiteral("00000000"));   // still to come
    f.addNote(nine, repeat);
    f.scanner.setScannedBefore(before);
    f.clock.set(at(2026, 12, 22, 10, 15, 20));

    QVERIFY(f.scanner.tick());
    QVERIFY(f.ringer.rung.isEmpty());
    const QList<QList<MissedAlarm>> expected = told ? QList<QList<MissedAlarm>>{{{2, nine}}}
                                                    : QList<QList<MissedAlarm>>{};
    QCOMPARE(f.ringer.told, expected);
    QCOMPARE(f.table.slot(2).alarm, nine);
    QCOMPARE(f.table.slot(2).repeat, repeat);
    // Told once: the next minutes have nothing new.
    f.clock.set(at(2026, 12, 22, 10, 16, 1));
    QVERIFY(f.scanner.tick());
    QCOMPARE(f.ringer.told, expected);
}

// Minutes no tick saw while the program ran (the machine asleep, the clock put
// forward) are told as missed at the first tick after them.
void TestAlarmTimer::missedWhileRunning_data()
{
    QTest::addColumn<DateTime>("wake");
    QTest::addColumn<QList<MissedAlarm>>("told");
    QTest::addColumn<QList<int>>("rung");
    // 2026-12-21 is a Monday. Note 1: one-time Tuesday 09:00; note 2: weekly Monday
    // and Wednesday 08:00; note 3: one-time Wednesday 08:00.
    QTest::newRow("asleep over night") << at(2026, 12, 22, 9, 30, 4)
                                       << QList<MissedAlarm>{{1, at(2026, 12, 22, 9, 0)}} << QList<int>{};
    QTest::newRow("asleep two days") << at(2026, 12, 23, 8, 30)
                                     << QList<MissedAlarm>{{1, at(2026, 12, 22, 9, 0)}, {2, at(2026, 12, 23, 8, 0)},
                                                           {3, at(2026, 12, 23, 8, 0)}}
                                     << QList<int>{};
    QTest::newRow("woken in the minute of one") << at(2026, 12, 23, 8, 0, 30)
                                                << QList<MissedAlarm>{{1, at(2026, 12, 22, 9, 0)}}
                                                << QList<int>{2, 3};
    QTest::newRow("a short nap") << at(2026, 12, 21, 20, 30) << QList<MissedAlarm>{} << QList<int>{};
    QTest::newRow("clock set back a day") << at(2026, 12, 20, 20, 0) << QList<MissedAlarm>{} << QList<int>{};
}

void TestAlarmTimer::missedWhileRunning()
{
    QFETCH(DateTime, wake);
    QFETCH(QList<MissedAlarm>, told);
    QFETCH(QList<int>, rung);
    Fixture f;
    f.addNote(at(2026, 12, 22, 9, 0), QStringLiteral("00000000"));
    f.addNote(at(2026, 12, 14, 8, 0), QStringLiteral("10101000"));
    f.addNote(at(2026, 12, 23, 8, 0), QStringLiteral("00000000"));
    f.scanner.setScannedBefore(at(2026, 12, 21, 19, 0));
    f.clock.set(at(2026, 12, 21, 20, 0, 10));
    QVERIFY(f.scanner.tick());
    QVERIFY(f.ringer.told.isEmpty());

    f.clock.set(wake);
    QVERIFY(f.scanner.tick());
    QCOMPARE(f.ringer.told.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(f.ringer.told.first(), told);
    QCOMPARE(f.ringer.rung, rung);
    // A missed one-time alarm is kept; one that rang is removed.
    QCOMPARE(f.table.slot(1).alarm, at(2026, 12, 22, 9, 0));
    QCOMPARE(f.table.slot(3).alarm.isNoAlarm(), rung.contains(3));
}

// What a later run needs to know: when the last scan was that rang or told. Quiet
// minutes leave no record behind, so the disk is not written every minute.
void TestAlarmTimer::remembersWhatANextRunNeeds()
{
    Fixture f;
    f.addNote(at(2026, 12, 22, 9, 0), QStringLiteral("00000000"));
    f.addNote(at(2026, 12, 22, 13, 0), QStringLiteral("00000000"));
    f.scanner.setScannedBefore(at(2026, 12, 21, 19, 0));
    const DateTime start = at(2026, 12, 22, 12, 58, 3);
    f.clock.set(start);
    QVERIFY(f.scanner.tick());                 // first scan, tells of 09:00
    f.clock.set(at(2026, 12, 22, 12, 59, 1));
    QVERIFY(f.scanner.tick());                 // nothing
    f.clock.set(at(2026, 12, 22, 13, 0, 1));
    QVERIFY(f.scanner.tick());                 // rings 13:00
    f.clock.set(at(2026, 12, 22, 13, 1, 0));
    QVERIFY(f.scanner.tick());                 // nothing
    QCOMPARE(f.remembered, (QList<DateTime>{start, at(2026, 12, 22, 13, 0, 1)}));
    QVERIFY(f.scanner.hasScanned());
    QCOMPARE(f.scanner.lastScanMinute(), at(2026, 12, 22, 13, 1, 0));
}

// The timer wakes by the clock it is given: a clock a moment before a minute's end
// makes every wait short, so the ticks come while the dialog is open.
void TestAlarmTimer::timerTicksDuringModalDialog()
{
    ManualClock clock(at(2026, 12, 22, 10, 0, 59));
    clock.advance(950);
    int ticks = 0;
    AlarmTimer timer(clock, [&ticks] { ++ticks; });
    QVERIFY(!timer.isActive());
    timer.start();
    QVERIFY(timer.isActive());
    int ticksInDialog = -1;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 5000);
        ticksInDialog = ticks;
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(ticksInDialog >= 2);
}

void TestAlarmTimer::stopInsideTickHolds()
{
    ManualClock clock(at(2026, 12, 22, 10, 0, 59));
    clock.advance(950);
    int ticks = 0;
    AlarmTimer *self = nullptr;
    AlarmTimer timer(clock, [&] {
        ++ticks;
        QVERIFY(!self->isActive());   // no tick can enter while one runs
        self->stop();
    });
    self = &timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 3000);
    QVERIFY(!timer.isActive());
    // Several of the waits the clock would have asked for.
    QTest::qWait(600);
    QCOMPARE(ticks, 1);
}

// Set from the clock, to just past the start of its next minute, not a fixed second.
// The first tick comes a second after the start (sooner when a minute begins before);
// after it the timer waits from the clock, to just past the start of its next minute.
void TestAlarmTimer::waitsForTheNextMinute_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("wait");
    auto msAfter = [](DateTime d, qint64 ms) { return DateTime::fromMSecs(d.msecs() + ms); };
    const qint64 m = MinuteWakeMargin;
    QTest::newRow("at a minute's start") << at(2026, 12, 22, 10, 0) << qint64(1000) << 60000 + m;
    QTest::newRow("ten seconds in") << at(2026, 12, 22, 10, 0, 10) << qint64(1000) << 50000 + m;
    QTest::newRow("a millisecond before the next") << msAfter(at(2026, 12, 22, 10, 0, 59), 999) << 1 + m
                                                   << 1 + m;
    QTest::newRow("before midnight") << msAfter(at(2026, 12, 31, 23, 59, 30), 250) << qint64(1000)
                                     << 29750 + m;
    // Moments before 1899-12-30 count negative from it.
    QTest::newRow("before the zero date-time") << at(1899, 12, 29, 23, 59, 45) << qint64(1000) << 15000 + m;
    QTest::newRow("the zero date-time") << DateTime() << qint64(1000) << 60000 + m;
}

void TestAlarmTimer::waitsForTheNextMinute()
{
    QFETCH(DateTime, now);
    QFETCH(qint64, first);
    QFETCH(qint64, wait);
    QCOMPARE(MsecsToNextMinute(now), wait);
    const DateTime woken = DateTime::fromMSecs(now.msecs() + wait);
    QVERIFY(woken.minuteStamp() != now.minuteStamp());
    QCOMPARE(woken.time().second(), 0);

    ManualClock clock(now);
    int ticks = 0;
    AlarmTimer timer(clock, [&ticks] { ++ticks; });
    timer.start();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), first);
    emit timer.findChild<WallClockTimer *>()->timeout();
    QCOMPARE(ticks, 1);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), wait);
}

// The wall-clock timer also wakes when the clock is set and when the machine wakes
// from sleep; the tick then runs and the next wait is taken from the clock anew.
void TestAlarmTimer::clockSetOrSleepWhileWaiting_data()
{
    QTest::addColumn<DateTime>("after");
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<int>("clockTexts");
    const qint64 m = MinuteWakeMargin;
    QTest::newRow("clock put forward") << at(2026, 12, 22, 10, 30, 40) << 20000 + m << 2;
    QTest::newRow("clock put back") << at(2026, 12, 22, 9, 59, 1) << 59000 + m << 2;
    QTest::newRow("asleep over night") << at(2026, 12, 23, 7, 45, 57) << 3000 + m << 2;
    // Nothing to show anew, but the wait is the clock's new one.
    QTest::newRow("set within the minute") << at(2026, 12, 22, 10, 0, 30) << 30000 + m << 1;
}

void TestAlarmTimer::clockSetOrSleepWhileWaiting()
{
    QFETCH(DateTime, after);
    QFETCH(qint64, wait);
    QFETCH(int, clockTexts);
    Fixture f;
    f.addNote(at(2026, 12, 23, 7, 45), QStringLiteral("00000000"));
    f.clock.set(at(2026, 12, 22, 10, 0, 10));
    AlarmTimer timer(f.clock, [&f] { f.scanner.tick(); });
    auto *wallClock = timer.findChild<WallClockTimer *>();
    QVERIFY(wallClock);
    timer.start();
    emit wallClock->timeout();
    QCOMPARE(timer.interval(), 50000 + MinuteWakeMargin);
    QCOMPARE(f.clockTexts.size(), 1);

    f.clock.set(after);
    emit wallClock->timeout();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), wait);
    QStringList shown{ClockText(at(2026, 12, 22, 10, 0, 10))};
    if (clockTexts == 2)
        shown << ClockText(after);
    QCOMPARE(f.clockTexts, shown);
    // Woken in the alarm's own minute, it rings then, not a minute late.
    QCOMPARE(f.ringer.rung, after == at(2026, 12, 23, 7, 45, 57) ? QList<int>{1} : QList<int>{});
}

QTEST_MAIN(TestAlarmTimer)
#include "test_alarmtimer.moc"
