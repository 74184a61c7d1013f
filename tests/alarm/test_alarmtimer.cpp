/*
 * Checks the two halves of alarm checking. AlarmScanner compares the minute of its clock with the
 * last one it scanned and, on a change, shows the clock text, rings the due slots and refreshes
 * them; the tests set a ManualClock and call tick by hand. AlarmTimer supplies the regular ticks
 * and is tested in real time with an event loop, so those tests take seconds.
 */
#include "alarm/AlarmRules.h"
#include "alarm/AlarmTimer.h"

#include <QDialog>
#include <QtTest>

using namespace orvane;

namespace {
DateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return *DateTime::encode(y, mo, d, h, mi, s);
}

// Records each ring with the alarm fields as the ringer saw them.
struct RecordingRinger : AlarmRinger
{
    explicit RecordingRinger(NoteTable &t) : table(t) {}
    // Copies the alarm at the moment of ringing, since the scanner may clear it from the table
    // afterwards.
    void ring(int slot) override
    {
        rung << slot;
        seenAlarm << table.slot(slot).alarm;
    }
    NoteTable &table;
    QList<int> rung;
    QList<DateTime> seenAlarm;
};

struct Fixture
{
    NoteTable table;
    ManualClock clock;
    RecordingRinger ringer{table};
    QStringList clockTexts;
    QList<int> refreshed;
    // Comes after the table, clock, ringer and lists in declaration order, because members are
    // built in that order and the scanner and its callbacks refer to them.
    AlarmScanner scanner{table, clock, ringer,
                         [this](const QString &t) { clockTexts << t; },
                         [this](int s) { refreshed << s; }};

    void addNote(DateTime alarm, const QString &repeat)
    {
        // The count goes up first because slots are numbered from 1: the first note added lands in
        // slot 1.
        ++table.count;
        NoteSlot &s = table.slot(table.count);
        s.state = qint16(table.count);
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
    void timerTicksDuringModalDialog();
    void stopInsideTickHolds();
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

void TestAlarmTimer::timerTicksDuringModalDialog()
{
    int ticks = 0;
    AlarmTimer timer([&ticks] { ++ticks; });
    QCOMPARE(timer.interval(), 1000);
    // Construction does not start the timer; the owner has to call start.
    QVERIFY(!timer.isActive());
    timer.start();
    int ticksInDialog = -1;
    QDialog dialog;
    // Runs inside the event loop of exec and waits there for two ticks, which shows that a modal
    // dialog does not hold up the alarms.
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 5000);
        ticksInDialog = ticks;
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(ticksInDialog >= 2);
}

// The timer is inactive while its callback runs and goes on afterwards. A stop made inside the
// callback must win over that restart.
void TestAlarmTimer::stopInsideTickHolds()
{
    int ticks = 0;
    AlarmTimer *self = nullptr;
    AlarmTimer timer([&] {
        ++ticks;
        QVERIFY(!self->isActive());   // no tick can enter while one runs
        self->stop();
    });
    // Set before start, so the callback never meets the null pointer.
    self = &timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 3000);
    QVERIFY(!timer.isActive());
    // Longer than the one second interval, so a timer that had been restarted would tick again
    // within it.
    QTest::qWait(1300);
    QCOMPARE(ticks, 1);
}

QTEST_MAIN(TestAlarmTimer)
#include "test_alarmtimer.moc"
