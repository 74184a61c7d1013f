#include "app/TrayIcon.h"
#include "notes/LiveNoteWriter.h"
#include "notes/NoteDirectoryWatcher.h"
#include "notes/NoteStore.h"
#include "notes/NoteList.h"
#include "notes/NoteWindows.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Another machine's change arrives as a synchroniser writes it: a temporary file
// renamed into place.
bool Arrive(const ProgramRun &run, const QString &name, const QString &text, QRect bounds = {40, 50, 300, 200})
{
    NoteRecord r;
    r.text = text;
    r.bounds = bounds;
    r.state = 0;
    r.updated = *DateTime::encode(2024, 5, 6, 11, 0);
    const QString temp = run.path() + ".syncthing." + name + ".tmp";
    if (!WriteFile(temp, FormatNoteFile(r)))
        return false;
    QFile::remove(run.path() + name);
    return QFile::rename(temp, run.path() + name);
}

// The time Syncthing gives a file it brought in: the other machine's, long past.
constexpr time_t OtherMachineTime = 1715000000;

// Syncthing's replace step: the other version renamed over the file in one step.
// Notes "one" and "two" in a folder Syncthing shares, the program started on them.
bool StartShared(ProgramRun &run)
{
    return QDir(run.path()).mkdir(".stfolder") && run.writeNote(1, "one") && run.writeNote(2, "two")
           && run.start();
}

bool RenameInto(const ProgramRun &run, const QString &name, const QString &text)
{
    NoteRecord r;
    r.text = text;
    r.bounds = {40, 50, 300, 200};
    r.updated = *DateTime::encode(2024, 5, 6, 11, 0);
    const QString temp = run.path() + ".syncthing." + name + ".tmp";
    if (!WriteFile(temp, FormatNoteFile(r)))
        return false;
    return ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(run.path() + name).constData()) == 0;
}

// ... and then the time set, on whatever stands at the path by then.
bool Retime(const QString &path)
{
    const timespec times[2] = {{OtherMachineTime, 0}, {OtherMachineTime, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

time_t ModifiedAt(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mtime : 0;
}

ino_t InodeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList Texts(const ProgramRun &run)
{
    QStringList texts;
    for (int s = 1; s <= run.state->notes.count(); ++s)
        texts << run.note(s)->noteText();
    return texts;
}

// What a fresh start would load.
QStringList Saved(const ProgramRun &run)
{
    QStringList texts;
    for (int n = 1; QFile::exists(run.path() + NoteFileName(n)); ++n)
        texts << ParseNoteFile(run.file(n), DateTime()).note.text;
    return texts;
}

// A run whose directory watch and live writes wait a tenth of what they wait for the
// user: the same order of events, without waiting on real seconds.
struct SyncRun : ProgramRun
{
    SyncRun()
    {
        timings.settleMs = 25;
        timings.quietMs = 100;
        timings.retimeWaitMs = 30;
        timings.goneAfterMs = 0;
    }
};

} // namespace

class TestSyncDirectory : public QObject
{
    Q_OBJECT
private slots:
    void changesMadeElsewhere_data();
    void changesMadeElsewhere();
    void editedElsewhereTakesBoundsAndAlarm();
    void saveRightAfterAnOutsideWrite_data();
    void saveRightAfterAnOutsideWrite();
    void typedNoteReachesItsFile_data();
    void typedNoteReachesItsFile();
    void liveWriteLeavesAChangeElsewhere_data();
    void liveWriteLeavesAChangeElsewhere();
    void liveWritePassesATemporaryFileGivenUp();
    void liveWriteRacesSyncthingsRename();
    void otherVersionRightAfterALiveWrite();
    void mergeKeepsTheCaret();
    void shutdownSaveRacesSyncthingsRename_data();
    void shutdownSaveRacesSyncthingsRename();
    void shutdownSaveReplacedRightAfter();
};

void TestSyncDirectory::changesMadeElsewhere_data()
{
    // Notes one, two, three loaded; "edit N" here first; then the files change.
    QTest::addColumn<QString>("here");
    QTest::addColumn<QStringList>("elsewhere");   // "write NAME TEXT", "remove NAME", "move FROM TO"
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<int>("told");
    QTest::addColumn<QStringList>("kept");       // in Deleted, as a delete here keeps them
    const QString other = NoteDirectoryWatcher::conflictMark();
    const QString copy = NoteDirectoryWatcher::copyMark();
    QTest::newRow("edited elsewhere") << "" << QStringList{"write 2.JTN two elsewhere"}
                                      << QStringList{"one", "two elsewhere", "three"}
                                      << QStringList{"one", "two elsewhere", "three"} << 0 << QStringList{};
    QTest::newRow("edited in both places") << "edit 2" << QStringList{"write 2.JTN two elsewhere"}
        << QStringList{"one", "two here", "three", other + "two elsewhere"}
        << QStringList{"one", "two here", "three", other + "two elsewhere"} << 1 << QStringList{};
    // Only what the note holds counts: a window moved, or a text typed and typed back, is unchanged.
    QTest::newRow("moved here, edited elsewhere") << "move 2" << QStringList{"write 2.JTN two elsewhere"}
                                      << QStringList{"one", "two elsewhere", "three"}
                                      << QStringList{"one", "two elsewhere", "three"} << 0 << QStringList{};
    QTest::newRow("typed back here, edited elsewhere") << "revert 2" << QStringList{"write 2.JTN two elsewhere"}
                                      << QStringList{"one", "two elsewhere", "three"}
                                      << QStringList{"one", "two elsewhere", "three"} << 0 << QStringList{};
    // An alarm set here and a text changed elsewhere do not overlap: both stay.
    QTest::newRow("alarm set here, edited elsewhere") << "alarm 2" << QStringList{"write 2.JTN two elsewhere"}
        << QStringList{"one", "two elsewhere", "three"}
        << QStringList{"one", "two elsewhere", "three"} << 0 << QStringList{};
    QTest::newRow("middle deleted, files moved down")
        << "" << QStringList{"remove 2.JTN", "move 3.JTN 2.JTN"}
        << QStringList{"one", "three"} << QStringList{"one", "three"} << 0 << QStringList{"two"};
    QTest::newRow("deleted elsewhere, edited here")
        << "edit 2" << QStringList{"remove 2.JTN", "move 3.JTN 2.JTN"}
        << QStringList{"one", "two here", "three"} << QStringList{"one", "two here", "three"} << 0 << QStringList{};
    QTest::newRow("new elsewhere") << "" << QStringList{"write 4.JTN four"}
                                   << QStringList{"one", "two", "three", "four"}
                                   << QStringList{"one", "two", "three", "four"} << 0 << QStringList{};
    // A copy that only adds to the note merges; one that would undo some of it comes in.
    QTest::newRow("conflict copy adding")
        << "" << QStringList{"write 2.sync-conflict-20241222-100249-WJS6BIW.JTN two older"}
        << QStringList{"one", "two older", "three"}
        << QStringList{"one", "two older", "three"} << 0 << QStringList{};
    QTest::newRow("conflict copy")
        << "" << QStringList{"write 2.sync-conflict-20241222-100249-WJS6BIW.JTN too"}
        << QStringList{"one", "two", "three", copy + "too"}
        << QStringList{"one", "two", "three", copy + "too"} << 0 << QStringList{};
    // Two writes at once, the older set aside: the note holds all of it and more.
    QTest::newRow("conflict copy of an older write")
        << "edit 2" << QStringList{"write 2.sync-conflict-20241222-100249-WJS6BIW.JTN two her"}
        << QStringList{"one", "two here", "three"} << QStringList{"one", "two here", "three"} << 0 << QStringList{};
    QTest::newRow("temporary file") << "" << QStringList{"write ~syncthing~2.JTN.tmp nothing"}
                                    << QStringList{"one", "two", "three"}
                                    << QStringList{"one", "two", "three"} << 0 << QStringList{};
}

void TestSyncDirectory::changesMadeElsewhere()
{
    QFETCH(QString, here);
    QFETCH(QStringList, elsewhere);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, saved);
    QFETCH(int, told);
    QFETCH(QStringList, kept);
    SyncRun run;
    QVERIFY(run.writeNote(1, "one") && run.writeNote(2, "two") && run.writeNote(3, "three"));
    QVERIFY(run.start());
    if (!here.isEmpty()) {
        const QString what = here.section(u' ', 0, 0);
        TfrmNote *w = run.note(here.section(u' ', 1).toInt());
        if (what == "edit") {
            w->txtNote->setPlainText("two here");
        } else if (what == "revert") {
            w->txtNote->setPlainText("two here");
            w->txtNote->setPlainText("two");
        } else if (what == "move") {
            w->setOuterBounds(w->restoredBounds().translated(40, 30));
            QApplication::processEvents();
        } else {
            run.state->notes.slot(w->slotNumber()).alarm = *DateTime::encode(2031, 1, 2, 9, 0);
            w->hintAndAlarmRefresh();
        }
    }
    // The reading at start, which may come while the start-up or the edits here run events.
    QTRY_VERIFY_WITH_TIMEOUT(run.main->directoryWatcher()->hasReadOnce(), 2000);
    for (const QString &step : elsewhere) {
        const QStringList f = step.split(' ');
        if (f.at(0) == "write")
            QVERIFY(Arrive(run, f.at(1), f.mid(2).join(' ')));
        else if (f.at(0) == "remove")
            QVERIFY(QFile::remove(run.path() + f.at(1)));
        else
            QVERIFY(QFile::rename(run.path() + f.at(1), run.path() + f.at(2)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Texts(run), shown, 2000);
    QCOMPARE(run.main->noteWindows().list().itemCount(), shown.size());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(run.path() + "2.sync-conflict-20241222-100249-WJS6BIW.JTN"), 2000);
    QTest::qWait(50);
    // No box takes the keys the user may be typing: the tray says it, marked until the
    // kept note is seen.
    for (const auto &m : run.prompter.messages)
        QVERIFY2(!m.text.contains(NoteDirectoryWatcher::conflictMark().trimmed()), qPrintable(m.text));
    QVERIFY(run.main->trayIcon());
    QCOMPARE(run.main->trayIcon()->toolTip().count(u"Kept from another machine"), told);
    if (told > 0)
        QVERIFY(run.main->trayIcon()->isMarked());
    QStringList inDeleted;
    for (const QString &name : QDir(run.path() + "Deleted").entryList(QDir::Files, QDir::Name))
        inDeleted << name.section(u' ', 1).section(u'.', 0, 0);
    QCOMPARE(inDeleted, kept);
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), saved);
}

void TestSyncDirectory::editedElsewhereTakesBoundsAndAlarm()
{
    SyncRun run;
    QVERIFY(run.writeNote(1, "one"));
    QVERIFY(run.start());
    NoteRecord r;
    r.text = "one\nmore";
    r.bounds = QRect(120, 130, 320, 240);
    r.state = 0;
    r.updated = *DateTime::encode(2024, 5, 6, 11, 0);
    r.alarm = *DateTime::encode(2024, 5, 7, 9, 30);
    r.repeat = "10100000";
    const QString temp = run.path() + ".syncthing.1.JTN.tmp";
    QVERIFY(WriteFile(temp, FormatNoteFile(r)));
    QVERIFY(QFile::remove(run.path() + "1.JTN") && QFile::rename(temp, run.path() + "1.JTN"));
    QTRY_COMPARE_WITH_TIMEOUT(run.note(1)->noteText(), QString("one\nmore"), 2000);
    QCOMPARE(run.note(1)->restoredBounds(), r.bounds);
    const NoteEntry &slot = run.state->notes.slot(1);
    QCOMPARE(slot.alarm.minuteStamp(), QString("202405070930"));
    QCOMPARE(slot.repeat, QString("10100000"));
    QCOMPARE(slot.updated.minuteStamp(), QString("202405061100"));
}

void TestSyncDirectory::saveRightAfterAnOutsideWrite_data()
{
    QTest::addColumn<bool>("editedHere");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("unchanged here") << false << QStringList{"one", "two elsewhere"};
    QTest::newRow("changed here") << true
                                  << QStringList{"one", "two here", NoteDirectoryWatcher::conflictMark() + "two elsewhere"};
}

void TestSyncDirectory::saveRightAfterAnOutsideWrite()
{
    // Written in place under the running program, and the program ends before it looked.
    QFETCH(bool, editedHere);
    QFETCH(QStringList, saved);
    SyncRun run;
    QVERIFY(run.writeNote(1, "one") && run.writeNote(2, "two"));
    QVERIFY(run.start());
    if (editedHere)
        run.note(2)->txtNote->setPlainText("two here");
    QVERIFY(run.writeNote(2, "two elsewhere"));
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), saved);
}

void TestSyncDirectory::typedNoteReachesItsFile_data()
{
    QTest::addColumn<bool>("synchronised");   // the directory holds Syncthing's marker
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("newNote");        // typed in a note made by New Note, else in note 2
    QTest::newRow("synchronised") << true << false << false;
    QTest::newRow("synchronised, new note") << true << false << true;
    QTest::newRow("alone") << false << false << false;
    QTest::newRow("alone, new note") << false << false << true;
    QTest::newRow("synchronised, read-only medium") << true << true << false;
}

void TestSyncDirectory::typedNoteReachesItsFile()
{
    QFETCH(bool, synchronised);
    QFETCH(bool, readOnly);
    QFETCH(bool, newNote);
    SyncRun run;
    if (synchronised)
        QVERIFY(QDir(run.path()).mkdir(".stfolder"));
    QVERIFY(run.writeNote(1, "one") && run.writeNote(2, "two"));
    const QByteArray one = run.file(1);
    const QByteArray two = run.file(2);
    QVERIFY(run.start(readOnly));
    int slot = 2;
    if (newNote) {
        run.main->btnNewClick();
        slot = run.state->notes.count();
        QCOMPARE(slot, 3);
    }
    run.note(slot)->txtNote->setPlainText("typed here");
    const bool live = synchronised && !readOnly;
    QByteArray written;
    if (live) {
        QTRY_VERIFY_WITH_TIMEOUT(ParseNoteFile(run.file(slot), DateTime()).note.text == "typed here", 2000);
        written = run.file(slot);
        // Our own write is not taken for another machine's.
        QTest::qWait(run.timings.settleMs * 4);
    } else {
        QTest::qWait(run.timings.quietMs * 3);
    }
    QStringList shown{"one", "typed here"};
    if (newNote)
        shown = QStringList{"one", "two", "typed here"};
    QCOMPARE(Texts(run), shown);
    QCOMPARE(run.main->noteWindows().list().itemCount(), shown.size());
    for (const auto &m : run.prompter.messages)
        QVERIFY2(!m.text.contains(NoteDirectoryWatcher::conflictMark().trimmed()), qPrintable(m.text));
    // Only the note typed in is written while the program runs.
    QCOMPARE(run.file(1), one);
    QCOMPARE(run.file(2), live && !newNote ? written : two);
    if (newNote && !live)
        QVERIFY(!QFile::exists(run.path() + NoteFileName(3)));
    const auto identity = [&](int n) {
        struct stat st{};
        ::stat(QFile::encodeName(run.path() + NoteFileName(n)).constData(), &st);
        return std::pair(st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    const int files = newNote && live ? 3 : 2;
    QList<std::pair<ino_t, qint64>> before;
    for (int n = 1; n <= files; ++n)
        before << identity(n);
    run.main->FormCloseQuery();
    if (live) {
        QCOMPARE(run.file(slot), written);   // the bytes the shutdown writes
        // Files that hold their bytes already are not written again: a new time alone
        // would go to the other machines.
        for (int n = 1; n <= files; ++n)
            QVERIFY2(identity(n) == before.at(n - 1), qPrintable(NoteFileName(n)));
    }
    const QStringList loaded{"one", "two"};
    QCOMPARE(Saved(run), readOnly ? loaded : shown);
}

void TestSyncDirectory::liveWriteLeavesAChangeElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere");   // what happens to 2.JTN while note 2 is being typed in
    QTest::addColumn<QStringList>("files");   // the notes in the files while the program still runs
    QTest::newRow("rewritten") << "write"
                               << QStringList{"one", "two here", NoteDirectoryWatcher::conflictMark() + "two elsewhere"};
    QTest::newRow("removed") << "remove" << QStringList{"one", "two here"};
    // Syncthing has begun to bring in another version, and then gives up.
    QTest::newRow("arriving") << "arrive" << QStringList{"one", "two here"};
}

void TestSyncDirectory::liveWritePassesATemporaryFileGivenUp()
{
    SyncRun run;
    QVERIFY(StartShared(run));
    run.note(2)->txtNote->setPlainText("two here");
    // Left by a pull Syncthing gave up a minute ago: no version is on its way.
    QFile temp(run.path() + ".syncthing.2.JTN.tmp");
    QVERIFY(temp.open(QIODevice::WriteOnly));
    QVERIFY(temp.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    temp.close();
    QCOMPARE(run.main->store().writeLive(run.state->notes, 2), NoteStore::LiveWrite::Written);
    QCOMPARE(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two here"));
}

void TestSyncDirectory::liveWriteLeavesAChangeElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(QStringList, files);
    SyncRun run;
    QVERIFY(StartShared(run));
    run.note(2)->txtNote->setPlainText("two here");
    if (elsewhere == "write")
        QVERIFY(Arrive(run, "2.JTN", "two elsewhere"));
    else if (elsewhere == "remove")
        QVERIFY(QFile::remove(run.path() + "2.JTN"));
    else
        QVERIFY(QFile(run.path() + ".syncthing.2.JTN.tmp").open(QIODevice::WriteOnly));
    // Before the program has looked at the directory again.
    QCOMPARE(run.main->store().writeLive(run.state->notes, 2), NoteStore::LiveWrite::ChangedElsewhere);
    if (elsewhere == "write")
        QCOMPARE(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two elsewhere"));
    else if (elsewhere == "remove")
        QVERIFY(!QFile::exists(run.path() + "2.JTN"));
    if (elsewhere == "arrive") {
        QTest::qWait(run.timings.quietMs * 3);
        QCOMPARE(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two"));
        QVERIFY(QFile::remove(run.path() + ".syncthing.2.JTN.tmp"));
    }
    // Once taken in, both texts reach the files while the program runs.
    QTRY_COMPARE_WITH_TIMEOUT(Saved(run), files, 4000);
    QCOMPARE(Texts(run), files);
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), files);
}

void TestSyncDirectory::liveWriteRacesSyncthingsRename()
{
    SyncRun run;
    QVERIFY(StartShared(run));
    // The same size both ways, as an edit of the same note on two machines often is.
    run.note(2)->txtNote->setPlainText("two here");
    const QString path = run.path() + "2.JTN";
    bool arrived = false;
    // After the program's last look, just before its rename.
    run.main->store().setBeforeReplace([&](const QString &target) {
        if (target == path && !arrived)
            arrived = RenameInto(run, "2.JTN", "two away");
    });
    const NoteStore::LiveWrite result = run.main->store().writeLive(run.state->notes, 2);
    QVERIFY(arrived);
    QVERIFY(Retime(path));
    QCOMPARE(result, NoteStore::LiveWrite::ChangedElsewhere);
    // The other version stands as Syncthing put it, and has its record right.
    QCOMPARE(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two away"));
    const QStringList both{"one", "two here", NoteDirectoryWatcher::conflictMark() + "two away"};
    QTRY_COMPARE_WITH_TIMEOUT(Saved(run), both, 4000);
    QCOMPARE(Texts(run), both);
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), both);
    QVERIFY(QDir(run.path()).entryList({".jotpad-saving-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestSyncDirectory::otherVersionRightAfterALiveWrite()
{
    // Syncthing may remove our freshly written file and put the other machine's in its
    // place without a conflict copy: a version arriving right after our write is taken
    // as made at the same time, and both are kept.
    SyncRun run;
    QVERIFY(StartShared(run));
    run.note(2)->txtNote->setPlainText("two here");
    QTRY_COMPARE_WITH_TIMEOUT(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two here"), 4000);
    QVERIFY(Arrive(run, "2.JTN", "two away"));
    const QStringList both{"one", "two here", NoteDirectoryWatcher::conflictMark() + "two away"};
    QTRY_COMPARE_WITH_TIMEOUT(Texts(run), both, 4000);
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), both);
}

void TestSyncDirectory::mergeKeepsTheCaret()
{
    // The user types in the middle of a note while the other machine's changes to its
    // first and last lines come in: they merge, and the next keys land where the caret was.
    SyncRun run;
    QVERIFY(QDir(run.path()).mkdir(".stfolder"));
    QVERIFY(run.writeNote(1, "alpha\nbeta\ngamma\ndelta\nepsilon"));
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(run.main->directoryWatcher()->hasReadOnce(), 2000);
    TfrmNote *w = run.note(1);
    QTextCursor c = w->txtNote->textCursor();
    c.setPosition(int(QString("alpha\nbeta\ngam").size()));
    w->txtNote->setTextCursor(c);
    QTest::keyClicks(w->txtNote, "xx");
    QVERIFY(Arrive(run, "1.JTN", "ALPHA\nbeta\ngamma\ndelta\nepsilon, from elsewhere"));
    const QString merged = "ALPHA\nbeta\ngamxxma\ndelta\nepsilon, from elsewhere";
    QTRY_COMPARE_WITH_TIMEOUT(Texts(run), QStringList{merged}, 4000);
    QCOMPARE(w->txtNote->textCursor().position(), int(QString("ALPHA\nbeta\ngamxx").size()));
    QTest::keyClicks(w->txtNote, "yy");
    QCOMPARE(w->noteText(), QString("ALPHA\nbeta\ngamxxyyma\ndelta\nepsilon, from elsewhere"));
    // The merge reaches the file for the other machine.
    QTRY_COMPARE_WITH_TIMEOUT(ParseNoteFile(run.file(1), DateTime()).note.text, w->noteText(), 4000);
    for (const auto &m : run.prompter.messages)
        QVERIFY2(!m.text.contains(NoteDirectoryWatcher::conflictMark().trimmed()), qPrintable(m.text));
    const QString typed = w->noteText();
    run.main->FormCloseQuery();
    QCOMPARE(Saved(run), QStringList{typed});
}

// Acts as Syncthing does an instant after our rename has put a new file at path.
std::thread AfterOurRename(const QString &path, std::function<void()> act)
{
    return std::thread([path, act = std::move(act), before = InodeOf(path)] {
        QDeadlineTimer deadline(2000);
        while (InodeOf(path) == before && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        act();
    });
}

void TestSyncDirectory::shutdownSaveRacesSyncthingsRename_data()
{
    QTest::addColumn<bool>("arrives");   // another version renamed in just before ours, or only the time set
    QTest::newRow("another version arrives") << true;
    QTest::newRow("only the time is set") << false;
}

void TestSyncDirectory::shutdownSaveRacesSyncthingsRename()
{
    QFETCH(bool, arrives);
    SyncRun run;
    QVERIFY(StartShared(run));
    run.note(2)->txtNote->setPlainText("two here");
    const QString path = run.path() + "2.JTN";
    // Syncthing sets the time as soon as its rename is done; by then ours has landed.
    std::atomic<bool> retimed{false};
    std::thread syncthing;
    run.main->store().setBeforeReplace([&](const QString &target) {
        if (target != path || syncthing.joinable())
            return;
        if (arrives)
            QVERIFY(RenameInto(run, "2.JTN", "two away"));
        syncthing = AfterOurRename(path, [&] { retimed = Retime(path); });
    });
    run.main->FormCloseQuery();
    QVERIFY(syncthing.joinable());
    syncthing.join();
    QVERIFY(retimed);
    QStringList saved{"one", "two here"};
    if (arrives)
        saved << "two away";
    QCOMPARE(Saved(run), saved);
    // Written again, so that Syncthing sees it is not the version it brought in.
    QVERIFY(ModifiedAt(path) != OtherMachineTime);
    QCOMPARE(ParseNoteFile(run.file(2), DateTime()).note.text, QString("two here"));
    QVERIFY(QDir(run.path()).entryList({".jotpad-saving-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestSyncDirectory::shutdownSaveReplacedRightAfter()
{
    // Syncthing looked at the old file before our rename and replaces what is there
    // after it: our version is gone from its place, and comes back beside the other.
    SyncRun run;
    QVERIFY(StartShared(run));
    run.note(2)->txtNote->setPlainText("two here");
    const QString path = run.path() + "2.JTN";
    std::atomic<bool> replaced{false};
    std::thread syncthing;
    run.main->store().setBeforeReplace([&](const QString &target) {
        if (target != path || syncthing.joinable())
            return;
        syncthing = AfterOurRename(path, [&] { replaced = RenameInto(run, "2.JTN", "two away"); });
    });
    run.main->FormCloseQuery();
    QVERIFY(syncthing.joinable());
    syncthing.join();
    QVERIFY(replaced);
    QCOMPARE(Saved(run), QStringList({"one", "two away", "two here"}));
    QVERIFY(QDir(run.path()).entryList({".jotpad-saving-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_MAIN(TestSyncDirectory)
#include "test_syncdirectory.moc"
