// The daily backup before a shutdown save, with each of its file calls failing in
// turn: the save that follows is the one it would be without a backup, and no day
// is listed that is not complete.

#include "notes/DailyBackup.h"
#include "notes/NoteStore.h"
#include "shared/Settings.h"
#include "tests/support/FaultShim.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Fixed dates keep the folder names and the age of each old day the same in every run.
const QDate Today(2026, 12, 22);
const DateTime Now = *DateTime::encode(2026, 12, 22, 5, 0);

const QStringList Before{"old one", "old two", "old three"};
// The empty second note is not kept, so "new three" moves up to file 2 and "added" to file 3.
// Before and after the save there are three files, so only their contents tell the two states
// apart.
const QStringList AtShutdown{"new one", "", "new three", "added"};
const QStringList Saved{"new one", "new three", "added"};
// Days of earlier runs, a full set: today's backup removes the oldest.
const int OldDays = BackupDaysKept;

// Every second day back from Today: 1 gives 20 December, 2 gives 18 December. The check of the old
// folders reverses this by halving the distance in days.
QDate OldDay(int i) { return Today.addDays(-2 * i); }

struct Fixture
{
    QTemporaryDir tmp;
    // Separate from tmp, so file calls in here are outside the watched directory and take no
    // number.
    QTemporaryDir memory;
    // Initialised from tmp, so it must stay declared after it.
    QString dir = tmp.path() + "/";
    SettingsRecord oldSettings;
    SettingsRecord newSettings;

    Fixture()
    {
        for (int i = 0; i < Before.size(); ++i)
            WriteFile(dir + NoteFileName(i + 1), NoteBytes(Before[i]));
        oldSettings.mainLeft = 11;
        newSettings.mainLeft = 222;
        WriteFile(dir + SettingsFileName, FormatSettings(oldSettings));
        for (int i = 1; i <= OldDays; ++i) {
            const QString day = dir + "Backups/" + BackupFolderName(OldDay(i));
            QDir().mkpath(day);
            WriteFile(day + "/1.JTN", NoteBytes(QStringLiteral("day %1").arg(i)));
        }
    }

    // The backup with the fault armed, then the save without.
    DailyBackup::Outcome backupThenSave(const FaultShim &faults, long failAt, bool *saved)
    {
        DailyBackup backup(dir, memory.path());
        faults.arm(tmp.path(), failAt);
        const DailyBackup::Outcome outcome = backup.makeIfDue(Today);
        faults.disarm();

        NoteStore store(dir, false);
        NoteBook table;
        std::vector<std::unique_ptr<FakeView>> views;
        const int files = store.countNoteFiles();
        for (int n = 1; n <= files; ++n)
            store.load(n, Now);
        for (const QString &text : AtShutdown) {
            views.push_back(std::make_unique<FakeView>(text));
            AddNote(table, *views.back());
        }
        const bool settingsSaved = SaveSettings(dir, newSettings);
        const bool notesSaved = store.saveAll(table);
        *saved = settingsSaved && notesSaved;
        return outcome;
    }

    // Reads through a new store, so the texts come from the disk and not from the store that wrote
    // them.
    QStringList loadAll() const
    {
        NoteStore fresh(dir, false);
        QStringList texts;
        const int files = fresh.countNoteFiles();
        for (int n = 1; n <= files; ++n)
            texts << fresh.load(n, Now).note.text;
        return texts;
    }
};

} // namespace

class TestBackupFaults : public QObject
{
    Q_OBJECT

    FaultShim m_faults;
    // Measured in initTestCase(), which Qt Test runs before the data function that turns it into
    // rows.
    long m_calls = 0;

private slots:
    void initTestCase();
    void everyCallOfABackupFails_data();
    void everyCallOfABackupFails();
};

void TestBackupFaults::initTestCase()
{
    QVERIFY2(m_faults.ok(), "the fault shim is not preloaded (LD_PRELOAD)");
    Fixture clean;
    bool saved = false;
    QCOMPARE(clean.backupThenSave(m_faults, 0, &saved), DailyBackup::Outcome::Made);
    m_calls = m_faults.count();
    QVERIFY(saved);
    // Four files copied and flushed, the folder renamed, an old day removed.
    QVERIFY2(m_calls >= 20, qPrintable(QString::number(m_calls)));
}

void TestBackupFaults::everyCallOfABackupFails_data()
{
    FaultShim::addEveryCallRows(m_calls);
}

void TestBackupFaults::everyCallOfABackupFails()
{
    QFETCH(long, failAt);
    Fixture run;
    bool saved = false;
    const DailyBackup::Outcome outcome = run.backupThenSave(m_faults, failAt, &saved);
    QVERIFY(outcome == DailyBackup::Outcome::Made || outcome == DailyBackup::Outcome::Failed);

    // The save is what it is without a backup.
    QVERIFY(saved);
    QCOMPARE(run.loadAll(), Saved);
    QCOMPARE(ReadFile(run.dir + SettingsFileName), FormatSettings(run.newSettings));
    QCOMPARE(EntryNames(run.dir), (QStringList{"1.JTN", "2.JTN", "3.JTN", "Backups", "JotPad.INI"}));

    // Every day listed is whole; today's only when the backup says it was made.
    const DailyBackup backup(run.dir, QString());
    const QList<QDate> days = backup.days();
    QCOMPARE(days.contains(Today), outcome == DailyBackup::Outcome::Made);
    const QString b = run.dir + "Backups/";
    for (const QDate &day : days) {
        const QString folder = b + BackupFolderName(day) + "/";
        if (day == Today) {
            QCOMPARE(EntryNames(folder), (QStringList{"1.JTN", "2.JTN", "3.JTN", "JotPad.INI"}));
            for (int i = 0; i < Before.size(); ++i)
                QCOMPARE(ReadFile(folder + NoteFileName(i + 1)), NoteBytes(Before[i]));
            QCOMPARE(ReadFile(folder + SettingsFileName), FormatSettings(run.oldSettings));
        } else {
            const int i = int(day.daysTo(Today) / 2);
            QCOMPARE(EntryNames(folder), QStringList{"1.JTN"});
            QCOMPARE(ReadFile(folder + "1.JTN"), NoteBytes(QStringLiteral("day %1").arg(i)));
        }
    }
    // A failed backup removes nothing; a made one, at most the oldest day.
    if (outcome == DailyBackup::Outcome::Made)
        QVERIFY2(days.size() == BackupDaysKept || days.size() == BackupDaysKept + 1, qPrintable(QString::number(days.size())));
    else
        QCOMPARE(days.size(), qsizetype(OldDays));
    // Anything else left is under a hidden name that the next backup clears.
    for (const QString &e : EntryNames(b))
        QVERIFY2(BackupFolderDay(e) || e.startsWith(".removing-") || e.startsWith(".making-"), qPrintable(e));
    if (outcome == DailyBackup::Outcome::Failed) {
        QVERIFY2(EntryNames(b).size() == OldDays, qPrintable(EntryNames(b).join(' ')));
        QCOMPARE(DailyBackup(run.dir, QString()).makeIfDue(Today), DailyBackup::Outcome::Made);
    }
    QCOMPARE(DailyBackup(run.dir, QString()).makeIfDue(Today.addDays(1)), DailyBackup::Outcome::Made);
    QCOMPARE(EntryNames(b).size(), BackupDaysKept);
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestBackupFaults)
#include "test_backupfaults.moc"
