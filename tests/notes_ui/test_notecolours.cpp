// A note's own colours and on-top state, chosen in its pop-up menu: shown by its window
// alone, kept beside the note files (which keep their bytes) across a restart, a delete of
// an earlier note and the restore of the note itself from the deleted notes.
#include "tests/support/ProgramRun.h"
#include "app/DeletedNotesCommands.h"
#include "app/Primer.h"
#include "notes/BackupDialog.h"
#include "notes/DailyBackup.h"
#include "notes/DeletedNotesDialog.h"
#include "notes/Note.h"
#include "notes/NoteList.h"
#include "shared/ProgramState.h"
#include "tools/Color.h"
#include "tools/ColorSwatches.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTimer>
#include <QtTest>

using namespace orvane;

namespace {

// Has to equal the swatch at index 4, the one choosePurple() clicks.
const QColor Purple(102, 51, 153);

// Only writes the note files when built; a test calls start() itself. List index 0 becomes slot 1,
// and each note lies 10 pixels further right than the one before.
struct Program : testing::ProgramRun
{
    explicit Program(const QStringList &notes)
    {
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i], QRect(30 + 10 * i, 40, 300, 200));
    }
    // This and paperOf() read the palette of the text field, so the tests see what the window
    // shows and not what is stored.
    QColor textOf(int s) const { return note(s)->txtNote->palette().color(QPalette::Text); }
    QColor paperOf(int s) const { return note(s)->txtNote->palette().color(QPalette::Base); }
    // Finds a note again after deletes and restores have changed the slot numbers. Slots count
    // from 1, so 0 means that no note has this text.
    int slotOf(const QString &text) const
    {
        for (int s = 1; s <= state->notes.count(); ++s)
            if (state->notes.text(s) == text)
                return s;
        return 0;
    }
    // The answer must be queued before the click, as the question is asked during btnDelClick().
    // Meant for notes with text, since an empty one is deleted without a question.
    void deleteSlot(int s)
    {
        main->findChild<NoteList *>("lstOnFile")->select(s);
        prompter.queueAnswer(MessageAnswer::Yes);
        main->btnDelClick();
    }
    // Closing comes first because it saves the state that start() then reads. A failed QVERIFY
    // leaves only this helper, not the test that called it.
    void restart()
    {
        main->FormCloseQuery();
        QVERIFY(start());
    }
};

// Acts in the colour dialog once it is up.
void inColourDialog(std::function<void(TfrmColor *)> act)
{
    // Call this before the action that opens the dialog: the timer fires in the event loop that
    // runs while the dialog is open. The function is captured by value because this call has
    // returned by then.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<TfrmColor *>(QApplication::activeModalWidget()));
        act(qobject_cast<TfrmColor *>(QApplication::activeModalWidget()));
    });
}

void choosePurple(TfrmNote *note)
{
    inColourDialog([](TfrmColor *c) {
        // The dialog opened from a note offers the swatches; the one opened from the main window's
        // mnuColorClick() has none, which is checked further down.
        QCOMPARE(c->swatchButtons().size(), ColorSwatches().size());
        c->swatchButtons().at(4)->click();
        c->btnSet->click();
    });
    note->popColor->trigger();
}

} // namespace

class TestNoteColours : public QObject
{
    Q_OBJECT
private slots:
    void ownColoursAreTheNotesAlone();
    void cancelLeavesTheSettingsColours();
    void keptAcrossRestartDeleteAndRestore();
    void backupRestoreBringsTheColoursOfThatDay();
};

void TestNoteColours::ownColoursAreTheNotesAlone()
{
    Program p({"one", "two", "three"});
    QVERIFY(p.start());
    const QColor settingsPaper = p.paperOf(1);
    choosePurple(p.note(2));
    QCOMPARE(p.paperOf(2), Purple);
    // The swatch brings its own text colour along with the paper.
    QCOMPARE(p.textOf(2), QColor(Qt::white));
    QCOMPARE(p.paperOf(1), settingsPaper);
    QCOMPARE(p.paperOf(3), settingsPaper);

    // Setup > Color is the default of every other note.
    inColourDialog([](TfrmColor *c) {
        QVERIFY(c->swatchButtons().isEmpty());
        // A right click in the grid sets the paper; cell 10 is the green expected below.
        QTest::mouseClick(c->clgColor, Qt::RightButton, {}, c->clgColor->cellRect(10).center());
        c->btnSet->click();
    });
    p.main->mnuColorClick();
    QCOMPARE(p.paperOf(1), QColor(0, 255, 0));
    QCOMPARE(p.paperOf(3), QColor(0, 255, 0));
    QCOMPARE(p.paperOf(2), Purple);

    // Use Default Colors: the note follows Setup again.
    p.note(2)->popMainPopup();
    // The enabled state is read after popMainPopup() each time: on while the note has colours of
    // its own, off once it has dropped them.
    QVERIFY(p.note(2)->popDefaultColors->isEnabled());
    p.note(2)->popDefaultColors->trigger();
    QCOMPARE(p.paperOf(2), QColor(0, 255, 0));
    p.note(2)->popMainPopup();
    QVERIFY(!p.note(2)->popDefaultColors->isEnabled());
}

// A swatch is clicked before the cancel, so a choice applied too early would show in the window or
// in the note's options.
void TestNoteColours::cancelLeavesTheSettingsColours()
{
    Program p({"one"});
    QVERIFY(p.start());
    const QColor before = p.paperOf(1);
    inColourDialog([](TfrmColor *c) {
        c->swatchButtons().at(1)->click();
        c->btnCancel->click();
    });
    p.note(1)->popColor->trigger();
    QCOMPARE(p.paperOf(1), before);
    QVERIFY(!p.state->notes.slot(1).options.ownColours);
}

void TestNoteColours::keptAcrossRestartDeleteAndRestore()
{
    Program p({"one", "two", "three"});
    QVERIFY(p.start());
    // Taken before the colour is chosen, to show that the choice is not written into the note
    // file.
    const QByteArray threeFile = p.file(3);
    choosePurple(p.note(3));
    p.note(2)->popMainPopup();
    p.note(2)->popKeepOnTop->trigger();
    QVERIFY(p.note(2)->desktopReach().above);

    p.restart();
    QCOMPARE(p.file(3), threeFile);   // the note file keeps its bytes
    QCOMPARE(p.paperOf(3), Purple);
    QVERIFY(p.note(2)->desktopReach().above);
    // The options must not spread: only note 2 was put on top.
    QVERIFY(!p.note(3)->desktopReach().above);
    p.note(2)->popMainPopup();
    QVERIFY(p.note(2)->popKeepOnTop->isChecked());

    // The first note goes: the files move down one, the options stay with their notes.
    p.deleteSlot(1);
    // Restarting after the delete shows that the stored options were renumbered too, not just
    // those in memory: "three" goes from slot 3 to 2, and the note on top from 2 to 1.
    p.restart();
    QCOMPARE(p.state->notes.count(), 2);
    QCOMPARE(p.slotOf("three"), 2);
    QCOMPARE(p.paperOf(2), Purple);
    QVERIFY(p.note(1)->desktopReach().above);
    QVERIFY(!p.note(2)->desktopReach().above);

    // Deleted and restored, in a later run: as it was.
    p.deleteSlot(2);
    p.restart();
    QCOMPARE(p.state->notes.count(), 1);
    // Takes the place of running the dialog, so the restore button is clicked without waiting for
    // a user.
    p.main->deletedNotes().runDialog = [](DeletedNotesDialog &dlg) { dlg.btnRestore->click(); };
    p.main->deletedNotes().mnuDeletedNotesClick(p.main.get());
    // The restored note goes behind the one that is left, so into slot 2.
    QCOMPARE(p.slotOf("three"), 2);
    QCOMPARE(p.paperOf(2), Purple);
    p.restart();
    QCOMPARE(p.paperOf(p.slotOf("three")), Purple);
}

void TestNoteColours::backupRestoreBringsTheColoursOfThatDay()
{
    Program p({"one", "two"});
    QVERIFY(p.start());
    choosePurple(p.note(2));
    p.restart();
    // The next day's backup holds the notes and what they have of their own.
    p.clock.set(DateTime::fromMSecs(p.clock.now().msecs() + 24LL * 60 * 60 * 1000));
    p.restart();
    // Deleted after the second day's start, so that "two" has to come out of the backup.
    p.deleteSlot(2);
    QTemporaryDir memory;
    // The slash is added because QTemporaryDir::path() ends without one.
    const DailyBackup backup(p.path(), memory.path() + '/');
    QCOMPARE(backup.days().size(), 2);
    QCOMPARE(p.state->notes.count(), 1);

    BackupDialog dialog(backup, p.clock.now(), {}, [&p](const NoteRecord &note) -> QWidget * {
        return RestoreBackedUpNote(p.main->commands(), note);
    });
    dialog.findChild<QListWidget *>("lstDays")->setCurrentRow(0);
    auto *notes = dialog.findChild<QTreeWidget *>("lstBackupNotes");
    QVERIFY(notes);
    // Looks the note up by its text, so the test does not depend on the order of the rows; the
    // comparison after the loop shows that it was found.
    for (int row = 0; row < notes->topLevelItemCount(); ++row)
        if (notes->topLevelItem(row)->text(0) == u"two")
            notes->setCurrentItem(notes->topLevelItem(row));
    QCOMPARE(notes->currentItem()->text(0), QStringLiteral("two"));
    dialog.findChild<QPushButton *>("btnRestore")->click();
    QCOMPARE(p.slotOf("two"), 2);
    QCOMPARE(p.paperOf(2), Purple);
}

QTEST_MAIN(TestNoteColours)
#include "test_notecolours.moc"
