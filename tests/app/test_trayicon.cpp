#include "app/TrayIcon.h"
#include "alarm/AlarmScanRecord.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "tests/support/ProgramRun.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    void writeNotes(const QStringList &texts, int ringing = 0, DateTime alarm = {},
                    const QString &repeat = EmptyRepeatPattern)
    {
        for (int n = 1; n <= texts.size(); ++n) {
            NoteRecord r;
            r.text = texts.at(n - 1);
            r.bounds = QRect(40 * n, 50, 300, 200);
            r.state = 0;
            r.updated = *DateTime::encode(1997, 3, 7, 14, 5);
            if (n == ringing) {
                r.alarm = alarm == DateTime() ? clock.now() : alarm;
                r.repeat = repeat;
            }
            QVERIFY(testing::WriteFile(path() + NoteFileName(n), FormatNoteFile(r)));
        }
    }
    TrayIcon &tray() const { return *main->trayIcon(); }
    void choose(const char *name) const
    {
        QMenu *menu = tray().menu();
        emit menu->aboutToShow();
        QAction *a = menu->findChild<QAction *>(name);
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
    }
    bool allShown() const
    {
        for (int s = 1; s <= state->notes.count(); ++s)
            if (!note(s)->isVisible())
                return false;
        return true;
    }
    bool noneShown() const
    {
        for (int s = 1; s <= state->notes.count(); ++s)
            if (note(s)->isVisible())
                return false;
        return true;
    }
};

} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    // Where the desktop has no tray: nothing is shown, nothing else changes.
    void noTrayNoIcon()
    {
        Program p;
        p.writeNotes({"one"});
        QVERIFY(p.start());
        // A condition on the platform running the test; where a tray exists, this line fails.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!p.tray().isShown());
        QVERIFY(p.main->findChildren<QSystemTrayIcon *>().isEmpty());
    }

    void tipCountsTheNotes()
    {
        Program p;
        p.writeNotes({"one", "two"});
        QVERIFY(p.start());
        QCOMPARE(p.tray().toolTip(), QStringLiteral("Orvane Notes Pro\n2 Notes"));
        p.choose("trayNewNote");
        // Nothing is refreshed by hand after the new note, so the tip has to follow the table by
        // itself.
        QCOMPARE(p.tray().toolTip(), QStringLiteral("Orvane Notes Pro\n3 Notes"));
    }

    // Each entry does what the main window's command does.
    void menuRunsTheMainWindowsCommands()
    {
        Program p;
        p.writeNotes({"one", "two"});
        QVERIFY(p.start());
        QVERIFY(p.allShown());
        p.choose("trayHideAll");
        QVERIFY(p.noneShown());
        p.choose("trayShowAll");
        QVERIFY(p.allShown());
        p.choose("trayNewNote");
        QCOMPARE(p.state->notes.count(), 3);
        QVERIFY(p.note(3)->isVisible());
        p.main->hide();
        p.choose("trayMainWindow");
        QVERIFY(p.main->isVisible());
        p.note(1)->txtNote->setPlainText("changed");
        p.choose("trayExit");
        QVERIFY(p.main->hasShutDown());
        QVERIFY(p.file(1).startsWith("changed\r\n"));
    }

    // With no note, Show All and Hide All are off, as in the main window's menu; while a
    // dialog waits for its answer, every command waits too.
    void entriesOffWhenTheCommandIsNot()
    {
        Program p;
        QVERIFY(p.start());
        QMenu *menu = p.tray().menu();
        emit menu->aboutToShow();
        QVERIFY(!menu->findChild<QAction *>("trayShowAll")->isEnabled());
        QVERIFY(!menu->findChild<QAction *>("trayHideAll")->isEnabled());
        QVERIFY(menu->findChild<QAction *>("trayNewNote")->isEnabled());

        QDialog dialog(p.main.get());
        bool enabled = true;
        QTimer::singleShot(0, &dialog, [&] {
            emit menu->aboutToShow();
            enabled = menu->findChild<QAction *>("trayNewNote")->isEnabled();
            menu->findChild<QAction *>("trayNewNote")->trigger();
            p.tray().iconClicked();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(!enabled);
        QCOMPARE(p.state->notes.count(), 0);
    }

    // A click shows every note, or hides them when all are up.
    void clickShowsOrHides()
    {
        Program p;
        p.writeNotes({"one", "two"});
        QVERIFY(p.start());
        p.tray().iconClicked();
        QVERIFY(p.noneShown());
        p.tray().iconClicked();
        QVERIFY(p.allShown());
        // One note up and one hidden is the mixed case: the click must show, not hide.
        p.note(2)->hide();
        p.tray().iconClicked();
        QVERIFY(p.allShown());
        // isVisible() stays true for a minimized note, so allShown() alone would miss it; hence
        // the separate isMinimized() check.
        p.note(1)->showMinimized();
        p.tray().iconClicked();
        QVERIFY(!p.note(1)->isMinimized());
        QVERIFY(p.allShown());
    }

    // A ringing alarm marks the icon and names its note until the user has seen the
    // note: the ring's own bringing it to the front is not that.
    void markedUntilSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("seen");
        QTest::newRow("click in the note") << "click" << true;
        QTest::newRow("key in the note") << "key" << true;
        QTest::newRow("back to the front after leaving it") << "refocus" << true;
        QTest::newRow("the ring's own activation") << "activate" << false;
        QTest::newRow("a click in another note") << "other" << false;
        QTest::newRow("note deleted") << "delete" << true;
    }
    void markedUntilSeen()
    {
        QFETCH(QString, how);
        QFETCH(bool, seen);
        Program p;
        p.writeNotes({"quiet", "Dentist at four"}, 2);
        QVERIFY(p.start());
        QVERIFY(!p.tray().isMarked());
        p.main->tmrMainTimer();
        QVERIFY(p.tray().isMarked());
        QCOMPARE(p.tray().toolTip(), QStringLiteral("Orvane Notes Pro\n2 Notes\nAlarm: Dentist at four"));

        TfrmNote *ringing = p.note(2);
        QEvent activate(QEvent::WindowActivate);
        QEvent deactivate(QEvent::WindowDeactivate);
        if (how == "click") {
            QTest::mouseClick(ringing->txtNote->viewport(), Qt::LeftButton);
        } else if (how == "key") {
            QTest::keyClick(ringing->txtNote, Qt::Key_End);
        } else if (how == "refocus") {
            QApplication::sendEvent(ringing, &activate);
            QApplication::sendEvent(ringing, &deactivate);
            QApplication::sendEvent(ringing, &activate);
        } else if (how == "activate") {
            QApplication::sendEvent(ringing, &activate);
        } else if (how == "other") {
            QTest::mouseClick(p.note(1)->txtNote->viewport(), Qt::LeftButton);
        } else if (how == "delete") {
            p.main->findChild<NoteList *>("lstOnFile")->select(2);
            p.prompter.queueAnswer(MessageAnswer::Yes);
            p.main->btnDelClick();
            QCOMPARE(p.state->notes.count(), 1);
        }
        QCoreApplication::processEvents();
        QTRY_COMPARE(p.tray().isMarked(), !seen);
        QCOMPARE(p.tray().toolTip().contains("Alarm: Dentist at four"), !seen);
    }

    // ---- alarms that fell due unseen: the tray tells, the note still shows its alarm ----

    // The program starts on Monday 6 May 2024 at 10:30.
    void missedMarkedAtStart_data()
    {
        QTest::addColumn<DateTime>("alarm");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<DateTime>("lastScan");   // the zero date-time: no record
        QTest::addColumn<DateTime>("missed");     // the zero date-time: none
        const DateTime none;
        QTest::newRow("one-time this morning, no record") << at(6, 9, 0) << "00000000" << none << at(6, 9, 0);
        QTest::newRow("one-time this morning, last run last week") << at(6, 9, 0) << "00000000" << at(1, 18, 0)
                                                                    << at(6, 9, 0);
        QTest::newRow("one-time this morning, set in the last run") << at(6, 9, 0) << "00000000" << at(6, 9, 15)
                                                                    << none;
        // Wednesdays (position 5) at 8:00 from 24 April on.
        QTest::newRow("weekly, a Wednesday away") << DateTime(*DateTime::encode(2024, 4, 24, 8, 0)) << "10001000"
                                                  << at(1, 7, 0) << at(1, 8, 0);
        QTest::newRow("weekly, no record") << DateTime(*DateTime::encode(2024, 4, 24, 8, 0)) << "10001000" << none
                                           << none;
        QTest::newRow("still to come") << at(6, 11, 0) << "00000000" << none << none;
    }
    void missedMarkedAtStart()
    {
        QFETCH(DateTime, alarm);
        QFETCH(QString, repeat);
        QFETCH(DateTime, lastScan);
        QFETCH(DateTime, missed);
        Program p;
        p.alarmScanFile = p.path() + QStringLiteral("state/alarms.scan");
        if (lastScan != DateTime())
            QVERIFY(AlarmScanRecord(p.alarmScanFile, p.path()).write(lastScan));
        p.writeNotes({"quiet", "Dentist at four"}, 2, alarm, repeat);
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QCOMPARE(p.tray().isMarked(), missed != DateTime());
        const QString tip = QStringLiteral("Orvane Notes Pro\n2 Notes");
        QCOMPARE(p.tray().toolTip(), missed == DateTime()
                     ? tip : tip + QStringLiteral("\nMissed alarm: Dentist at four (%1)").arg(DisplayPattern(missed)));
        // Nothing rang late: the alarm stays as it was, shown on the note.
        QCOMPARE(p.state->notes.slot(2).alarm.minuteStamp(), alarm.minuteStamp());
        QVERIFY(p.note(2)->lblAlarm->text().contains(DisplayPattern(alarm)));
        // The scan is kept for the next run.
        QCOMPARE(AlarmScanRecord(p.alarmScanFile, p.path()).read(), std::optional<DateTime>(p.clock.now()));
    }

    // Seen when the user goes to the note: a click or a key in it, or bringing it to the front.
    void missedMarkedUntilSeen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("seen");
        QTest::newRow("click in the note") << "click" << true;
        QTest::newRow("note brought to the front") << "activate" << true;
        QTest::newRow("a click in another note") << "other" << false;
    }
    void missedMarkedUntilSeen()
    {
        QFETCH(QString, how);
        QFETCH(bool, seen);
        Program p;
        p.writeNotes({"quiet", "Dentist at four"}, 2, at(6, 9, 0));
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QVERIFY(p.tray().isMarked());
        if (how == "click") {
            QTest::mouseClick(p.note(2)->txtNote->viewport(), Qt::LeftButton);
        } else if (how == "activate") {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(p.note(2), &activate);
        } else {
            QTest::mouseClick(p.note(1)->txtNote->viewport(), Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        QTRY_COMPARE(p.tray().isMarked(), !seen);
    }

    // Asleep from Monday evening to Thursday morning: the Wednesday alarm missed is told
    // when the machine wakes, once.
    void missedMarkedOnWaking()
    {
        Program p;
        p.writeNotes({"quiet", "Standup"}, 2, DateTime(*DateTime::encode(2024, 4, 24, 8, 0)), "10001000");
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QVERIFY(!p.tray().isMarked());
        p.clock.set(*DateTime::encode(2024, 5, 9, 7, 45));
        p.main->tmrMainTimer();
        QVERIFY(p.tray().isMarked());
        QVERIFY(p.tray().toolTip().endsWith(
            QStringLiteral("\nMissed alarm: Standup (%1)").arg(DisplayPattern(at(8, 8, 0)))));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(p.note(2), &activate);
        QTRY_VERIFY(!p.tray().isMarked());
        p.clock.set(*DateTime::encode(2024, 5, 9, 7, 46));
        p.main->tmrMainTimer();
        QVERIFY(!p.tray().isMarked());
    }

    // A missed alarm is told at one start only; the alarm itself is kept in its file.
    void missedToldAtOneStartOnly()
    {
        QTemporaryDir state;
        Program p;
        p.alarmScanFile = state.filePath("alarms.scan");
        p.writeNotes({"quiet", "Dentist at four"}, 2, at(6, 9, 0));
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QVERIFY(p.tray().isMarked());
        p.clock.set(at(6, 10, 40));
        p.main->tmrMainTimer();
        p.main->close();
        const QByteArray saved = p.file(2);
        QVERIFY(saved.contains("202405060900" "00000000*}"));
        // The scan that told is what the next run needs; the quiet one after it adds nothing.
        QCOMPARE(AlarmScanRecord(p.alarmScanFile, p.path()).read(), std::optional<DateTime>(at(6, 10, 30)));

        // The next day, from the same directory.
        p.main.reset();
        p.state.reset();
        p.clock.set(at(7, 8, 0));
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QVERIFY(!p.tray().isMarked());
        QCOMPARE(p.state->notes.slot(2).alarm.minuteStamp(), QStringLiteral("202405060900"));
    }

    // The quit brings the record up to the last scan only where the next start would
    // otherwise tell of an alarm it should not: quiet minutes leave the file alone.
    void quitKeepsTheScanRecordWhereNeeded_data()
    {
        QTest::addColumn<DateTime>("setAlarm");     // during the run, after the last scan
        QTest::addColumn<DateTime>("lastScan");
        QTest::addColumn<DateTime>("kept");
        QTest::newRow("quiet minutes") << DateTime() << at(6, 10, 40) << at(6, 10, 30);
        QTest::newRow("an alarm set in the past") << at(6, 10, 35) << at(6, 10, 40) << at(6, 10, 40);
        QTest::newRow("an alarm set for the last scan's minute") << at(6, 10, 40) << at(6, 10, 40)
                                                                 << at(6, 10, 40);
        QTest::newRow("an alarm before the remembered scan") << at(6, 10, 0) << at(6, 10, 40) << at(6, 10, 30);
        QTest::newRow("the clock set back") << DateTime() << at(6, 9, 50) << at(6, 9, 50);
        QTest::newRow("the remembered scan not kept") << DateTime() << at(6, 10, 40) << at(6, 10, 40);
    }
    void quitKeepsTheScanRecordWhereNeeded()
    {
        QFETCH(DateTime, setAlarm);
        QFETCH(DateTime, lastScan);
        QFETCH(DateTime, kept);
        QTemporaryDir state;
        Program p;
        p.alarmScanFile = state.filePath("records/alarms.scan");
        const bool unkept = QByteArray(QTest::currentDataTag()) == "the remembered scan not kept";
        if (unkept)   // its directory cannot be made while a file stands in its place
            QVERIFY(testing::WriteFile(state.filePath("records"), "in the way"));
        p.writeNotes({"quiet", "Dentist at four"});
        QVERIFY(p.start());
        p.main->tmrMainTimer();   // the first scan, 10:30, is remembered
        QCOMPARE(AlarmScanRecord(p.alarmScanFile, p.path()).read(),
                 unkept ? std::optional<DateTime>() : std::optional<DateTime>(at(6, 10, 30)));
        if (unkept)
            QVERIFY(QFile::remove(state.filePath("records")));
        p.clock.set(lastScan);
        p.main->tmrMainTimer();
        if (setAlarm != DateTime())
            p.state->notes.slot(2).alarm = setAlarm;
        p.main->close();
        QCOMPARE(AlarmScanRecord(p.alarmScanFile, p.path()).read(), std::optional<DateTime>(kept));

        // Whatever was kept, the next start tells nothing of this run's alarms.
        p.main.reset();
        p.state.reset();
        p.clock.set(at(6, 11, 0));
        QVERIFY(p.start());
        p.main->tmrMainTimer();
        QVERIFY(!p.tray().isMarked());
    }

private:
    static DateTime at(int d, int h, int mi) { return *DateTime::encode(2024, 5, d, h, mi); }
};

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
