// One shutdown save (settings, then the notes), with each of its file calls failing
// in turn: no note text may be lost, a save reported as done must be complete, and
// the settings file is always a whole one.

#include "shared/Settings.h"
#include "tests/support/FaultShim.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"
#include "notes/NoteStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace orvane;
using namespace orvane::testing;

namespace {

const DateTime Now = *DateTime::encode(2026, 12, 22, 5, 0);

// The notes of the run: before it, and as they stand at its shutdown.
const QStringList Before{"old one", "old two", "old three", "old four"};
const QStringList AtShutdown{"new one", "", "new three", "old four", "added"};

struct Outcome
{
    bool settingsSaved = false;
    bool notesSaved = false;
};

struct Fixture
{
    QTemporaryDir tmp;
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
    }

    // As shutdown runs it, with the fault armed only for the save itself.
    Outcome save(const FaultShim &faults, long failAt)
    {
        NoteStore store(dir, false);
        NoteBook table;
        std::vector<std::unique_ptr<FakeView>> views;
        const int files = store.countNoteFiles();
        for (int n = 1; n <= files; ++n)
            store.load(n, Now);
        for (const QString &text : AtShutdown) {
            views.push_back(std::make_unique<FakeView>(text));
            AddNote(table, *views.back(), Now);
        }
        Outcome out;
        faults.arm(tmp.path(), failAt);
        out.settingsSaved = SaveSettings(dir, newSettings);
        table.nextFileNumber = 1;
        table.saving = true;
        out.notesSaved = store.saveAll(table);
        faults.disarm();
        return out;
    }

    QStringList loadAll() const
    {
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
    QStringList entries() const { return EntryNames(dir); }
};

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

    FaultShim m_faults;
    long m_calls = 0;

private slots:
    void initTestCase();
    void everyCallOfASaveFails_data();
    void everyCallOfASaveFails();
    void deleteAllWithAFailingRemoval_data();
    void deleteAllWithAFailingRemoval();
};

void TestSaveFaults::initTestCase()
{
    QVERIFY2(m_faults.ok(), "the fault shim is not preloaded (LD_PRELOAD)");

    Fixture clean;
    const Outcome out = clean.save(m_faults, 0);
    m_calls = m_faults.count();
    QVERIFY(out.settingsSaved && out.notesSaved);
    QCOMPARE(clean.loadAll(), (QStringList{"new one", "new three", "old four", "added"}));
    QCOMPARE(ReadFile(clean.dir + SettingsFileName), FormatSettings(clean.newSettings));
    QCOMPARE(clean.entries(), (QStringList{"1.JTN", "2.JTN", "3.JTN", "4.JTN", "JotPad.INI"}));
    // Settings: create, write, flush, close, rename, directory flush; the notes more.
    QVERIFY2(m_calls >= 20, qPrintable(QString::number(m_calls)));
}

void TestSaveFaults::everyCallOfASaveFails_data()
{
    FaultShim::addEveryCallRows(m_calls);
}

void TestSaveFaults::everyCallOfASaveFails()
{
    QFETCH(long, failAt);
    Fixture run;
    const Outcome out = run.save(m_faults, failAt);
    QVERIFY2(!out.settingsSaved || !out.notesSaved, "a failed call went unreported");

    // The settings file is the old one or the new one, whole; the new one when saved.
    const QByteArray settings = ReadFile(run.dir + SettingsFileName);
    if (out.settingsSaved || settings != FormatSettings(run.oldSettings))
        QCOMPARE(settings, FormatSettings(run.newSettings));

    const QStringList loaded = run.loadAll();
    const QStringList entries = run.entries();
    // No numbered file hides behind a gap: each one is loaded at the next start.
    const QRegularExpression numbered(R"(^\d+\.JTN$)");
    QCOMPARE(entries.filter(numbered).size(), loaded.size());
    if (out.notesSaved) {
        QCOMPARE(loaded, (QStringList{"new one", "new three", "old four", "added"}));
        for (const QString &e : entries)
            QVERIFY2(numbered.match(e).hasMatch() || e == "JotPad.INI", qPrintable(e));
        return;
    }
    // Not saved: every note has its new or its old text in a note file or a kept file.
    // A note new in this run has no old file; the recovery journal, kept after a
    // failed save, holds it (the program's own run checks that).
    QStringList found = loaded;
    for (const QString &e : entries)
        if (e.contains("-kept"))
            found << ParseNoteFile(ReadFile(run.dir + e), Now).note.text;
    for (int i = 0; i < AtShutdown.size(); ++i) {
        const QString now = AtShutdown[i];
        const QString old = i < Before.size() ? Before[i] : QString();
        if (now.isEmpty() || (old.isEmpty() && !found.contains(now)))
            continue;
        QVERIFY2(found.contains(now) || (!old.isEmpty() && found.contains(old)),
                 qPrintable(now + " lost; found: " + found.join(" | ")));
    }
    // Nothing of a save is left at a name a later start would not clean up.
    for (const QString &e : entries)
        QVERIFY2(numbered.match(e).hasMatch() || e == "JotPad.INI" || e.contains("-kept")
                     || e.startsWith(".jotpad-saving-"),
                 qPrintable(e));
}

void TestSaveFaults::deleteAllWithAFailingRemoval_data()
{
    QTest::addColumn<long>("failAt");
    for (long i = 1; i <= 3; ++i)
        QTest::addRow("removal %ld", i) << i;
}

void TestSaveFaults::deleteAllWithAFailingRemoval()
{
    // Delete All, one removal failing: no deleted note may come back, at once or later.
    QFETCH(long, failAt);
    Fixture run;
    NoteStore store(run.dir, false);
    const int files = store.countNoteFiles();
    QCOMPARE(files, 4);
    for (int n = 1; n <= files; ++n)
        QVERIFY(store.load(n, Now).ok);
    m_faults.arm(run.tmp.path(), failAt);
    store.deleteAll(files);
    m_faults.disarm();
    QVERIFY(m_faults.count() >= failAt);
    // What is left is numbered without a gap.
    const int left = store.countNoteFiles();
    QCOMPARE(run.entries().filter(QRegularExpression(R"(^\d+\.JTN$)")).size(), left);

    // One note written in this run; the shutdown save removes the rest.
    NoteBook table;
    FakeView view("after");
    AddNote(table, view);
    QVERIFY(store.saveAll(table));
    QCOMPARE(run.loadAll(), QStringList{"after"});
    QCOMPARE(run.entries(), (QStringList{"1.JTN", "JotPad.INI"}));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "test_savefaults.moc"
