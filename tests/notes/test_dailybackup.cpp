/*
 * Exercises the once-a-day copy of a notes directory against real temporary folders, with the date
 * passed into the calls. A typical case builds a fresh NotesDir, calls makeIfDue for a chosen day,
 * and then compares the outcome, the list from days() and the files on disk. Folder names carry
 * the day, so reading and writing those names is tested apart from the copying. Failure reporting
 * has its own state, kept in a second folder outside the notes directory, so that a later run can
 * see it.
 */
#include "notes/DailyBackup.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A fixed day rather than the machine's, so that offsets such as addDays(-120) give the same
// folder names on any run.
const QDate Today(2026, 12, 22);
const DateTime Now = *DateTime::encode(2026, 12, 22, 9, 0);

struct NotesDir
{
    // Members are initialised in the order declared: dir reads tmp, and backup reads both dir and
    // memory. Moving backup or dir further up would read objects that are not constructed yet.
    QTemporaryDir tmp;
    QTemporaryDir memory;
    // The slash at the end matters, because the tests append file names to dir directly.
    QString dir = tmp.path() + "/";
    DailyBackup backup{dir, memory.path()};

    NotesDir()
    {
        // Two spellings of the extension, since both files must be taken for notes and keep their
        // spelling in the copy.
        WriteFile(dir + "1.JTN", NoteBytes("first"));
        WriteFile(dir + "2.jtn", NoteBytes("second"));
        // The settings file as another system spelt it.
        WriteFile(dir + "JOTPAD.INI", "0\r\n0\r\n");
        // This file and notes.txt are here to be left out: the first test expects three names in
        // the backup, and neither of these is among them.
        WriteFile(dir + "JOTPAD.JRN", "journal");
        WriteFile(dir + "notes.txt", "not a note");
    }
    // Builds the path without creating anything; for Today it ends in "Backups/2026-12-22/".
    QString day(QDate d) const { return dir + "Backups/" + BackupFolderName(d) + "/"; }
};

} // namespace

class TestDailyBackup : public QObject
{
    Q_OBJECT
private slots:
    void firstSaveOfADayCopiesTheFilesAsTheyAre();
    void folderNames_data();
    void folderNames();
    void keepsTheNewestFourteen_data();
    void keepsTheNewestFourteen();
    void removesOnlyDayFolders();
    void halfMadeBackupIsNeverListed();
    void notesOfADay();
    void unwritableBackupChangesNothing();
    void failureToldOncePerDay();
};

void TestDailyBackup::firstSaveOfADayCopiesTheFilesAsTheyAre()
{
    NotesDir n;
    QVERIFY(n.backup.isDue(Today));
    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::Made);
    QCOMPARE(EntryNames(n.day(Today)), (QStringList{"1.JTN", "2.jtn", "JOTPAD.INI"}));
    QCOMPARE(ReadFile(n.day(Today) + "1.JTN"), NoteBytes("first"));
    QCOMPARE(ReadFile(n.day(Today) + "JOTPAD.INI"), QByteArray("0\r\n0\r\n"));
    QCOMPARE(EntryNames(n.dir + "Backups"), QStringList{BackupFolderName(Today)});

    // A second save that day leaves the morning's copy alone.
    WriteFile(n.dir + "1.JTN", NoteBytes("first, changed"));
    QVERIFY(!n.backup.isDue(Today));
    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::NotDue);
    // 1.JTN was rewritten above, so finding the old text shows that the NotDue call really copied
    // nothing.
    QCOMPARE(ReadFile(n.day(Today) + "1.JTN"), NoteBytes("first"));

    // The next day has its own.
    const QDate tomorrow = Today.addDays(1);
    QCOMPARE(n.backup.makeIfDue(tomorrow), DailyBackup::Outcome::Made);
    QCOMPARE(ReadFile(n.day(tomorrow) + "1.JTN"), NoteBytes("first, changed"));
    // Newest first, an order the pruning tests below also rely on.
    QCOMPARE(n.backup.days(), (QList<QDate>{tomorrow, Today}));

    // Nothing on disk yet: no empty day.
    QTemporaryDir empty;
    DailyBackup none(empty.path(), QString());
    QCOMPARE(none.makeIfDue(Today), DailyBackup::Outcome::NothingToCopy);
    QVERIFY(EntryNames(empty.path()).isEmpty());
}

// An invalid QDate in the second column means that the name must not be read as a day.
void TestDailyBackup::folderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("day");
    QTest::newRow("a day") << "2026-12-22" << QDate(2026, 12, 22);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("no such day") << "2025-02-29" << QDate();
    QTest::newRow("month 13") << "2026-13-01" << QDate();
    QTest::newRow("short digits") << "2026-1-05" << QDate();
    QTest::newRow("trailing text") << "2026-12-22 old" << QDate();
    QTest::newRow("half made") << ".making-2026-12-22-77" << QDate();
}

void TestDailyBackup::folderNames()
{
    QFETCH(QString, name);
    QFETCH(QDate, day);
    const std::optional<QDate> read = BackupFolderDay(name);
    // A missing result becomes an invalid QDate, which equals the QDate() of the rejected rows, so
    // one comparison serves both kinds of row.
    QCOMPARE(read.value_or(QDate()), day);
    if (day.isValid())
        QCOMPARE(BackupFolderName(day), name);
}

void TestDailyBackup::keepsTheNewestFourteen_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("daysApart");
    QTest::newRow("daily, twenty days") << 20 << 1;
    QTest::newRow("weekly, twenty weeks") << 20 << 7;
    QTest::newRow("fourteen runs") << 14 << 3;
    QTest::newRow("three runs") << 3 << 30;
}

void TestDailyBackup::keepsTheNewestFourteen()
{
    // Someone who runs the program once a week still has fourteen earlier states.
    QFETCH(int, runs);
    QFETCH(int, daysApart);
    NotesDir n;
    QList<QDate> made;
    // The run's index goes into 1.JTN, so a folder's content later tells which run made it. With
    // runs seven days apart, run 19 falls 133 days after Today.
    for (int i = 0; i < runs; ++i) {
        const QDate d = Today.addDays(qint64(i) * daysApart);
        WriteFile(n.dir + "1.JTN", NoteBytes(QString::number(i)));
        QCOMPARE(n.backup.makeIfDue(d), DailyBackup::Outcome::Made);
        made.prepend(d);
    }
    // mid() stops at the end of a shorter list, so with three runs all three are expected to
    // remain.
    const QList<QDate> kept = made.mid(0, BackupDaysKept);
    QCOMPARE(n.backup.days(), kept);
    QCOMPARE(EntryNames(n.dir + "Backups").size(), kept.size());
    // Checks that the oldest folder left is the right one: after 20 runs with 14 kept it holds
    // "6", and after three runs it holds "0".
    QCOMPARE(ReadFile(n.day(kept.last()) + "1.JTN"), NoteBytes(QString::number(runs - kept.size())));
}

void TestDailyBackup::removesOnlyDayFolders()
{
    NotesDir n;
    QVERIFY(QDir().mkpath(n.dir + "Backups"));
    const QString b = n.dir + "Backups/";
    // Old days, and what the user (or another program) put there.
    for (int i = 1; i <= 20; ++i)
        QVERIFY(QDir().mkpath(b + BackupFolderName(Today.addDays(-100 - i))));
    // Shaped like a day but with month 13, so it must not count as an old backup.
    QVERIFY(QDir().mkpath(b + "2000-13-01"));
    QVERIFY(QDir().mkpath(b + "my notes"));
    QVERIFY(WriteFile(b + "1999-01-01", "a file named as a day"));
    QTemporaryDir elsewhere;
    QVERIFY(WriteFile(elsewhere.path() + "/precious", "x"));
    // A link named as the oldest day of all. Clearing it as a day folder could reach through to
    // the files in elsewhere.
    QVERIFY(QFile::link(elsewhere.path(), b + "1999-01-02"));
    // A day folder holding a folder of someone else's is left whole.
    const QString oldest = b + BackupFolderName(Today.addDays(-120));
    QVERIFY(QDir().mkpath(oldest + "/inside"));

    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::Made);
    // With 14 kept, the 21 day folders leave seven to remove, from 114 to 120 days back. The last
    // of these holds a folder and stays, so 15 remain.
    QCOMPARE(n.backup.days().size(), BackupDaysKept + 1);   // the one it could not remove
    QCOMPARE(n.backup.days().first(), Today);
    QCOMPARE(n.backup.days().last(), Today.addDays(-120));
    QVERIFY(QFileInfo(oldest + "/inside").isDir());
    // exists() follows a link to its target, so isSymLink() is asked as well to recognise the link
    // itself.
    for (const char *name : {"2000-13-01", "my notes", "1999-01-01", "1999-01-02"})
        QVERIFY2(QFileInfo::exists(b + name) || QFileInfo(b + name).isSymLink(), name);
    QCOMPARE(ReadFile(elsewhere.path() + "/precious"), QByteArray("x"));
}

void TestDailyBackup::halfMadeBackupIsNeverListed()
{
    NotesDir n;
    const QString half = n.dir + "Backups/.making-" + BackupFolderName(Today) + "-123";
    QVERIFY(QDir().mkpath(half));
    QVERIFY(WriteFile(half + "/1.JTN", "cut"));
    // An interrupted copy must not pass for the day's backup, or the day would end up without a
    // complete one.
    QVERIFY(n.backup.days().isEmpty());
    QVERIFY(n.backup.isDue(Today));
    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::Made);
    QCOMPARE(EntryNames(n.dir + "Backups"), QStringList{BackupFolderName(Today)});
}

void TestDailyBackup::notesOfADay()
{
    NotesDir n;
    // Sorted as text, 10.JTN would come before 2.jtn, so this file tells the two orders apart.
    WriteFile(n.dir + "10.JTN", NoteBytes("tenth\nwith a second line"));
    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::Made);
    const QList<BackedUpNote> notes = n.backup.notesOf(Today, Now);
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes[0].number, 1);
    QCOMPARE(notes[1].number, 2);
    QCOMPARE(notes[2].number, 10);   // by number, not by name
    QVERIFY(notes[2].parse.ok);
    QCOMPARE(notes[2].parse.note.text, QStringLiteral("tenth\nwith a second line"));
    // This time differs from Now, so a parse that fell back on the time passed in would fail here.
    QCOMPARE(notes[2].parse.note.updated, *DateTime::encode(2020, 1, 2, 3, 4));
    QVERIFY(n.backup.notesOf(Today.addDays(-1), Now).isEmpty());

    QVERIFY(MatchesCurrentNote("second", {"first", "second"}));
    // One space at the end is enough to make the texts differ.
    QVERIFY(!MatchesCurrentNote("second ", {"first", "second"}));
    // Blank lines, including those of spaces, are passed over, and the result stops at three, so
    // "four" is dropped.
    QCOMPARE(FirstLines("\n  \none\ntwo\n\nthree\nfour"), (QStringList{"one", "two", "three"}));
}

void TestDailyBackup::unwritableBackupChangesNothing()
{
    NotesDir n;
    // A file where the folder would go.
    QVERIFY(WriteFile(n.dir + "Backups", "in the way"));
    // Listed before the attempt, so that anything a failed backup left behind would show up in the
    // comparison.
    const QStringList before = EntryNames(n.dir);
    QCOMPARE(n.backup.makeIfDue(Today), DailyBackup::Outcome::Failed);
    QCOMPARE(EntryNames(n.dir), before);
    QCOMPARE(ReadFile(n.dir + "Backups"), QByteArray("in the way"));
    QCOMPARE(ReadFile(n.dir + "1.JTN"), NoteBytes("first"));
}

void TestDailyBackup::failureToldOncePerDay()
{
    NotesDir n;
    // Asking also records: the first call for a day answers true, and the same question again
    // answers false.
    QVERIFY(n.backup.firstFailureToday(Today));
    QVERIFY(!n.backup.firstFailureToday(Today));
    // Another run of the program that day.
    DailyBackup later(n.dir, n.memory.path());
    // A new object holds nothing from the first one, so this answer has to come from the shared
    // memory folder.
    QVERIFY(!later.firstFailureToday(Today));
    QVERIFY(later.firstFailureToday(Today.addDays(1)));
    QCOMPARE(EntryNames(n.memory.path()).size(), 1);   // yesterday's is gone
    // Another notes directory keeps its own.
    QTemporaryDir other;
    DailyBackup elsewhere(other.path(), n.memory.path());
    QVERIFY(elsewhere.firstFailureToday(Today.addDays(1)));
    // Nothing of it in the notes directory.
    QVERIFY(!EntryNames(n.dir).contains("Backups"));
}

QTEST_GUILESS_MAIN(TestDailyBackup)
#include "test_dailybackup.moc"
