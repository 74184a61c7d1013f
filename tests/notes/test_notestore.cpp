/*
 * Exercises NoteStore against real files in a temporary directory and checks what lies on disk
 * after loading, deleting and saving. A Run joins the store under test to a note table and fake
 * views: a test puts files in place, start() loads them into slots, the test edits or deletes, and
 * save() writes the slots back as numbered files. Results are read from disk, with loadAll() using
 * a second store that knows nothing of the run. Links, modes, groups and write failures are
 * produced with POSIX calls and real limits, so the outcome depends on the file system and the
 * user's rights.
 */
#include "notes/NoteStore.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"
#include "tests/support/DiskFull.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The one clock reading given to parsing and to new notes, so that results do not depend on the
// day the tests run.
const DateTime Now = *DateTime::encode(2026, 12, 22, 5, 0);

// A program directory with its files, the store, and the note windows of a run.
struct Run
{
    // Must stay above dir, which is initialised from its path: members are initialised in the
    // order they are declared. The directory and what is in it go when the Run ends.
    QTemporaryDir tmp;
    // Ends in a slash, so that a file name can be appended directly.
    QString dir = tmp.path() + "/";
    std::unique_ptr<NoteStore> store;
    NoteBook table;
    // The table's slots point to these objects. Holding them by pointer keeps their addresses
    // fixed while the vector grows, and the view of a removed note stays alive here.
    std::vector<std::unique_ptr<FakeView>> views;

    // Loads from 1 upwards and stops at the first file that does not parse, so slot n shows file n
    // and later files stay unloaded. With 2.JTN of three damaged, only slot 1 is filled.
    void start(bool readOnly = false)
    {
        store = std::make_unique<NoteStore>(dir, readOnly);
        const int files = store->countNoteFiles();
        for (int n = 1; n <= files; ++n) {
            const NoteParse p = store->load(n, Now);
            if (!p.ok)
                break;
            addNote(p.note.text);
            // Comes after addNote(), when count() is the number of the slot just added; this ties
            // that slot to file n.
            store->noteShown(table, table.count(), n);   // as the loader tells it
        }
    }
    // A test that calls this directly gets a note with no file behind it, since noteShown() is
    // left to start().
    void addNote(const QString &text)
    {
        views.push_back(std::make_unique<FakeView>(text));
        AddNote(table, *views.back(), Now);
    }
    // Changes the view's text only. The slot's other fields, such as updated, stay as they are, so
    // a save has to find the change through the view. The cast holds because addNote() puts
    // nothing but FakeViews in the table.
    void setText(int slot, const QString &text) { static_cast<FakeView *>(table.slot(slot).view)->m_text = text; }
    void removeNote(int slot)
    {
        // The store goes first because it needs the slot number and the count from before the
        // removal; once the table has closed the gap, the same number means another note.
        store->deleteAndRenumber(slot, table.count());
        table.remove(table.idAt(slot));
    }
    // As shutdown drives the writer; stops at the first failure.
    bool save()
    {
        // Numbering starts again at 1 for every save. After a complete one the field is one past
        // the last number used: two notes with text leave it at 3.
        table.nextFileNumber = 1;
        table.saving = true;
        return store->saveAll(table);
    }
    // What a fresh start loads.
    QStringList loadAll() const
    {
        // A new store has no memory of what the run loaded or wrote. Loading ends at a gap or a
        // damaged file, so comparing the texts also checks that the numbering is unbroken.
        NoteStore fresh(dir, false);
        QStringList texts;
        const int files = fresh.countNoteFiles();
        for (int n = 1; n <= files; ++n) {
            const NoteParse p = fresh.load(n, Now);
            if (!p.ok)
                break;
            texts << p.note.text;
        }
        return texts;
    }
    // Names beginning with a dot are listed too, so a forgotten temporary file makes an exact
    // comparison fail. The expected lists depend on the order: '-' sorts before '.', hence
    // 2-kept.JTN before 2.JTN.
    QStringList entries() const { return EntryNames(dir); }
};

} // namespace

// Qt Test runs each private slot as a test and calls X_data() before X(), which then runs once for
// each row. No state is shared between tests, as each builds its own Run and with it a new
// directory.
class TestNoteStore : public QObject
{
    Q_OBJECT
private slots:
    void counting_data();
    void counting();
    void saveNumbersTheNotesInSlotOrder_data();
    void saveNumbersTheNotesInSlotOrder();
    void readOnlyMediumTouchesNothing();
    void deleteRenumbers_data();
    void deleteRenumbers();
    void deleteAllRemovesTheFiles();
    void unloadedFilesSurvive_data();
    void unloadedFilesSurvive();
    void deletingNextToAnUnloadedFile();
    void failedWriteKeepsPreviousFiles_data();
    void failedWriteKeepsPreviousFiles();
    void saveKeepsTheFileMode_data();
    void saveKeepsTheFileMode();
    void saveKeepsTheGroup();
    void noLinkFollowedAtATemporaryName_data();
    void noLinkFollowedAtATemporaryName();
    void noteKeptThroughALink_data();
    void noteKeptThroughALink();
    void linkWithinTheProgramDirectoryIsReplaced();
    void leftoversOfASaveRemovedAtStart();
    void sameBytesKeptAsideOnce();
    void changedElsewhereKeptAsANote_data();
    void changedElsewhereKeptAsANote();
    void fileHoldingItsBytesLeftAlone_data();
    void fileHoldingItsBytesLeftAlone();
    void fileChangedBeforeTheCommitStillSaved_data();
    void fileChangedBeforeTheCommitStillSaved();
    void saveTakesTheTextsOfChangedNotesOnly_data();
    void saveTakesTheTextsOfChangedNotesOnly();
};

void TestNoteStore::counting_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << QStringList{} << 0;
    QTest::newRow("three") << QStringList{"1.JTN", "2.JTN", "3.JTN"} << 3;
    // Counting ends at the first missing number, so 3.JTN is not reached.
    QTest::newRow("gap") << QStringList{"1.JTN", "3.JTN"} << 1;
    QTest::newRow("no first") << QStringList{"2.JTN"} << 0;
    QTest::newRow("any case") << QStringList{"1.jtn", "2.Jtn"} << 2;
    // Two files more than the limit, so that the count must end at 100 because of the limit and
    // not for lack of files.
    QStringList many;
    for (int i = 1; i <= 102; ++i)
        many << NoteFileName(i);
    QTest::newRow("at most 100") << many << 100;
}

void TestNoteStore::counting()
{
    QFETCH(QStringList, files);
    QFETCH(int, count);
    Run run;
    for (const QString &f : files)
        QVERIFY(WriteFile(run.dir + f, NoteBytes(f)));
    run.start();
    // The table has to agree with the count, so a name such as 2.Jtn must be found by load() as
    // well as by the counting.
    QCOMPARE(run.store->countNoteFiles(), count);
    QCOMPARE(run.table.count(), count);
}

void TestNoteStore::saveNumbersTheNotesInSlotOrder_data()
{
    QTest::addColumn<QStringList>("before");   // files at start
    QTest::addColumn<QStringList>("atSave");   // texts of slots 1.. at shutdown
    QTest::addColumn<QStringList>("after");    // what the next start loads
    QTest::newRow("unchanged") << QStringList{"A", "B"} << QStringList{"A", "B"} << QStringList{"A", "B"};
    // An empty slot uses up no number: C moves from 3.JTN to 2.JTN, and the old 3.JTN has to go.
    QTest::newRow("empty note leaves no file") << QStringList{"A", "B", "C"} << QStringList{"A", "", "C"}
                                               << QStringList{"A", "C"};
    QTest::newRow("all empty") << QStringList{"A", "B"} << QStringList{"", ""} << QStringList{};
    QTest::newRow("new notes") << QStringList{} << QStringList{"x", "", "y"} << QStringList{"x", "y"};
    // Lines of several hundred characters must come back neither cut nor wrapped.
    QTest::newRow("long lines whole") << QStringList{QString(300, 'a') + "\n" + QString(1000, 'b')}
                                      << QStringList{QString(300, 'c') + "\nend"}
                                      << QStringList{QString(300, 'c') + "\nend"};
}

void TestNoteStore::saveNumbersTheNotesInSlotOrder()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, atSave);
    QFETCH(QStringList, after);
    Run run;
    for (int i = 0; i < before.size(); ++i)
        QVERIFY(WriteFile(run.dir + NoteFileName(i + 1), NoteBytes(before[i])));
    run.start();
    QCOMPARE(run.table.count(), int(before.size()));
    // The first texts go into the loaded notes, and those beyond the table's count become new
    // notes without a file.
    for (int s = 1; s <= atSave.size(); ++s) {
        if (s <= run.table.count())
            run.setText(s, atSave[s - 1]);
        else
            run.addNote(atSave[s - 1]);
    }
    QVERIFY(run.save());
    QCOMPARE(run.table.nextFileNumber, int(after.size()) + 1);
    QCOMPARE(run.loadAll(), after);
    QStringList files;
    for (int i = 1; i <= after.size(); ++i)
        files << NoteFileName(i);
    QCOMPARE(run.entries(), files);   // nothing else left behind
}

void TestNoteStore::readOnlyMediumTouchesNothing()
{
    Run run;
    for (int i = 1; i <= 3; ++i)
        QVERIFY(WriteFile(run.dir + NoteFileName(i), NoteBytes(QString::number(i))));
    run.start(true);
    QCOMPARE(run.table.count(), 3);
    // Deleting one note, deleting all and saving are each tried; on a read-only store none of them
    // may alter the directory.
    run.removeNote(1);
    run.store->deleteAll(2);
    run.setText(1, "");
    run.addNote("new");
    QVERIFY(run.save());
    // The slots now hold an empty text, "3" and "new": removing the first note left "2" and "3",
    // and "2" was then emptied. deleteAll() was handed only a number and did not change the table.
    // Two notes with text take numbers 1 and 2, so the next is 3.
    QCOMPARE(run.table.nextFileNumber, 3);   // counted as if written
    QCOMPARE(run.loadAll(), (QStringList{"1", "2", "3"}));
    QCOMPARE(run.entries(), (QStringList{"1.JTN", "2.JTN", "3.JTN"}));
}

void TestNoteStore::deleteRenumbers_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("after");
    // Each text is the file's original number, so the list shows which files moved: 2.JTN goes,
    // 3.JTN becomes 2.JTN and 4.JTN becomes 3.JTN.
    QTest::newRow("second of four") << 4 << 2 << QStringList{"1", "3", "4"};
    QTest::newRow("first") << 3 << 1 << QStringList{"2", "3"};
    QTest::newRow("last") << 3 << 3 << QStringList{"1", "2"};
    QTest::newRow("only") << 1 << 1 << QStringList{};
}

void TestNoteStore::deleteRenumbers()
{
    QFETCH(int, files);
    QFETCH(int, slot);
    QFETCH(QStringList, after);
    Run run;
    for (int i = 1; i <= files; ++i) {
        QVERIFY(WriteFile(run.dir + NoteFileName(i), NoteBytes(QString::number(i))));
        // Renaming and removing need write permission on the directory, not on the file, so this
        // mode must not stop the renumbering.
        QFile::setPermissions(run.dir + NoteFileName(i), QFile::ReadOwner);   // read-only files too
    }
    run.start();
    run.removeNote(slot);
    QCOMPARE(run.loadAll(), after);
    QCOMPARE(run.entries().size(), after.size());
    // The moved files stay this run's: the next save replaces them in place.
    if (!after.isEmpty()) {
        // The expected text changes along with the note. When the only note was deleted there is
        // no slot 1, hence the check for an empty list.
        run.setText(1, "changed");
        after[0] = "changed";
    }
    QVERIFY(run.save());
    QCOMPARE(run.loadAll(), after);
    // Had the store lost track of the files it renamed, it would take them for someone else's and
    // keep them aside during this save.
    QVERIFY(run.store->movedAside().isEmpty());
}

void TestNoteStore::deleteAllRemovesTheFiles()
{
    // 3.JTN fails to load; the note in slot 3 is new. Delete All removes the two
    // loaded files and keeps the damaged one out of the numbering.
    Run run;
    const QByteArray damaged = "{*   0   0 100 1000199702301405";
    QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("1")));
    QVERIFY(WriteFile(run.dir + "2.JTN", NoteBytes("2")));
    QVERIFY(WriteFile(run.dir + "3.JTN", damaged));
    run.start();
    // Loading stopped at the damaged third file, so the note added next takes slot 3 without
    // owning 3.JTN.
    QCOMPARE(run.table.count(), 2);
    run.addNote("new");
    // The 3 covers the new note's slot, so the range deleted includes the number of a file that
    // was never loaded.
    run.store->deleteAll(3);
    QCOMPARE(run.entries(), QStringList{"3-kept.JTN"});
    QCOMPARE(ReadFile(run.dir + "3-kept.JTN"), damaged);
}

void TestNoteStore::unloadedFilesSurvive_data()
{
    QTest::addColumn<QByteArray>("second");     // bytes of 2.JTN, or empty for none
    QTest::addColumn<QByteArray>("third");
    QTest::addColumn<QString>("keptName");
    QTest::addColumn<QByteArray>("keptBytes");
    const QByteArray damaged = "x\r\n\r\n{*   0   0 100 1000199713071405000101010101" "00000000*}";
    // With 2.JTN missing, 3.JTN is not loaded. The new third note needs its number, so the file
    // there has to move aside first.
    QTest::newRow("gap before 3.JTN") << QByteArray() << NoteBytes("three") << "3-kept.JTN" << NoteBytes("three");
    // Loading ends at the damaged file, which leaves 3.JTN unloaded as well; this row checks the
    // name and bytes of the damaged one only.
    QTest::newRow("damaged 2.JTN") << damaged << NoteBytes("three") << "2-kept.JTN" << damaged;
}

void TestNoteStore::unloadedFilesSurvive()
{
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, third);
    QFETCH(QString, keptName);
    QFETCH(QByteArray, keptBytes);
    Run run;
    QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("one")));
    if (!second.isEmpty())
        QVERIFY(WriteFile(run.dir + "2.JTN", second));
    QVERIFY(WriteFile(run.dir + "3.JTN", third));
    run.start();
    QCOMPARE(run.table.count(), 1);
    run.addNote("new two");
    run.addNote("new three");
    QVERIFY(run.save());
    QCOMPARE(run.loadAll(), (QStringList{"one", "new two", "new three"}));
    QCOMPARE(ReadFile(run.dir + keptName), keptBytes);
    QVERIFY(run.store->movedAside().contains(run.dir + keptName));
    // A kept file whose name was digits and .JTN, in any case, could be counted as a note at the
    // next start.
    QVERIFY(!QRegularExpression(R"(^\d+\.jtn$)", QRegularExpression::CaseInsensitiveOption)
                 .match(keptName).hasMatch());
}

void TestNoteStore::deletingNextToAnUnloadedFile()
{
    // 3.JTN was never loaded: deleting notes around it neither removes it nor
    // renames a note file over it; a directory in the numbering is moved aside.
    // With the gap closed, the stranger comes back as a note of its own.
    Run run;
    QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("one")));
    QVERIFY(QDir(run.dir).mkdir("2.JTN"));
    QVERIFY(WriteFile(run.dir + "3.JTN", NoteBytes("stranger")));
    run.start();
    QCOMPARE(run.table.count(), 1);
    run.addNote("two");
    run.addNote("three");
    run.removeNote(1);
    // Slot 3 is a new note and this file is not its own, so deleting slot 1 must not shift the
    // file down to 2.JTN.
    QCOMPARE(ReadFile(run.dir + "3.JTN"), NoteBytes("stranger"));
    QVERIFY(run.save());
    // The two new notes take 1.JTN and 2.JTN, for which the directory makes way. The untouched
    // 3.JTN then follows without a gap and loads as the third note.
    QCOMPARE(run.loadAll(), (QStringList{"two", "three", "stranger"}));
    QVERIFY(QFileInfo(run.dir + "2-kept.JTN").isDir());
    QCOMPARE(ReadFile(run.dir + "3.JTN"), NoteBytes("stranger"));
}

void TestNoteStore::failedWriteKeepsPreviousFiles_data()
{
    // Slot 2 holds a note too large for the disk; shutdown stops there.
    QTest::addColumn<QStringList>("atSave");
    QTest::addColumn<QStringList>("after");
    // Far beyond the 4096 bytes that the test allows a file, while the other notes fit easily.
    const QString big(20000, 'B');
    // The first note is already in its new form when the second fails. The third is not attempted,
    // though it would fit, and its old file stays.
    QTest::newRow("fails at the second") << QStringList{"new 1", big, "new 3"} << QStringList{"new 1", "old 2", "old 3"};
    // The emptied first note still loses its file although the save fails, and the files of the
    // slots not saved close up: old 2 becomes 1.JTN and old 3 becomes 2.JTN.
    QTest::newRow("empty first") << QStringList{"", big, "new 3"} << QStringList{"old 2", "old 3"};
    QTest::newRow("fails at the first") << QStringList{big, "new 2", "new 3"} << QStringList{"old 1", "old 2", "old 3"};
    // The fourth note comes after the failure and has no earlier file to fall back on, so it does
    // not appear in the result.
    QTest::newRow("new note before") << QStringList{"new 1", big, "new 3", "added"}
                                     << QStringList{"new 1", "old 2", "old 3"};
}

void TestNoteStore::failedWriteKeepsPreviousFiles()
{
    QFETCH(QStringList, atSave);
    QFETCH(QStringList, after);
    Run run;
    for (int i = 1; i <= 3; ++i)
        QVERIFY(WriteFile(run.dir + NoteFileName(i), NoteBytes("old " + QString::number(i))));
    run.start();
    for (int s = 1; s <= atSave.size(); ++s) {
        if (s <= run.table.count())
            run.setText(s, atSave[s - 1]);
        else
            run.addNote(atSave[s - 1]);
    }

    // The disk fills up: no file may grow beyond 4 KiB.
    bool saved{};
    {
        // The braces confine this object to the save, and the checks below run after it is
        // destroyed. ok() is tested first because without a working limit the large note would
        // simply be written.
        orvane::testing::DiskFullAfter full(4096);
        QVERIFY(full.ok());
        saved = run.save();
    }

    QVERIFY(!saved);
    QCOMPARE(run.loadAll(), after);
    // Only numbered note files may remain, so a failed save must leave behind neither temporary
    // nor kept files.
    for (const QString &e : run.entries())
        QVERIFY2(QRegularExpression(R"(^\d+\.JTN$)").match(e).hasMatch(), qPrintable(e));
}

namespace {
// Uses lstat, so a link reports its own mode and not its target's. On failure it returns 07777,
// which no row expects, so a missing file fails the comparison.
mode_t ModeOf(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}
} // namespace

void TestNoteStore::saveKeepsTheFileMode_data()
{
    // Modes of the files at start, the texts at shutdown, the modes after the save.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QStringList>("atSave");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("owner only") << QList<int>{0600} << QStringList{"a"} << QList<int>{0600};
    QTest::newRow("group reads") << QList<int>{0640, 0600} << QStringList{"a", "b"} << QList<int>{0640, 0600};
    QTest::newRow("changed text") << QList<int>{0600} << QStringList{"changed"} << QList<int>{0600};
    // The mode belongs to the note and not to the number: b moves from 2.JTN to 1.JTN and brings
    // 0600 with it, instead of taking the 0644 of the file it replaces.
    QTest::newRow("follows its note") << QList<int>{0644, 0600} << QStringList{"", "b"} << QList<int>{0600};
    // An ordinary new file would get 0644 under the mask 022 that the test sets, so 0600 here has
    // to come from the notes already present.
    QTest::newRow("new note as the others") << QList<int>{0600} << QStringList{"a", "new"} << QList<int>{0600, 0600};
    // With no other note to go by, a new file is still readable by its owner only.
    QTest::newRow("new note alone") << QList<int>{} << QStringList{"new"} << QList<int>{0600};
}

void TestNoteStore::saveKeepsTheFileMode()
{
    QFETCH(QList<int>, before);
    QFETCH(QStringList, atSave);
    QFETCH(QList<int>, after);
    // The mask applies to the whole process and affects the mode of new files; a fixed value makes
    // the expected modes independent of the caller's environment.
    const mode_t oldMask = ::umask(022);
    Run run;
    for (int i = 0; i < before.size(); ++i) {
        const QString path = run.dir + NoteFileName(i + 1);
        // Gives the texts "a", "b" and so on, the same as in the rows, so a note whose text
        // matches is saved unchanged.
        QVERIFY(WriteFile(path, NoteBytes(QString(QChar('a' + i)))));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before[i])) == 0);
    }
    run.start();
    for (int s = 1; s <= atSave.size(); ++s) {
        if (s <= run.table.count())
            run.setText(s, atSave[s - 1]);
        else
            run.addNote(atSave[s - 1]);
    }
    // The result is kept for later because a failing QVERIFY returns at once, which would skip
    // putting the old mask back.
    const bool saved = run.save();
    ::umask(oldMask);
    QVERIFY(saved);
    QCOMPARE(run.entries().size(), after.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(ModeOf(run.dir + NoteFileName(i + 1)), mode_t(after[i]));
}

void TestNoteStore::saveKeepsTheGroup()
{
    // A group other than the process's own, one the user may give a file.
    gid_t other = gid_t(-1);
    // Root may give a file to any group, so a well-known name is looked up. Other users can only
    // give it to a group they belong to, so their own list is searched.
    if (::geteuid() == 0) {
        if (const group *g = ::getgrnam("nogroup"))
            other = g->gr_gid;
    } else {
        gid_t groups[64];
        // On an error the result is -1, the loop does not run, and the test is skipped as if there
        // were no second group.
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid())
                other = groups[i];
    }
    // To chown this value means "leave unchanged", so going on with it would test nothing.
    if (other == gid_t(-1))
        QSKIP("no second group to give the note file");
    Run run;
    const QString path = run.dir + "1.JTN";
    QVERIFY(WriteFile(path, NoteBytes("shared")));
    QVERIFY(::chown(QFile::encodeName(path).constData(), uid_t(-1), other) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    run.start();
    // The text has to change so that the file is really replaced; one left alone would keep its
    // group without any effort by the store.
    run.setText(1, "shared, changed");
    QVERIFY(run.save());
    struct stat st{};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(st.st_gid, other);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestNoteStore::noLinkFollowedAtATemporaryName_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("dangling") << false;
    QTest::newRow("to a file") << true;
}

void TestNoteStore::noLinkFollowedAtATemporaryName()
{
    QFETCH(bool, targetExists);
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    if (targetExists)
        QVERIFY(WriteFile(victim, "precious"));
    Run run;
    QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("mine")));
    // Both temporary names are occupied, as two notes are about to be saved; writing through
    // either link would reach the file outside.
    for (int n = 1; n <= 2; ++n)
        QVERIFY(QFile::link(victim, run.dir + QString(".jotpad-saving-%1.tmp").arg(n)));
    run.start();
    run.setText(1, "mine, changed");
    run.addNote("second");
    QVERIFY(run.save());
    // ReadFile() reports an absent file as <missing>, so the dangling row checks that the save did
    // not create the target through the link.
    QCOMPARE(ReadFile(victim), targetExists ? QByteArray("precious") : QByteArray("<missing>"));
    QVERIFY(!QFileInfo(run.dir + "1.JTN").isSymLink());
    QCOMPARE(run.loadAll(), (QStringList{"mine, changed", "second"}));
    QCOMPARE(run.entries(), (QStringList{"1.JTN", "2.JTN"}));
}

void TestNoteStore::noteKeptThroughALink_data()
{
    // A note the user keeps elsewhere, linked into the program directory.
    QTest::addColumn<QStringList>("atSave");
    QTest::addColumn<int>("linkedNumber");   // where the link was, and where it is after
    QTest::addColumn<int>("linkAfter");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("keeps its number") << QStringList{"first", "linked, changed"} << 2 << 2
                                      << QStringList{"first", "linked, changed"};
    // The link travels with its note: the first note is empty and uses no number, so the link
    // moves from 2.JTN to 1.JTN and still points to the same target.
    QTest::newRow("moves down") << QStringList{"", "linked, changed"} << 2 << 1
                                << QStringList{"linked, changed"};
    QTest::newRow("first of two") << QStringList{"linked, changed", "second"} << 1 << 1
                                  << QStringList{"linked, changed", "second"};
}

void TestNoteStore::noteKeptThroughALink()
{
    QFETCH(QStringList, atSave);
    QFETCH(int, linkedNumber);
    QFETCH(int, linkAfter);
    QFETCH(QStringList, after);
    QTemporaryDir outside;
    const QString target = outside.path() + "/synced.JTN";
    QVERIFY(WriteFile(target, NoteBytes("linked")));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    Run run;
    for (int n = 1; n <= 2; ++n) {
        if (n == linkedNumber)
            QVERIFY(QFile::link(target, run.dir + NoteFileName(n)));
        else
            QVERIFY(WriteFile(run.dir + NoteFileName(n), NoteBytes("other")));
    }
    run.start();
    QCOMPARE(run.table.count(), 2);
    for (int s = 1; s <= 2; ++s)
        run.setText(s, atSave[s - 1]);
    QVERIFY(run.save());
    QCOMPARE(run.loadAll(), after);
    const QFileInfo link(run.dir + NoteFileName(linkAfter));
    // The save must write the new text into the target and leave the link a link; replacing it
    // with a plain file would cut the note off from the copy kept elsewhere.
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), target);
    QVERIFY(ParseNoteFile(ReadFile(target), Now).note.text == "linked, changed");
    QCOMPARE(ModeOf(target), mode_t(0600));
    // Nothing else may be left beside the target, such as a temporary file from writing it.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"synced.JTN"});
}

void TestNoteStore::linkWithinTheProgramDirectoryIsReplaced()
{
    // What it points to is a file of its own there, left as it is.
    Run run;
    QVERIFY(WriteFile(run.dir + "other.txt", NoteBytes("linked")));
    QVERIFY(QFile::link(run.dir + "other.txt", run.dir + "1.JTN"));
    run.start();
    run.setText(1, "linked, changed");
    QVERIFY(run.save());
    // Unlike a link that leads out of the directory, this one becomes a plain file holding the new
    // text, while its target keeps the old bytes.
    QVERIFY(!QFileInfo(run.dir + "1.JTN").isSymLink());
    QCOMPARE(run.loadAll(), QStringList{"linked, changed"});
    QCOMPARE(ReadFile(run.dir + "other.txt"), NoteBytes("linked"));
}

void TestNoteStore::leftoversOfASaveRemovedAtStart()
{
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    QVERIFY(WriteFile(victim, "precious"));
    Run run;
    QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("one")));
    QVERIFY(WriteFile(run.dir + ".jotpad-saving-1.tmp", NoteBytes("half")));
    QVERIFY(WriteFile(run.dir + ".jotpad-saving-12.tmp", ""));
    // The link itself must go and what it points to must stay, which the last check confirms.
    QVERIFY(QFile::link(victim, run.dir + ".jotpad-saving-2.tmp"));
    // These two names come close to the pattern without matching it: one lacks the leading dot,
    // the other has a letter in place of the number.
    QVERIFY(WriteFile(run.dir + "jotpad-saving-3.tmp", "not ours"));
    QVERIFY(WriteFile(run.dir + ".jotpad-saving-x.tmp", "not ours"));
    run.store = std::make_unique<NoteStore>(run.dir, false);
    run.store->removeLeftovers();
    QCOMPARE(run.entries(), (QStringList{".jotpad-saving-x.tmp", "1.JTN", "jotpad-saving-3.tmp"}));
    QCOMPARE(ReadFile(victim), QByteArray("precious"));
}

void TestNoteStore::sameBytesKeptAsideOnce()
{
    // A file that was not loaded stands where a note is saved: it is kept aside,
    // and after a run that ends the same way, not kept a second time.
    Run run;
    // Round 1 moves "stranger" to 2-kept.JTN. Round 2 meets the same bytes and adds no further
    // copy. Round 3 brings different bytes while that name is taken, so they go to 2-kept-2.JTN.
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(WriteFile(run.dir + "1.JTN", NoteBytes("one")));
        QVERIFY(WriteFile(run.dir + "2.JTN", NoteBytes(round < 3 ? "stranger" : "another stranger")));
        run.store = std::make_unique<NoteStore>(run.dir, false);
        // Only 1.JTN is loaded, so this round's store does not know the 2.JTN it will find in the
        // way.
        QVERIFY(run.store->load(1, Now).ok);
        // The table is emptied before the views, because its slots point to them.
        run.table.removeAll();
        run.views.clear();
        run.addNote("one");
        run.addNote("new");
        QVERIFY(run.save());
    }
    QCOMPARE(run.entries(), (QStringList{"1.JTN", "2-kept-2.JTN", "2-kept.JTN", "2.JTN"}));
    QCOMPARE(ReadFile(run.dir + "2-kept.JTN"), NoteBytes("stranger"));
    QCOMPARE(ReadFile(run.dir + "2-kept-2.JTN"), NoteBytes("another stranger"));
}

void TestNoteStore::changedElsewhereKeptAsANote_data()
{
    // Three notes loaded; then another writer changes one file; then this run
    // (maybe) edits or deletes, and saves.
    QTest::addColumn<int>("changedFile");
    QTest::addColumn<QString>("localAction");   // "", "edit N", "delete N", "empty N"
    QTest::addColumn<QStringList>("after");
    // The note in memory keeps its number, and the other writer's text is added behind the rest,
    // here as 4.JTN.
    QTest::newRow("overwritten in place") << 2 << "" << QStringList{"one", "two", "three", "two elsewhere"};
    QTest::newRow("edited here and there") << 2 << "edit 2" << QStringList{"one", "two here", "three", "two elsewhere"};
    // Note three should move down to 2.JTN, but its file now holds other bytes. Its text has to
    // come from memory, and the changed file remains as the third note.
    QTest::newRow("removed by the renumbering") << 3 << "delete 2" << QStringList{"one", "three", "three elsewhere"};
    QTest::newRow("removed as an empty note's") << 3 << "empty 3" << QStringList{"one", "two", "three elsewhere"};
    // Deleting a note here removes only the text this run knew; what someone else has written to
    // the file since then survives.
    QTest::newRow("the last file, deleted here") << 3 << "delete 3" << QStringList{"one", "two", "three elsewhere"};
}

void TestNoteStore::changedElsewhereKeptAsANote()
{
    QFETCH(int, changedFile);
    QFETCH(QString, localAction);
    QFETCH(QStringList, after);
    const QStringList names{"one", "two", "three"};
    Run run;
    for (int n = 1; n <= 3; ++n)
        QVERIFY(WriteFile(run.dir + NoteFileName(n), NoteBytes(names.at(n - 1))));
    run.start();
    QCOMPARE(run.table.count(), 3);
    const QString elsewhere = names.at(changedFile - 1) + " elsewhere";
    // Written after start(), so what the store read no longer matches the disk.
    QVERIFY(WriteFile(run.dir + NoteFileName(changedFile), NoteBytes(elsewhere)));
    // Splitting an empty string gives a list with one empty entry, so first() is valid for the row
    // without an action and no branch below applies.
    const QStringList action = localAction.split(' ');
    if (action.first() == "edit")
        run.setText(action.at(1).toInt(), names.at(action.at(1).toInt() - 1) + " here");
    else if (action.first() == "empty")
        run.setText(action.at(1).toInt(), QString());
    else if (action.first() == "delete")
        run.removeNote(action.at(1).toInt());
    QVERIFY(run.save());
    QCOMPARE(run.loadAll(), after);
    ;
}

namespace {

// Differs from Now, so that a stamp renewed by mistake shows up in the bytes.
const DateTime LongAgo = *DateTime::encode(2020, 1, 2, 3, 4);

// The bytes a save of a FakeView holding text writes, stamped LongAgo.
QByteArray SavedBytes(const QString &text)
{
    // Each field has to match what a save takes from a loaded slot. One differing byte would make
    // the store replace the file, and the tests for untouched files would fail.
    NoteRecord r;
    r.text = text;
    r.bounds = FakeView(text).restoredBounds();
    r.state = 0;
    r.updated = LongAgo;
    return FormatNoteFile(r);
}

// Two signs of a write: a file replaced by a rename gets another inode, and one rewritten in place
// gets a new modification time. Checking only one would miss the other case.
struct Identity
{
    ino_t inode = 0;
    qint64 mtimeNs = 0;
    bool operator==(const Identity &) const = default;
};

// A file that cannot be examined gives zeros, which do not equal the identity of a file that was
// there before.
Identity IdentityOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Files from an earlier day, so that a rewrite shows in their times too.
bool Backdate(const QString &path)
{
    const timespec times[2] = {{1577934240, 0}, {1577934240, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Note files of SavedBytes(before), loaded, the slots stamped as the files are.
void StartOn(Run &run, const QStringList &before)
{
    for (int i = 0; i < before.size(); ++i) {
        const QString path = run.dir + NoteFileName(i + 1);
        QVERIFY(WriteFile(path, SavedBytes(before[i])));
        QVERIFY(Backdate(path));
    }
    run.start();
    QCOMPARE(run.table.count(), int(before.size()));
    // The notes were added with Now, while the files carry LongAgo. Without this step each slot
    // would differ from its file and be saved as changed.
    for (int s = 1; s <= run.table.count(); ++s)
        run.table.slot(s).updated = LongAgo;
}

} // namespace

void TestNoteStore::fileHoldingItsBytesLeftAlone_data()
{
    // Texts at start and at shutdown; the note files that must keep their inode and
    // time (by number), and how many files the save may put in place.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("atSave");
    QTest::addColumn<QList<int>>("untouched");
    QTest::addColumn<int>("replaced");
    QTest::newRow("nothing changed") << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"}
                                     << QList<int>{1, 2, 3} << 0;
    QTest::newRow("one edited") << QStringList{"A", "B", "C"} << QStringList{"A", "B edited", "C"}
                                << QList<int>{1, 3} << 1;
    // Removing the third file is enough, so nothing is put in place.
    QTest::newRow("the last emptied") << QStringList{"A", "B", "C"} << QStringList{"A", "B", ""}
                                      << QList<int>{1, 2} << 0;
    // C moves from 3.JTN to 2.JTN, which counts as the one replacement; 1.JTN is not touched.
    QTest::newRow("one emptied, the next move down") << QStringList{"A", "B", "C"} << QStringList{"A", "", "C"}
                                                     << QList<int>{1} << 1;
    QTest::newRow("a new note after") << QStringList{"A", "B"} << QStringList{"A", "B", "new"}
                                      << QList<int>{1, 2} << 1;
}

void TestNoteStore::fileHoldingItsBytesLeftAlone()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, atSave);
    QFETCH(QList<int>, untouched);
    QFETCH(int, replaced);
    Run run;
    StartOn(run, before);
    for (int s = 1; s <= atSave.size(); ++s) {
        if (s <= run.table.count())
            run.setText(s, atSave[s - 1]);
        else
            run.addNote(atSave[s - 1]);
        // New notes get the old stamp too, so only their text sets them apart.
        run.table.slot(s).updated = LongAgo;
    }
    QMap<int, Identity> was;
    for (int n : untouched)
        was.insert(n, IdentityOf(run.dir + NoteFileName(n)));
    int replacing = 0;
    // The hook is called for each file about to be put in place, so the counter also catches a
    // needless replacement that the file's inode and time are not checked for.
    run.store->setBeforeReplace([&](const QString &) { ++replacing; });

    QVERIFY(run.save());

    for (int n : untouched)
        QVERIFY2(IdentityOf(run.dir + NoteFileName(n)) == was.value(n), qPrintable(NoteFileName(n)));
    QCOMPARE(replacing, replaced);
    QStringList kept;
    for (const QString &text : atSave)
        if (!text.isEmpty())
            kept << text;
    QCOMPARE(run.loadAll(), kept);
    QStringList files;
    for (int i = 1; i <= kept.size(); ++i)
        files << NoteFileName(i);
    QCOMPARE(run.entries(), files);
}

void TestNoteStore::fileChangedBeforeTheCommitStillSaved_data()
{
    // Between the notes being staged and put in place, note file 2 (unchanged here)
    // is rewritten or removed by someone else.
    QTest::addColumn<bool>("synchronised");   // a Syncthing folder
    QTest::addColumn<QString>("elsewhere");   // new text of file 2, empty: removed
    QTest::addColumn<QStringList>("after");
    for (const bool synchronised : {false, true}) {
        const QByteArray where = synchronised ? ", synchronised" : "";
        QTest::newRow("rewritten" + where) << synchronised << "B elsewhere" << QStringList{"A", "B", "C", "B elsewhere"};
        QTest::newRow("removed" + where) << synchronised << "" << QStringList{"A", "B", "C"};
    }
}

void TestNoteStore::fileChangedBeforeTheCommitStillSaved()
{
    QFETCH(bool, synchronised);
    QFETCH(QString, elsewhere);
    QFETCH(QStringList, after);
    Run run;
    if (synchronised)
        QVERIFY(QDir(run.dir).mkdir(".stfolder"));
    // The directory .stfolder is made before the store exists, so it is there from the store's
    // first look at the directory.
    StartOn(run, {"A", "B", "C"});
    NoteStore &store = *run.store;
    // The steps of a save are called one by one in place of save(), which leaves room to change
    // the file after the notes are staged and before the commit.
    store.beginSave();
    for (int s = 1; s <= run.table.count(); ++s)
        QVERIFY(store.writeNote(run.table, s));
    const QString file2 = run.dir + NoteFileName(2);
    if (elsewhere.isEmpty())
        QVERIFY(QFile::remove(file2));
    else
        QVERIFY(WriteFile(file2, SavedBytes(elsewhere)));
    QVERIFY(store.commitSave());
    QCOMPARE(run.loadAll(), after);
    // Note B was unchanged and its file could have been left alone at staging. The commit has to
    // notice that the file is no longer the same and write B again.
    QCOMPARE(ReadFile(file2), SavedBytes("B"));
    QStringList files;
    for (int i = 1; i <= after.size(); ++i)
        files << NoteFileName(i);
    if (synchronised)
        files.prepend(".stfolder");
    QCOMPARE(run.entries(), files);
}

// An untouched note's file is known without taking the note's text; a note changed in
// any way since it was read or last saved is taken, formatted and written.
void TestNoteStore::saveTakesTheTextsOfChangedNotesOnly_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("taken");   // the slots whose text the save took
    QTest::addColumn<QStringList>("after");
    QTest::newRow("nothing") << "" << QList<int>{} << QStringList{"A", "B", "C"};
    QTest::newRow("a text edited") << "edit" << QList<int>{2} << QStringList{"A", "B edited", "C"};
    // The text is the same, but the file also holds the alarm, so the whole note has to be taken
    // and formatted again.
    QTest::newRow("an alarm set") << "alarm" << QList<int>{2} << QStringList{"A", "B", "C"};
    QTest::newRow("the update time") << "updated" << QList<int>{2} << QStringList{"A", "B", "C"};
    // Deleting the first note renames the files of B and C, and the store still knows them under
    // their new numbers, so neither text is needed.
    QTest::newRow("the first deleted") << "delete" << QList<int>{} << QStringList{"B", "C"};
    // The first save refreshes what the store knows about each file; a later edit must still be
    // told apart from that.
    QTest::newRow("edited after a save") << "edit after save" << QList<int>{2} << QStringList{"A", "B edited", "C"};
    // The note is unchanged, but its file no longer holds its bytes. The text is taken to write B
    // again, and the other writer's version becomes a fourth note.
    QTest::newRow("the file changed since") << "file" << QList<int>{2} << QStringList{"A", "B", "C", "B elsewhere"};
}

void TestNoteStore::saveTakesTheTextsOfChangedNotesOnly()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, taken);
    QFETCH(QStringList, after);
    Run run;
    StartOn(run, {"A", "B", "C"});
    const DateTime alarm = *DateTime::encode(2027, 1, 5, 8, 30);
    if (change == "edit after save")
        QVERIFY(run.save());
    if (change.startsWith("edit"))
        run.setText(2, "B edited");
    else if (change == "alarm")
        run.table.slot(2).alarm = alarm;
    else if (change == "updated")
        run.table.slot(2).updated = Now;
    else if (change == "delete")
        run.removeNote(1);
    else if (change == "file")
        QVERIFY(WriteFile(run.dir + NoteFileName(2), SavedBytes("B elsewhere")));
    // Reset directly before the save, since loading or the earlier save may have read the texts
    // already.
    for (const auto &view : run.views)
        view->reads = 0;
    QVERIFY(run.save());
    QList<int> took;
    // Goes through the slots and not run.views, which still contains the view of a deleted note.
    for (int s = 1; s <= run.table.count(); ++s)
        if (static_cast<FakeView *>(run.table.slot(s).view)->reads > 0)
            took << s;
    QCOMPARE(took, taken);
    QCOMPARE(run.loadAll(), after);
    NoteStore fresh(run.dir, false);
    // Reads the note that began as B, which is number 1 once the first note is deleted.
    const NoteParse second = fresh.load(change == "delete" ? 1 : 2, Now);
    QVERIFY(second.ok);
    QCOMPARE(second.note.alarm.minuteStamp(), (change == "alarm" ? alarm : DateTime::noAlarm()).minuteStamp());
    // Editing the text through setText() does not touch the stamp, so only the row that sets the
    // time expects Now.
    QCOMPARE(second.note.updated, change == "updated" ? Now : LongAgo);
}

// Provides main() with a core application and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNoteStore)
#include "test_notestore.moc"
