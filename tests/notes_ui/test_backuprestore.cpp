/*
 * Runs the notes program in a directory of its own and checks the daily backup from making to
 * restoring. The usual path is to write note files, start, change something through the main
 * window, close, and then compare the bytes under Backups/<day> with those captured beforehand.
 * Time comes from a simulated clock, so a new day is a clock advance followed by a restart on the
 * same directory. The restore cases go through the menu, through BackupDialog built directly, or
 * through RestoreBackedUpNote, and then look at both the open notes and the files saved on close.
 */
#include "tests/support/ProgramRun.h"
#include "notes/BackupDialog.h"
#include "notes/DailyBackup.h"
#include "notes/NoteCommands.h"
#include "notes/NoteList.h"
#include "shared/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Only the beginning of the message; told() matches by prefix, so whatever follows it does not
// matter here.
const QString BackupFailure = QStringLiteral("An error occurred while trying to make the daily backup");

// A run whose "once a day" memory stays in its own directory.
struct Run : ProgramRun
{
    // A fresh directory for each Run, so a backup or a warning remembered in one test cannot
    // silence the next one.
    QTemporaryDir stateHome;
    explicit Run(const QStringList &notes)
    {
        // The variable belongs to the whole process, so it has to be pointed at this run's
        // directory before start() is called.
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
        for (int i = 0; i < notes.size(); ++i)
            writeNote(i + 1, notes[i]);
        // Settings are on disk before the first start, so even a run without notes has a file for
        // the backup to copy.
        WriteFile(path() + "JotPad.INI", FormatSettings(SettingsRecord{}));
    }
    // Another run on the same directory: the last one's windows go first.
    bool restart()
    {
        // The old main window has to be gone before start() makes the next one. The directory, the
        // clock and the collected messages live on, which is what lets a test count messages
        // across several runs.
        main.reset();
        return start();
    }
    // Follows the simulated clock: once it has been advanced past midnight, this and backedUp()
    // look in the new day's folder, so checks on an earlier day must come before the advance.
    QString day() const { return path() + "Backups/" + BackupFolderName(clock.now().date()) + "/"; }
    QByteArray backedUp(const QString &name) const { return ReadFile(day() + name); }
    void edit(int slot, const QString &text) { note(slot)->txtNote->setPlainText(text); }
    // Counts over all runs on this directory, since restart() does not clear the messages.
    int told(const QString &start) const
    {
        int n = 0;
        for (const auto &m : prompter.messages)
            n += m.text.startsWith(start);
        return n;
    }
};

} // namespace

// Each case builds its own Run and needs nothing from the others. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestBackupRestore : public QObject
{
    Q_OBJECT
private slots:
    void firstShutdownOfADayBacksUpWhatWasOnDisk();
    void failedBackupIsToldOnceAndTheSaveGoesOn();
    void backupComesBeforeTheFirstChangeOfADay_data();
    void backupComesBeforeTheFirstChangeOfADay();
    void quitWithNothingChangedLeavesTheFilesAlone();
    void readOnlyMediumMakesNoBackup();
    void restoreThroughTheMenu();
    void restoreKeepsTheNoteLimit();
    void restoredNoteComesBackWhereItWas_data();
    void restoredNoteComesBackWhereItWas();
    void emptyBackupSaysWhy_data();
    void emptyBackupSaysWhy();
    void columnsFitTheList();
    void dialogNamesAndTabOrder();
};

// Three runs over two days: the first shutdown makes the backup, a second run on the same day must
// not replace it, and the next day gets a folder of its own.
void TestBackupRestore::firstShutdownOfADayBacksUpWhatWasOnDisk()
{
    Run run({"milk", "bread"});
    // Taken before the start, so the comparison is with what an earlier run would have left and
    // not with anything this run writes.
    const QByteArray before1 = run.file(1);
    const QByteArray settingsBefore = run.file("JotPad.INI");
    QVERIFY(run.start());
    run.edit(1, "milk and honey");
    // With the edit above, this gives the close something to write to both the note and the
    // settings. A backup taken after the save would then differ from the captured bytes.
    run.main->move(77, 66);
    run.main->FormCloseQuery();
    QCOMPARE(run.backedUp("1.JTN"), before1);
    QCOMPARE(run.backedUp("JotPad.INI"), settingsBefore);
    QVERIFY(run.file(1).startsWith("milk and honey"));
    QVERIFY(run.file("JotPad.INI") != settingsBefore);

    // Later that day: the morning's state stays.
    const QByteArray saved1 = run.file(1);
    // 6 * 3600 * 1000 is 21,600,000 ms, six hours. The check below reads the folder of the clock's
    // date, so the advance must not pass midnight.
    run.clock.advance(6 * 3600 * 1000);
    QVERIFY(run.restart());
    run.edit(1, "tea");
    run.main->FormCloseQuery();
    QCOMPARE(run.backedUp("1.JTN"), before1);

    // The next day keeps what the last run left.
    run.clock.advance(24 * 3600 * 1000);
    QVERIFY(run.restart());
    run.main->FormCloseQuery();
    // "tea" was saved by the second run of the day before, after that day's backup, so it first
    // shows up in this folder.
    QVERIFY(run.backedUp("1.JTN").startsWith("tea"));
    // Three shutdowns but two folders: the second run of the first day added none.
    QCOMPARE(DailyBackup(run.path(), QString()).days().size(), 2);
    // Shows that the second run really saved over "milk and honey"; otherwise the unchanged
    // morning backup would prove little.
    QVERIFY(saved1 != run.file(1));
    QVERIFY(run.prompter.messages.isEmpty());
}

void TestBackupRestore::failedBackupIsToldOnceAndTheSaveGoesOn()
{
    Run run({"milk", "bread"});
    // An empty plain file takes the name of the backup folder, so no folder can be created there
    // and each attempt fails.
    QVERIFY(WriteFile(run.path() + "Backups", {}));
    // Both passes are on the same day. The count is cumulative, so 1 after the second pass means
    // that the restarted program remembered the warning and kept quiet.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(i == 0 ? run.start() : run.restart());
        run.edit(2, QStringLiteral("bread %1").arg(i));
        run.main->FormCloseQuery();
        QCOMPARE(run.told(BackupFailure), 1);
        QVERIFY(run.file(2).startsWith(QStringLiteral("bread %1").arg(i).toUtf8()));
        QVERIFY(run.file(1).startsWith("milk"));
        // The full listing, hidden entries included, shows that the failed attempt left no
        // half-made folder or temporary file behind.
        QCOMPARE(QDir(run.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"1.JTN", "2.JTN", "Backups", "JotPad.INI"}));
        QCOMPARE(QFileInfo(run.path() + "Backups").size(), 0);
    }
    QCOMPARE(run.prompter.messages.size(), 1);
    QCOMPARE(run.prompter.messages.first().kind, MessageKind::Warning);

    // A new day, still failing: said again, once.
    run.clock.advance(24 * 3600 * 1000);
    QVERIFY(run.restart());
    run.main->FormCloseQuery();
    // One warning from the first day plus one from this day; the first day's silence must not
    // carry over.
    QCOMPARE(run.told(BackupFailure), 2);
}

void TestBackupRestore::backupComesBeforeTheFirstChangeOfADay_data()
{
    // What the run does first; whether a new day has begun since the start.
    QTest::addColumn<QString>("change");   // "", "delete 1", "delete all"
    QTest::addColumn<bool>("nextDay");
    // With nothing changed and no quit, the backup can only come from the running program itself,
    // so the test waits for it.
    QTest::newRow("nothing: taken after the start") << "" << false;
    QTest::newRow("a delete just after the start") << "delete 1" << false;
    QTest::newRow("delete all just after the start") << "delete all" << false;
    QTest::newRow("a delete on the next day") << "delete 1" << true;
    QTest::newRow("delete all on the next day") << "delete all" << true;
}

// Deleting rewrites or removes note files at once, so the backup has to be complete before the
// first of those changes. All three notes are therefore compared with their bytes from before the
// start.
void TestBackupRestore::backupComesBeforeTheFirstChangeOfADay()
{
    QFETCH(QString, change);
    QFETCH(bool, nextDay);
    Run run({"milk", "bread", "eggs"});
    // Counted from 0 while notes count from 1: the bytes of note n are before[n - 1].
    const QByteArray before[] = {run.file(1), run.file(2), run.file(3)};
    QVERIFY(run.start());
    if (nextDay) {
        // Waits for the first day's backup before the clock moves. Without it the day could change
        // first, and the two folders expected at the end would not both exist.
        QTRY_VERIFY(QFileInfo::exists(run.day() + "3.JTN"));
        run.clock.advance(24 * 3600 * 1000);
    }
    if (change == "delete 1") {
        run.main->commands().removeNote(1, NoteCommands::Removal::Here);
        // The notes behind a deleted one move up: 1.JTN now holds what was in 2.JTN. A backup made
        // after this would have the wrong text under each number.
        QCOMPARE(run.file(1), before[1]);
    } else if (change == "delete all") {
        run.prompter.queueAnswer(MessageAnswer::Yes);
        run.main->findChild<QAction *>("mnuDeleteAll")->trigger();
        QVERIFY(!QFileInfo::exists(run.path() + "1.JTN"));
    }
    // No quit: the backup is not the shutdown's.
    QTRY_VERIFY(QFileInfo::exists(run.day() + "3.JTN"));
    // The deleted notes count too: note 1 must be there under its old number, although the working
    // directory no longer has it so.
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(run.backedUp(NoteFileName(n)), before[n - 1]);
    QCOMPARE(DailyBackup(run.path(), QString()).days().size(), nextDay ? 2 : 1);
    // The one message allowed is the question asked by Delete All; the backup itself says nothing.
    QVERIFY(run.prompter.messages.size() == (change == "delete all" ? 1 : 0));
}

void TestBackupRestore::quitWithNothingChangedLeavesTheFilesAlone()
{
    Run run({"milk", "bread"});
    QVERIFY(run.start());
    // Whatever the first run wrote (the notes' own places), a second run changes nothing.
    run.main->FormCloseQuery();
    QVERIFY(run.restart());
    const QStringList names{"1.JTN", "2.JTN", "JotPad.INI"};
    // Inode and modification time together show any rewrite, even one with identical content: a
    // file replaced by renaming gets another inode, and one written in place gets a new time. The
    // time is seconds * 1,000,000,000 plus nanoseconds, so 2 s and 5 ns become 2,000,000,005.
    QHash<QString, QPair<quint64, qint64>> was;
    for (const QString &name : names) {
        struct stat st{};
        QVERIFY(::stat(QFile::encodeName(run.path() + name).constData(), &st) == 0);
        was.insert(name, {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    run.main->FormCloseQuery();
    for (const QString &name : names) {
        struct stat st{};
        QVERIFY(::stat(QFile::encodeName(run.path() + name).constData(), &st) == 0);
        const QPair<quint64, qint64> now{quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        QVERIFY2(now == was.value(name), qPrintable(name));
    }
    // Backups is a directory and so is not listed under QDir::Files; what this rules out is a
    // stray file beside the notes.
    QCOMPARE(QDir(run.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"1.JTN", "2.JTN", "JotPad.INI"}));
}

void TestBackupRestore::readOnlyMediumMakesNoBackup()
{
    Run run({"milk"});
    // Queued before the start, so that a question asked while starting already finds its answer.
    run.prompter.queueAnswer(MessageAnswer::Yes);
    QVERIFY(run.start(true));
    run.main->FormCloseQuery();
    QVERIFY(!QFileInfo::exists(run.path() + "Backups"));
}

// The whole way a user takes: the first run backs up the old text and saves the new one, and the
// second run brings the old text back from the menu as an additional note.
void TestBackupRestore::restoreThroughTheMenu()
{
    Run run({"milk", "old bread\nwholemeal\nsliced\nfourth line"});
    QVERIFY(run.start());
    run.edit(2, "bread");
    run.main->FormCloseQuery();
    QVERIFY(run.restart());
    QCOMPARE(run.state->notes.count(), 2);

    // QVERIFY and QCOMPARE only return from the function they stand in, here the lambda. This flag
    // is set on its last line, so a check that fails inside also fails the test outside.
    bool checked = false;
    auto inspect = [&](BackupDialog *dialog) {
        auto *days = dialog->findChild<QListWidget *>("lstDays");
        auto *notes = dialog->findChild<QTreeWidget *>("lstBackupNotes");
        auto *restore = dialog->findChild<QPushButton *>("btnRestore");
        QVERIFY(days && notes && restore);
        QCOMPARE(days->count(), 1);
        QVERIFY(days->item(0)->text().startsWith(BackupFolderName(run.clock.now().date())));
        QCOMPARE(notes->topLevelItemCount(), 2);
        QCOMPARE(notes->topLevelItem(0)->text(0), QStringLiteral("milk"));
        QCOMPARE(notes->topLevelItem(0)->text(2), QStringLiteral("Same as a current note"));
        // The caption is the first line, with dots because more lines follow. The next column
        // joins the first three lines with " / ", and "fourth line" is left out.
        QCOMPARE(notes->topLevelItem(1)->text(0), QStringLiteral("old bread ..."));
        QCOMPARE(notes->topLevelItem(1)->text(1), QStringLiteral("old bread / wholemeal / sliced"));
        QCOMPARE(notes->topLevelItem(1)->text(2), QStringLiteral("Differs from the current notes"));

        notes->setCurrentItem(notes->topLevelItem(1));
        QVERIFY(restore->isEnabled());
        restore->click();
        // The dialog is still open here: the note is added at the click, and the same row must
        // then compare as present among the notes.
        QCOMPARE(run.state->notes.count(), 3);
        QCOMPARE(notes->topLevelItem(1)->text(2), QStringLiteral("Same as a current note"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        checked = true;
    };
    // The menu action does not return while the modal dialog is open, so the inspection is queued
    // beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<BackupDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        inspect(dialog);
        if (dialog->isVisible())
            dialog->reject();   // a failed check must not leave the test waiting
    });
    run.main->findChild<QAction *>("mnuRestoreBackup")->trigger();
    QVERIFY(checked);
    QVERIFY(!QApplication::activeModalWidget());

    // A new note after the others; the current ones untouched.
    QCOMPARE(run.note(2)->noteText(), QStringLiteral("bread"));
    QCOMPARE(run.note(3)->noteText(), QStringLiteral("old bread\nwholemeal\nsliced\nfourth line"));
    auto *list = run.main->findChild<NoteList *>("lstOnFile");
    QCOMPARE(list->itemCount(), 3);
    QCOMPARE(list->itemText(3), QStringLiteral("old bread ..."));
    run.main->FormCloseQuery();
    // Parsed back from disk to show that the restored note was saved as an ordinary note with all
    // four lines.
    const NoteParse saved = ParseNoteFile(run.file(3), run.clock.now());
    QVERIFY(saved.ok);
    QCOMPARE(saved.note.text, QStringLiteral("old bread\nwholemeal\nsliced\nfourth line"));
    // Lines end with CR LF in the file, while the editor and the parser give "\n".
    QVERIFY(run.file(2).startsWith("bread\r\n"));
}

// One place is left free, so the first restore must fill it without a message, and the second must
// return null, leave the count alone and say why.
void TestBackupRestore::restoreKeepsTheNoteLimit()
{
    Run run({});
    QVERIFY(run.start());
    for (int i = 0; i < MaxNotes - 1; ++i)
        run.main->btnNewClick();
    NoteRecord note;
    note.text = QStringLiteral("from the backup");
    QVERIFY(RestoreBackedUpNote(run.main->commands(), note));
    QCOMPARE(run.state->notes.count(), MaxNotes);
    QCOMPARE(run.note(MaxNotes)->noteText(), note.text);
    QVERIFY(run.prompter.messages.isEmpty());
    QVERIFY(!RestoreBackedUpNote(run.main->commands(), note));
    QCOMPARE(run.state->notes.count(), MaxNotes);
    QCOMPARE(run.prompter.messages.last().text, QStringLiteral("The maximum number of Notes has been reached."));
}

void TestBackupRestore::restoredNoteComesBackWhereItWas_data()
{
    QTest::addColumn<QRect>("stored");
    // The same digit that windowStateDigit() reports: 0 for a normal window, 2 for a maximised
    // one.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("onScreen");

    QTest::newRow("normal, on the screen") << QRect(210, 150, 380, 260) << 0 << true;
    QTest::newRow("maximised") << QRect(230, 170, 360, 240) << 2 << true;
    // Left on a monitor that is gone: brought onto the screen at its own size.
    QTest::newRow("on no screen any more") << QRect(9000, 7000, 340, 230) << 0 << false;
}

// Each row is checked twice, on the window just after the restore and in the file written at
// close.
void TestBackupRestore::restoredNoteComesBackWhereItWas()
{
    QFETCH(QRect, stored);
    QFETCH(int, state);
    QFETCH(bool, onScreen);
    Run run({"milk"});
    QVERIFY(run.start());
    NoteRecord note;
    note.text = QStringLiteral("from the backup");
    note.bounds = stored;
    note.state = state;
    TfrmNote *w = RestoreBackedUpNote(run.main->commands(), note);
    QVERIFY(w);
    QCOMPARE(w->noteText(), note.text);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowStateDigit(), state);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (onScreen) {
        // Holds for the maximised row as well: the bounds are those the window returns to, not the
        // size it fills while maximised.
        QCOMPARE(w->restoredBounds(), stored);
    } else {
        // The size must survive and only the position may change: the 340 by 230 window from
        // 9000,7000 has to lie wholly within the available area.
        QCOMPARE(w->restoredBounds().size(), stored.size());
        QVERIFY2(screen.contains(w->restoredBounds()), qPrintable(QStringLiteral("%1,%2")
                 .arg(w->restoredBounds().x()).arg(w->restoredBounds().y())));
    }

    // Saved as it came back.
    run.main->FormCloseQuery();
    const NoteParse saved = ParseNoteFile(run.file(2), run.clock.now());
    QVERIFY(saved.ok);
    QCOMPARE(saved.note.text, note.text);
    // A note that had to be moved is saved at its new place, so the unreachable position does not
    // come back on the next start.
    QCOMPARE(saved.note.bounds, onScreen ? stored : w->restoredBounds());
    QCOMPARE(saved.note.state, state);
}

void TestBackupRestore::emptyBackupSaysWhy_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("backup");
    // How the explanation begins; an empty string means that the label must stay hidden.
    QTest::addColumn<QString>("said");

    QTest::newRow("no backup yet") << QStringList{} << false << QStringLiteral("Nothing to restore yet");
    // The first day: the backup came before the first save and holds only the settings.
    QTest::newRow("first day") << QStringList{} << true << QStringLiteral("Nothing to restore from this day");
    QTest::newRow("a day with notes") << QStringList{"milk"} << true << QString();
}

void TestBackupRestore::emptyBackupSaysWhy()
{
    QFETCH(QStringList, notes);
    QFETCH(bool, backup);
    QFETCH(QString, said);
    Run run(notes);
    if (backup) {
        QVERIFY(run.start());
        run.main->btnNewClick();
        // The new note comes after the given ones, so with none it is slot 1. Its text reaches the
        // disk only at the close, after the backup, and so must not appear in the list.
        run.edit(notes.size() + 1, "written today");
        run.main->FormCloseQuery();
        QVERIFY(run.restart());
    }
    const DailyBackup daily(run.path(), QString());
    QCOMPARE(daily.days().size(), backup ? 1 : 0);
    BackupDialog dialog(daily, run.clock.now(), {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *nothing = dialog.findChild<QLabel *>("lblNothing");
    QVERIFY(nothing);
    auto *list = dialog.findChild<QTreeWidget *>("lstBackupNotes");
    QCOMPARE(list->topLevelItemCount(), int(notes.size()));
    // isVisible() is true only once the dialog itself is shown, which is why the check comes after
    // the wait.
    QCOMPARE(nothing->isVisible(), !said.isEmpty());
    if (!said.isEmpty()) {
        QVERIFY2(nothing->text().startsWith(said), qPrintable(nothing->text()));
        // Not cut off: the label is as tall as its wrapped text.
        QVERIFY(nothing->height() >= nothing->heightForWidth(nothing->width()));
    }
    // The button depends on there being a note to restore, not on there being a backup: on the
    // first day a folder exists and it is still disabled.
    QCOMPARE(dialog.findChild<QPushButton *>("btnRestore")->isEnabled(), !notes.isEmpty());
}

void TestBackupRestore::columnsFitTheList()
{
    const QString long1 = QStringLiteral("A first line much longer than the list is wide, as a pasted mail "
                                         "or a shopping list written on one line by another editor would be");
    Run run({long1 + "\nsecond", "milk"});
    DailyBackup backup(run.path(), QString());
    // Made directly, without starting the program; the dialog needs only the folder.
    QCOMPARE(backup.makeIfDue(run.clock.now().date()), DailyBackup::Outcome::Made);
    BackupDialog dialog(backup, run.clock.now(), [] { return QStringList{"milk"}; }, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QTreeWidget *>("lstBackupNotes");
    QCOMPARE(list->topLevelItemCount(), 2);
    QHeaderView *header = list->header();
    const int width = list->viewport()->width();
    // Every column starts on the list, and the last one ends on it.
    for (int c = 0; c < header->count(); ++c)
        QVERIFY2(header->sectionViewportPosition(c) >= 0 && header->sectionViewportPosition(c) < width,
                 qPrintable(QString::number(c)));
    // The right edge is position plus size. In a 400 pixel viewport, a last column at 300 with
    // width 100 ends at 400 and passes; one pixel more would need scrolling.
    QVERIFY2(header->sectionViewportPosition(2) + header->sectionSize(2) <= width,
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(header->sectionViewportPosition(2))
                            .arg(header->sectionSize(2)).arg(width)));
    // The caption and the comparison are read whole.
    const QFontMetrics fm(list->font());
    // Column 1, the longer excerpt of the text, is left out and may be cut; columns 0 and 2 must
    // show their text in full.
    for (int row = 0; row < 2; ++row)
        for (int c : {0, 2})
            QVERIFY(header->sectionSize(c) >= fm.horizontalAdvance(list->topLevelItem(row)->text(c)));
}

void TestBackupRestore::dialogNamesAndTabOrder()
{
    Run run({"milk"});
    DailyBackup backup(run.path(), QString());
    {
        // Built before any backup exists, so there is no day to choose and both controls must be
        // disabled. The block ends its life before the backup is made.
        BackupDialog empty(backup, run.clock.now(), {}, {});
        QVERIFY(!empty.findChild<QPushButton *>("btnRestore")->isEnabled());
        QVERIFY(!empty.findChild<QListWidget *>("lstDays")->isEnabled());
    }
    QCOMPARE(backup.makeIfDue(run.clock.now().date()), DailyBackup::Outcome::Made);
    BackupDialog dialog(backup, run.clock.now(), {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *chain[] = {dialog.findChild<QListWidget *>("lstDays"), dialog.findChild<QTreeWidget *>("lstBackupNotes"),
                        dialog.findChild<QPushButton *>("btnRestore"), dialog.findChild<QPushButton *>("btnClose")};
    // A list needs an accessible name of its own; a push button passes without one.
    for (QWidget *w : chain)
        QVERIFY(w && !(w->accessibleName().isEmpty() && qobject_cast<QPushButton *>(w) == nullptr));
    // Tab passes over disabled widgets, but the loop below skips only those with NoFocus, so
    // Restore has to be enabled for the chain to be the real tab order.
    QVERIFY(chain[2]->isEnabled());
    for (size_t i = 1; i < std::size(chain); ++i) {
        // The chain also holds widgets that take no focus, such as labels; these are stepped over
        // before comparing with the expected neighbour.
        QWidget *next = chain[i - 1]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, chain[i]);
    }
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this source file, so
// its generated moc code has to be included after it.
QTEST_MAIN(TestBackupRestore)
#include "test_backuprestore.moc"
