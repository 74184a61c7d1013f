/*
 * Drives a started program through its tray menu entries and icon clicks, then checks what became
 * of the note windows, the note table, the main window and the files on disk. Each test builds its
 * own Program, writes the note files it needs and only then calls start(). Menu entries are found
 * by object name and reached through choose(), which first signals the menu's opening. Note
 * numbers run from 1 in the file names, the table slots and note().
 */
#include "app/TrayIcon.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
#include "tests/support/ProgramRun.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    // The default ringing of 0 matches no note, because n starts at 1. A QVERIFY that fails in
    // here returns from this helper only; the failure is recorded, but the calling test runs on.
    void writeNotes(const QStringList &texts, int ringing = 0)
    {
        for (int n = 1; n <= texts.size(); ++n) {
            NoteRecord r;
            r.text = texts.at(n - 1);
            // Note 1 starts at x = 40 and note 2 at x = 80, so no two windows share a position.
            r.bounds = QRect(40 * n, 50, 300, 200);
            r.state = 0;
            r.updated = *DateTime::encode(1997, 3, 7, 14, 5);
            // Due at the program's own clock, so the first run of the main timer finds the alarm
            // ringing.
            if (n == ringing)
                r.alarm = clock.now();
            QFile f(path() + NoteFileName(n));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(FormatNoteFile(r)) >= 0);
        }
    }
    TrayIcon &tray() const { return *main->trayIcon(); }
    // The menu never really opens in a test, so its opening signal is emitted by hand before the
    // entry is looked at. A disabled entry fails the test instead of being triggered, since a user
    // could not pick it.
    void choose(const char *name) const
    {
        QMenu *menu = tray().menu();
        emit menu->aboutToShow();
        QAction *a = menu->findChild<QAction *>(name);
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
    }
    // Not the opposite of noneShown(): with one of two notes hidden both return false, and with an
    // empty table both return true. A minimized window still counts as visible in Qt.
    bool allShown() const
    {
        for (int s = 1; s <= state->table.count; ++s)
            if (!note(s)->isVisible())
                return false;
        return true;
    }
    bool noneShown() const
    {
        for (int s = 1; s <= state->table.count; ++s)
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
        // Without this starting point, noneShown() below could pass for notes that never appeared.
        QVERIFY(p.allShown());
        p.choose("trayHideAll");
        QVERIFY(p.noneShown());
        p.choose("trayShowAll");
        QVERIFY(p.allShown());
        p.choose("trayNewNote");
        QCOMPARE(p.state->table.count, 3);
        QVERIFY(p.note(3)->isVisible());
        // Hidden first, so that being visible afterwards proves the entry brought it back.
        p.main->hide();
        p.choose("trayMainWindow");
        QVERIFY(p.main->isVisible());
        // This edit exists only in the window, so finding it in the file shows that Exit saved
        // before shutting down.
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

        // Declared after p and so destroyed before it, which takes the dialog off its parent
        // before the main window deletes its children.
        QDialog dialog(p.main.get());
        // Starts as true, so a callback that never ran would fail the check below.
        bool enabled = true;
        // exec() blocks, so the checks run from a timer inside the dialog's own event loop, and
        // reject() is what lets exec() return.
        QTimer::singleShot(0, &dialog, [&] {
            emit menu->aboutToShow();
            enabled = menu->findChild<QAction *>("trayNewNote")->isEnabled();
            // Triggered directly because choose() would stop at the disabled entry. Neither this
            // nor the click may add a note.
            menu->findChild<QAction *>("trayNewNote")->trigger();
            p.tray().iconClicked();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(!enabled);
        QCOMPARE(p.state->table.count, 0);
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
        // Nobody looked at the note, yet the mark must go with it.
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
        // Sent synchronously with sendEvent(), which takes no ownership, so stack events can be
        // used and sent twice.
        QEvent activate(QEvent::WindowActivate);
        QEvent deactivate(QEvent::WindowDeactivate);
        if (how == "click") {
            QTest::mouseClick(ringing->txtNote->viewport(), Qt::LeftButton);
        } else if (how == "key") {
            QTest::keyClick(ringing->txtNote, Qt::Key_End);
        } else if (how == "refocus") {
            // The first activation stands for the ring's own; only the one after leaving the note
            // counts as the user's.
            QApplication::sendEvent(ringing, &activate);
            QApplication::sendEvent(ringing, &deactivate);
            QApplication::sendEvent(ringing, &activate);
        } else if (how == "activate") {
            QApplication::sendEvent(ringing, &activate);
        } else if (how == "other") {
            QTest::mouseClick(p.note(1)->txtNote->viewport(), Qt::LeftButton);
        } else if (how == "delete") {
            p.main->findChild<NoteList *>("lstOnFile")->select(2);
            // Queued beforehand, because the question is asked while btnDelClick() runs.
            p.prompter.queueAnswer(MessageAnswer::Yes);
            p.main->btnDelClick();
            QCOMPARE(p.state->table.count, 1);
        }
        // Where the mark should stay, QTRY_COMPARE passes at its first look, so pending events
        // must run before it to have their chance of clearing the mark.
        QCoreApplication::processEvents();
        QTRY_COMPARE(p.tray().isMarked(), !seen);
        QCOMPARE(p.tray().toolTip().contains("Alarm: Dentist at four"), !seen);
    }
};

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
