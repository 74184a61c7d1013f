/*
 * Waits on real timers to show that a timeout arrives once, stays away after a stop, and follows
 * the latest start. Signals are counted by a spy while the event loop runs, so these tests take
 * real time.
 */
#include "platform/WallClockTimer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvane;

// The kernel's own wall-clock timer, really waited on.
class TestWallClockTimer : public QObject
{
    Q_OBJECT
private slots:
    void firesOnceAtItsMoment_data();
    void firesOnceAtItsMoment();
    void stoppedStaysQuiet();
    void restartReplacesTheWait();
};

void TestWallClockTimer::firesOnceAtItsMoment_data()
{
    QTest::addColumn<qint64>("wait");
    QTest::newRow("soon") << qint64(40);
    QTest::newRow("now") << qint64(0);
    // A moment already gone by is still reported once, not dropped.
    QTest::newRow("already past") << qint64(-500);
}

void TestWallClockTimer::firesOnceAtItsMoment()
{
    QFETCH(qint64, wait);
    WallClockTimer timer;
    QVERIFY(timer.followsWallClock());
    QSignalSpy fired(&timer, &WallClockTimer::timeout);
    timer.start(wait);
    // Still active right after start, even for 0 or -500: the signal comes from the event loop,
    // not from within start.
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), wait);
    QTRY_COMPARE(fired.size(), 1);
    QVERIFY(!timer.isActive());
    // One shot: nothing more comes.
    QTest::qWait(200);
    QCOMPARE(fired.size(), 1);
}

void TestWallClockTimer::stoppedStaysQuiet()
{
    WallClockTimer timer;
    QSignalSpy fired(&timer, &WallClockTimer::timeout);
    timer.start(50);
    timer.stop();
    QVERIFY(!timer.isActive());
    // Well beyond the 50 asked for, so a wait that survived the stop would show.
    QTest::qWait(300);
    QCOMPARE(fired.size(), 0);
}

void TestWallClockTimer::restartReplacesTheWait()
{
    WallClockTimer timer;
    QSignalSpy fired(&timer, &WallClockTimer::timeout);
    timer.start(0);
    // Set again before the first moment was taken: only the second counts.
    timer.start(300000);
    QTest::qWait(200);
    QCOMPARE(fired.size(), 0);
    QVERIFY(timer.isActive());
    // A shorter wait must replace the long one too, which would not end within the time
    // QTRY_COMPARE allows.
    timer.start(20);
    QTRY_COMPARE(fired.size(), 1);
}

QTEST_MAIN(TestWallClockTimer)
#include "test_wallclocktimer.moc"
