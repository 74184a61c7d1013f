/*
 * Drives WindowAlarmRinger with real widgets, while lambdas stand in for its other effects: they
 * look up a note's window by slot, supply its title, record notifications and count beeps. The
 * lambdas write into locals captured by reference, and the checks read those locals after the
 * call. ring() is expected to bring windows up, whereas missed() may only report, leaving windows
 * and sound alone.
 */
#include "alarm/AlarmRinging.h"

#include <QWidget>
#include <QtTest>

using namespace orvane;

class TestAlarmRinging : public QObject
{
    Q_OBJECT
private slots:
    void ringShowsNoteBeepsAndNotifies_data();
    void ringShowsNoteBeepsAndNotifies();
    void minimizedMainWindowRestored();
    void missedToldWithoutTakingTheKeyboard_data();
    void missedToldWithoutTakingTheKeyboard();
};

void TestAlarmRinging::ringShowsNoteBeepsAndNotifies_data()
{
    QTest::addColumn<int>("startState");   // 0 hidden, 1 minimized, 2 maximized, 3 normal
    QTest::newRow("hidden") << 0;
    QTest::newRow("minimized") << 1;
    QTest::newRow("maximized") << 2;
    QTest::newRow("normal") << 3;
}

void TestAlarmRinging::ringShowsNoteBeepsAndNotifies()
{
    QFETCH(int, startState);
    NoteBook table;
    for (int i = 0; i < 2; ++i)
        table.add({});
    // Slots count from 1, so this is the second note added. The expected notification body is
    // built from this same alarm.
    table.slot(2).alarm = *DateTime::encode(1997, 3, 7, 14, 5);
    QWidget mainWindow;
    mainWindow.show();
    // State 0 matches no branch below, so note2 stays hidden. note1 is never shown here, so
    // finding it visible later would mean ring() raised the wrong slot's window.
    QWidget note1, note2;
    if (startState == 1)
        note2.showMinimized();
    else if (startState == 2)
        note2.showMaximized();
    else if (startState == 3)
        note2.show();
    int beeps = 0;
    QStringList notified;
    WindowAlarmRinger ringer(
        table, &mainWindow, [&](int s) { return s == 1 ? &note1 : &note2; },
        [](int s) { return QStringLiteral("Note %1").arg(s); },
        [&](const QString &summary, const QString &body) { notified << summary << body; },
        [&] { ++beeps; });
    ringer.ring(2);
    QVERIFY(note2.isVisible());
    // Both flags must be clear: a maximized note has to return to normal size too, not just a
    // minimized one.
    QVERIFY(!(note2.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
    QVERIFY(!note1.isVisible());
    QCOMPARE(beeps, 1);
    QCOMPARE(notified, (QStringList{QStringLiteral("Note 2"),
                                    QStringLiteral("Alarm: ") + DisplayPattern(table.slot(2).alarm)}));
}

void TestAlarmRinging::minimizedMainWindowRestored()
{
    NoteBook table;
    for (int i = 0; i < 1; ++i)
        table.add({});
    QWidget mainWindow;
    mainWindow.showMinimized();
    QWidget note;
    // The title and notification functions are left empty, so ring() has to get through without
    // either.
    WindowAlarmRinger ringer(table, &mainWindow, [&](int) { return &note; }, {}, {}, [] {});
    ringer.ring(1);
    QVERIFY(!(mainWindow.windowState() & Qt::WindowMinimized));
    QVERIFY(note.isVisible());
}

void TestAlarmRinging::missedToldWithoutTakingTheKeyboard_data()
{
    QTest::addColumn<QList<int>>("notes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    // The times as every label of the program shows them.
    const QString nine = DisplayPattern(*DateTime::encode(1997, 3, 7, 9, 0));
    const QString monday = DisplayPattern(*DateTime::encode(1997, 3, 10, 8, 0));
    QTest::newRow("one") << QList<int>{2} << "Missed alarm" << "Dentist (" + monday + ")";
    // The lines are joined by a newline with none at the end, and the ampersand is expected as
    // plain text, not escaped.
    QTest::newRow("two") << QList<int>{1, 2} << "2 missed alarms"
                         << "Call Bob & Ann (" + nine + ")\nDentist (" + monday + ")";
}

void TestAlarmRinging::missedToldWithoutTakingTheKeyboard()
{
    QFETCH(QList<int>, notes);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    NoteBook table;
    for (int i = 0; i < 2; ++i)
        table.add({});
    const QList<MissedAlarm> all{{1, *DateTime::encode(1997, 3, 7, 9, 0)}, {2, *DateTime::encode(1997, 3, 10, 8, 0)}};
    QList<MissedAlarm> missed;
    // Filtering the full list keeps its order, so the expected body has slot 1 before slot 2.
    for (const MissedAlarm &a : all)
        if (notes.contains(a.slot))
            missed << a;
    QWidget mainWindow;
    // Minimized beforehand, so that a restore by missed() would show up in the last check.
    mainWindow.showMinimized();
    QWidget typing;
    typing.show();
    typing.activateWindow();
    QWidget note1, note2;
    int beeps = 0;
    QStringList notified;
    QList<MissedAlarm> told;
    WindowAlarmRinger ringer(
        table, &mainWindow, [&](int s) { return s == 1 ? &note1 : &note2; },
        [](int s) { return s == 1 ? QStringLiteral("Call Bob & Ann") : QStringLiteral("Dentist"); },
        [&](const QString &sum, const QString &text) { notified << sum << text; }, [&] { ++beeps; });
    // Appending rather than assigning makes a second report visible as a longer list.
    ringer.setMissedTold([&](const QList<MissedAlarm> &alarms) { told << alarms; });
    ringer.missed(missed);
    QCOMPARE(notified, (QStringList{summary, body}));
    QCOMPARE(told, missed);
    // Nothing comes forward and nothing sounds: the user may be typing elsewhere.
    QCOMPARE(beeps, 0);
    QVERIFY(!note1.isVisible() && !note2.isVisible());
    QVERIFY(mainWindow.windowState() & Qt::WindowMinimized);
}

QTEST_MAIN(TestAlarmRinging)
#include "test_alarmringing.moc"
