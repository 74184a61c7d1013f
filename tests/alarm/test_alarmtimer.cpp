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
    explicit RecordingRinger(NoteTable &t) : table(t) {}
    void ring(int slot) override
    {
        rung << slot;
        seenAlarm << table.slot(slot).alarm;
    }
    void missed(const QList<MissedAlarm> &alarms) override { told << alarms; }
    NoteTable &table;
    QList<int> rung;
    QList<DateTime> seenAlarm;
    QList<QList<MissedAlarm>> told;
};

struct Fixture
{
    NoteTable table;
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
    void missedAtStart_data();
    void missedAtStart();
    void missedWhileRunning_data();
    void missedWhileRunning();
    void remembersWhatANextRunNeeds();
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
    QCOMPARE(f.table.slot(3).alarm, ten);
    QCOMPARE(f.table.slot(3).repeat, QStringLiteral("10001000"));
    QCOMPARE(f.clockTexts, QStringList{ClockText(f.clock.now())});
}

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
    QCOMPARE(f.ringer.rung, QList<int>{1});
    QCOMPARE(f.clockTexts.size(), 2);
}

void TestAlarmTimer::emptyTableStillShowsClock()
{
    Fixture f;
    // The zero date-time itself: the first tick must still work.
    f.clock.set(DateTime());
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
    f.clock.set(at(2026, 12, 22, 9, 59));
    QVERIFY(f.scanner.tick());
    f.clock.set(ten);
    QVERIFY(f.scanner.tick());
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

void TestAlarmTimer::timerTicksDuringModalDialog()
{
    int ticks = 0;
    AlarmTimer timer([&ticks] { ++ticks; });
    QCOMPARE(timer.interval(), 1000);
    QVERIFY(!timer.isActive());
    timer.start();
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
    int ticks = 0;
    AlarmTimer *self = nullptr;
    AlarmTimer timer([&] {
        ++ticks;
        QVERIFY(!self->isActive());   // no tick can enter while one runs
        self->stop();
    });
    self = &timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 3000);
    QVERIFY(!timer.isActive());
    QTest::qWait(1300);
    QCOMPARE(ticks, 1);
}

QTEST_MAIN(TestAlarmTimer)
#include "test_alarmtimer.moc"
