/*
 * Checks that a deleted note is kept as a file in the Deleted folder and can come back, through
 * the list of deleted notes or with Ctrl+Z. Most cases start the program on a few written notes,
 * delete through the main window with a queued answer, and then compare the open notes, the kept
 * files and the messages. The list dialog is driven through the replaceable runDialog function, so
 * it never waits for a user. The last case builds the dialog directly on a folder, without the
 * program.
 */
#include "tests/support/ProgramRun.h"
#include "app/DeletedNotesCommands.h"
#include "app/Primer.h"
#include "notes/DeletedNotes.h"
#include "notes/DeletedNotesDialog.h"
#include "notes/JournalRecorder.h"
#include "notes/Note.h"
#include "notes/NoteList.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace orvane;

namespace {

// The LL makes the product 64 bits wide. One day is 86,400,000 ms, and the 31 days used below are
// 2,678,400,000, more than a 32-bit int holds.
constexpr qint64 Day = 24LL * 60 * 60 * 1000;
const DateTime Alarm = *DateTime::encode(2024, 6, 1, 9, 30, 1, 1);

// The clock is set to a fixed moment because the names of kept files are made from the time of the
// delete.
struct Program : testing::ProgramRun
{
    explicit Program(const QStringList &notes)
    {
        clock.set(*DateTime::encode(2024, 5, 6, 14, 5));
        // Each note gets its own place and date, so a restored one can be told from its
        // neighbours: the second has x = 30 + 10 = 40 and the year 1991.
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i], QRect(30 + 10 * i, 40, 300, 200), *DateTime::encode(1990 + i, 1, 1, 1, 1));
    }
    NoteList *list() const { return main->findChild<NoteList *>("lstOnFile"); }
    QStringList keptFiles() const
    {
        // Hidden files count too, so a leftover temporary file would show. A folder that does not
        // exist gives an empty list.
        return QDir(path() + "Deleted").entryList(QDir::Files | QDir::Hidden);
    }
    QStringList texts() const
    {
        QStringList out;
        for (int s = 1; s <= state->notes.count(); ++s)
            out << note(s)->noteText();
        return out;
    }
    // The answer is queued before the click because the click asks its question at once. Each call
    // therefore adds one entry to prompter.messages, which the tests count.
    void deleteSlot(int s)
    {
        list()->select(s);
        prompter.queueAnswer(MessageAnswer::Yes);
        main->btnDelClick();
    }
    // The next list of deleted notes is answered with Restore on its first line.
    void restoreFirstInList()
    {
        // Stays in place until it is replaced, so each later opening of the list also restores its
        // first line.
        main->deletedNotes().runDialog = [](DeletedNotesDialog &dlg) { dlg.btnRestore->click(); };
    }
};

} // namespace

// Each case has a directory of its own. Deleting must first put the note in the Deleted folder,
// and the cases cover what follows when that works, when it fails and when the program ends just
// after it.
class TestDeletedNotesUi : public QObject
{
    Q_OBJECT
private slots:
    void deletedNoteRestoredIntoNumbering();
    void restoreAtHundredRefuses();
    void unkeptNoteIsNotDeleted_data();
    void unkeptNoteIsNotDeleted();
    void undoRightAfterDelete_data();
    void undoRightAfterDelete();
    void expiredRemovedAtStart();
    void crashRightAfterDeleteLosesNothing();
    void dialogListsAndCloses();
};

void TestDeletedNotesUi::deletedNoteRestoredIntoNumbering()
{
    Program p({"one", "two\nsecond line", "three"});
    QVERIFY(p.start());
    // Set in memory only; the delete has to keep the note as it is now and not as its file was at
    // the start.
    p.state->notes.slot(2).alarm = Alarm;
    p.state->notes.slot(2).repeat = QStringLiteral("10100000");
    // Remembered because a restore must bring back the old date and not stamp the note as new.
    const DateTime updated = p.state->notes.slot(2).updated;
    const QRect bounds = p.note(2)->restoredBounds();

    p.deleteSlot(2);
    QCOMPARE(p.texts(), QStringList({"one", "three"}));
    // The notes close up after a delete: "three" moves to slot 2, so the highest number is free.
    QVERIFY(!QFile::exists(p.path() + "3.JTN"));
    const QStringList kept = p.keptFiles();
    QCOMPARE(kept.size(), 1);
    // The name is the time of the delete, 2024-05-06 14:05:00.000, followed by the first line of
    // the note.
    QCOMPARE(kept.first(), QStringLiteral("20240506-140500-000 two.JTN"));
    const QByteArray keptBytes = p.file("Deleted/" + kept.first());
    QVERIFY(keptBytes.endsWith("10100000*}"));

    // Restored from the note pop-up: a new note at the end, as it was.
    p.restoreFirstInList();
    // The pop-up is shared: opened on another note first, it still shows this note's item.
    QMenu *pop = p.note(1)->popMain;
    QAction *item = p.note(1)->findChild<QAction *>("popDeletedNotes");
    QVERIFY(item);
    p.note(2)->openPopup();
    pop->hide();
    p.note(1)->openPopup();
    const QList<QAction *> items = pop->actions();
    pop->hide();
    // The item belongs directly below Delete All, and opening the shared pop-up several times must
    // not add it again.
    QCOMPARE(items.indexOf(item), items.indexOf(p.note(1)->popDeleteAll) + 1);
    QCOMPARE(items.count(item), 1);
    item->trigger();
    QCOMPARE(p.texts(), QStringList({"one", "three", "two\nsecond line"}));
    QCOMPARE(p.list()->itemText(3), QStringLiteral("two"));
    const NoteEntry &slot = p.state->notes.slot(3);
    QCOMPARE(slot.updated, updated);
    QCOMPARE(slot.alarm, Alarm);
    QCOMPARE(slot.repeat, QStringLiteral("10100000"));
    // Retried, because the window system may apply a new window's geometry only after a moment.
    QTRY_COMPARE(p.note(3)->restoredBounds(), bounds);
    QVERIFY(p.note(3)->lblAlarm->text().startsWith("Alarm: "));
    // A restored note leaves the folder, so it cannot be restored a second time from there.
    QVERIFY(p.keptFiles().isEmpty());
    QVERIFY(p.prompter.messages.size() == 1);   // the delete question only

    p.main->FormCloseQuery();
    // Byte for byte the same as the kept file, so text, dates, alarm, repeat and bounds all
    // survived the round trip.
    QCOMPARE(p.file(3), keptBytes);
}

void TestDeletedNotesUi::restoreAtHundredRefuses()
{
    Program p({});
    {
        NoteRecord r;
        r.text = QStringLiteral("kept");
        // keep() returns the path of the file it wrote, and an empty string would mean that
        // nothing was kept.
        QVERIFY(!DeletedNotes(p.path()).keep(r, "kept", p.clock.now()).isEmpty());
    }
    QVERIFY(p.start());
    for (int i = 0; i < MaxNotes; ++i)
        p.main->btnNewClick();
    p.restoreFirstInList();
    p.main->deletedNotes().menuItem()->trigger();
    QCOMPARE(p.state->notes.count(), MaxNotes);
    QCOMPARE(p.prompter.messages.size(), 1);
    QCOMPARE(p.prompter.messages.last().text, QStringLiteral("The maximum number of Notes has been reached."));
    // The refusal must leave the kept file alone, or the note would be lost for good.
    QCOMPARE(p.keptFiles().size(), 1);

    // Room again: it comes back.
    p.deleteSlot(1);
    // The function set above still answers with the first line, which must be "kept" and not the
    // blank note just deleted to make room.
    p.main->deletedNotes().menuItem()->trigger();
    QCOMPARE(p.state->notes.count(), MaxNotes);
    QCOMPARE(p.note(MaxNotes)->noteText(), QStringLiteral("kept"));
}

void TestDeletedNotesUi::unkeptNoteIsNotDeleted_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("Delete") << false;
    QTest::newRow("Delete All") << true;
}

// If a note cannot be kept, it must not be deleted either: notes, list and files all stay as they
// were.
void TestDeletedNotesUi::unkeptNoteIsNotDeleted()
{
    QFETCH(bool, all);
    Program p({"one", "two"});
    // A plain file with the folder's name makes it impossible to create the folder, so keeping
    // fails.
    QVERIFY(testing::WriteFile(p.path() + "Deleted", {}));
    QVERIFY(p.start());
    // Read after the start, so that only the refused delete could account for a difference.
    const QByteArray one = p.file(1), two = p.file(2);
    p.prompter.queueAnswer(MessageAnswer::Yes);
    if (all) {
        p.main->mnuDeleteAllClick();
    } else {
        p.list()->select(1);
        p.main->btnDelClick();
    }
    // The question that was answered with Yes, and then the error.
    QCOMPARE(p.prompter.messages.size(), 2);
    QCOMPARE(p.prompter.messages.last().kind, MessageKind::Error);
    QVERIFY2(p.prompter.messages.last().text.contains(all ? "No Note has been deleted." : "The Note has not been deleted."),
             qPrintable(p.prompter.messages.last().text));
    QVERIFY(p.prompter.messages.last().text.contains(p.path() + "Deleted"));
    QCOMPARE(p.texts(), QStringList({"one", "two"}));
    QCOMPARE(p.list()->itemCount(), 2);
    QCOMPARE(p.file(1), one);
    QCOMPARE(p.file(2), two);
}

void TestDeletedNotesUi::undoRightAfterDelete_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("newNoteBetween");
    QTest::addColumn<QStringList>("after");
    // An undone delete puts the note at the end, not back in its old slot, while Delete All comes
    // back in the original order. In the last row the note made since uses up the undo, so "two"
    // stays deleted.
    QTest::newRow("Delete") << false << false << QStringList({"one", "three", "two"});
    QTest::newRow("Delete All") << true << false << QStringList({"one", "two", "three"});
    QTest::newRow("new note since") << false << true << QStringList({"one", "three", ""});
}

void TestDeletedNotesUi::undoRightAfterDelete()
{
    QFETCH(bool, all);
    QFETCH(bool, newNoteBetween);
    QFETCH(QStringList, after);
    Program p({"one", "two", "three"});
    QVERIFY(p.start());
    if (all) {
        p.prompter.queueAnswer(MessageAnswer::Yes);
        p.main->mnuDeleteAllClick();
        QCOMPARE(p.state->notes.count(), 0);
    } else {
        p.deleteSlot(2);
    }
    if (newNoteBetween)
        p.main->btnNewClick();
    p.main->activateWindow();
    // Key presses reach a shortcut only in the active window, so the test waits before sending
    // Ctrl+Z.
    QVERIFY(QTest::qWaitForWindowActive(p.main.get()));
    p.list()->setFocus();
    QTest::keyClick(p.list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.texts(), after);
    // Once only: a second Ctrl+Z brings nothing more.
    QTest::keyClick(p.list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(p.texts(), after);
    // Undo takes the file out of the folder as well. When it no longer applies, the one deleted
    // note is still there to be restored from the list.
    QCOMPARE(p.keptFiles().size(), newNoteBetween ? 1 : 0);
}

void TestDeletedNotesUi::expiredRemovedAtStart()
{
    Program p({"one"});
    DeletedNotes kept(p.path());
    NoteRecord r;
    r.text = QStringLiteral("x");
    // One file on either side of the limit, 31 and 29 days before the program's clock, so the
    // start must remove the first and spare the second.
    const QString old = kept.keep(r, "old", DateTime::fromMSecs(p.clock.now().msecs() - 31 * Day));
    const QString recent = kept.keep(r, "recent", DateTime::fromMSecs(p.clock.now().msecs() - 29 * Day));
    // Both must exist first, or a missing file later would not show that the start removed it.
    QVERIFY(QFile::exists(old) && QFile::exists(recent));
    QVERIFY(p.start());
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(recent));
    QCOMPARE(p.texts(), QStringList({"one"}));
}

void TestDeletedNotesUi::crashRightAfterDeleteLosesNothing()
{
    Program p({"one", "two", "three"});
    QVERIFY(p.start());
    p.note(2)->txtNote->setPlainText(QStringLiteral("two, changed"));
    // Puts the changed text in the journal, which then still lists three notes when the delete
    // follows.
    p.session->flushJournal();
    p.deleteSlot(2);
    // The program ends before the journal hears of the delete.
    p.main.reset();
    // Dropped without FormCloseQuery, so no orderly save or journal update takes place, as in a
    // crash.
    p.state.reset();

    QVERIFY(p.start());
    const QList<DeletedNote> kept = DeletedNotes(p.path()).list();
    // The kept copy has the edited text, although that text was never saved to the note's own
    // file.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().note.text, QStringLiteral("two, changed"));
    // Brought back by the recovery as well, and the list says it is among the notes.
    QCOMPARE(p.texts(), QStringList({"one", "two, changed", "three"}));
    QVERIFY(p.prompter.messages.last().text.contains("recovered"));
    QString marked;
    // Only reads the last column and restores nothing, so the count must still be 3 afterwards.
    p.main->deletedNotes().runDialog = [&marked](DeletedNotesDialog &dlg) {
        marked = dlg.lstDeleted->topLevelItem(0)->text(3);
    };
    p.main->deletedNotes().menuItem()->trigger();
    QCOMPARE(marked, QStringLiteral("yes"));
    QCOMPARE(p.state->notes.count(), 3);
}

void TestDeletedNotesUi::dialogListsAndCloses()
{
    QTemporaryDir tmp;
    DeletedNotes kept(tmp.path());
    NoteRecord r;
    r.text = QStringLiteral("older\n\nsecond");
    kept.keep(r, "older", *DateTime::encode(2024, 5, 1, 8, 0));
    r.text = QStringLiteral("newer");
    kept.keep(r, "newer", *DateTime::encode(2024, 5, 2, 8, 0));

    QWidget origin;
    origin.show();
    // The second argument holds the texts of the current notes; "newer" is among them, so its row
    // is marked "yes" and the other row stays blank.
    DeletedNotesDialog dlg(kept.list(), {"newer"}, &origin);
    QCOMPARE(dlg.lstDeleted->topLevelItemCount(), 2);
    // Newest first, although "newer" was kept last.
    QCOMPARE(dlg.lstDeleted->topLevelItem(0)->text(0), QStringLiteral("newer"));
    QCOMPARE(dlg.lstDeleted->topLevelItem(0)->text(3), QStringLiteral("yes"));
    // Lines are joined with " / " and the empty one between them is skipped.
    QCOMPARE(dlg.lstDeleted->topLevelItem(1)->text(2), QStringLiteral("older / second"));
    QCOMPARE(dlg.lstDeleted->topLevelItem(1)->text(3), QString());
    QCOMPARE(dlg.lstDeleted->topLevelItem(1)->text(1), DisplayPattern(*DateTime::encode(2024, 5, 1, 8, 0)));
    QCOMPARE(dlg.lstDeleted->accessibleName(), QStringLiteral("Deleted notes"));
    QCOMPARE(dlg.btnRestore->accessibleName(), QStringLiteral("Restore"));
    QCOMPARE(dlg.btnClose->accessibleName(), QStringLiteral("Close"));

    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The list has the focus from the start; from there Tab must go to Restore and then to Close.
    QCOMPARE(QApplication::focusWidget(), dlg.lstDeleted);
    QTest::keyClick(dlg.lstDeleted, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.btnRestore);
    QTest::keyClick(dlg.btnRestore, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg.btnClose);
    QTest::keyClick(dlg.btnClose, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Leaving with Escape must choose nothing, even though a line could have been restored.
    QVERIFY(!dlg.chosen());

    DeletedNotesDialog empty({}, {}, &origin);
    QVERIFY(!empty.btnRestore->isEnabled());
}

// Supplies main(); the moc output is included below it because the Q_OBJECT class has no header of
// its own.
QTEST_MAIN(TestDeletedNotesUi)
#include "test_deletednotesui.moc"
