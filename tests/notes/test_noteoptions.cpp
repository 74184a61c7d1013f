#include "notes/NoteOptions.h"
#include "notes/NoteOptionsKeeper.h"
#include "platform/SafeFile.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

using namespace orvane;
using namespace orvane::testing;

namespace {

NoteOptions OnTop()
{
    NoteOptions o;
    o.onTop = true;
    return o;
}

NoteOptions Coloured(qint32 text, qint32 note, bool allWorkspaces = false)
{
    NoteOptions o;
    o.ownColours = true;
    o.textColor = text;
    o.noteColor = note;
    o.allWorkspaces = allWorkspaces;
    return o;
}

// A run of the program on a notes directory: a book of notes held by stand-in views.
struct Run
{
    NoteBook book;
    std::deque<FakeView> views;
    std::unique_ptr<NoteOptionsKeeper> keeper;

    Run(const QString &dir, const QStringList &texts)
    {
        for (const QString &t : texts) {
            views.emplace_back(t);
            AddNote(book, views.back());
        }
        keeper = std::make_unique<NoteOptionsKeeper>(book, dir, false);
        keeper->takeFromDisk();
    }
    NoteOptions at(int s) const { return book.slot(s).options; }
    void set(int s, const NoteOptions &o) { book.setOptions(book.idAt(s), o, ChangeSource::Typed); }
};

} // namespace

class TestNoteOptions : public QObject
{
    Q_OBJECT
private slots:
    void fileKeepsEveryOption();
    void damagedLinesAreSkipped_data();
    void damagedLinesAreSkipped();
    void matchFollowsTheText_data();
    void matchFollowsTheText();
    void optionsFollowTheNoteThroughADelete();
    void aChangeIsOnTheDiskAtOnce();
    void aTextChangeRekeysAfterTheQuietTime();
    void damagedOrMissingFileLeavesTheDefaults_data();
    void damagedOrMissingFileLeavesTheDefaults();
    void twoMachinesVersionsAreMerged();
    void aSideFileChangedElsewhereIsTakenIn();
    void anotherMachinesLinesStayOwnStaleLinesGo();
    void keptNotesFolderHoldsOptionsByText();
    void savesTakeTheTextsOfChangedNotesOnly_data();
    void savesTakeTheTextsOfChangedNotesOnly();
};

void TestNoteOptions::fileKeepsEveryOption()
{
    const QList<StoredOptions> entries{
        {NoteTextDigest("a"), NoteTextDigest("old a"), 1, OnTop()},
        {NoteTextDigest("b"), NoteTextDigest("b"), 2, Coloured(0xFFFFFF, 0x800000, true)},
        {NoteTextDigest("Grüße"), NoteTextDigest("Grüße"), 7, Coloured(0, 0x00FFFF)},
    };
    QCOMPARE(ParseOptionsFile(FormatOptionsFile(entries)), entries);
    // Lines for notes without options of their own are neither written nor kept.
    QCOMPARE(ParseOptionsFile(FormatOptionsFile({{NoteTextDigest("c"), NoteTextDigest("c"), 3, {}}})),
             QList<StoredOptions>{});
}

void TestNoteOptions::damagedLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("cut short") << QByteArray("1-00000000 1-00000000 1 T");
    QTest::newRow("number not a number") << QByteArray("1-00000000 1-00000000 x T - -");
    QTest::newRow("binary") << QByteArray("\x01\xff\xfe\x00\x02", 5);
    QTest::newRow("empty") << QByteArray();
}

void TestNoteOptions::damagedLinesAreSkipped()
{
    QFETCH(QByteArray, line);
    const StoredOptions good{NoteTextDigest("kept"), NoteTextDigest("kept"), 2, OnTop()};
    QByteArray bytes = FormatOptionsFile({good});
    bytes.insert(bytes.indexOf('\n') + 1, line + '\n');
    QCOMPARE(ParseOptionsFile(bytes), QList<StoredOptions>{good});
    // Colours that do not read leave the note the settings' colours, the rest stays.
    const QList<StoredOptions> badColour = ParseOptionsFile("1-00000000 1-00000000 1 TC red 12\n");
    QCOMPARE(badColour.size(), 1);
    QVERIFY(badColour[0].options.onTop);
    QVERIFY(!badColour[0].options.ownColours);
}

void TestNoteOptions::matchFollowsTheText_data()
{
    QTest::addColumn<QStringList>("notes");        // texts now, in slot order
    QTest::addColumn<QList<int>>("expected");      // which stored line each note takes, -1 none
    // Stored: 0 "a" at 1, 1 "b" at 2, 2 "same" at 3, 3 "same" at 4, 4 "new c" saved as "c" at 5.
    QTest::newRow("as saved") << QStringList{"a", "b", "same", "same", "new c"} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("first deleted, numbers moved down")
        << QStringList{"b", "same", "same", "new c"} << QList<int>{1, 2, 3, 4};
    QTest::newRow("same texts in their order") << QStringList{"same", "a", "same"} << QList<int>{2, 0, 3};
    QTest::newRow("file text only") << QStringList{"c"} << QList<int>{4};
    QTest::newRow("text changed since") << QStringList{"a!", "b"} << QList<int>{-1, 1};
}

void TestNoteOptions::matchFollowsTheText()
{
    QFETCH(QStringList, notes);
    QFETCH(QList<int>, expected);
    QList<StoredOptions> stored;
    const QStringList texts{"a", "b", "same", "same", "new c"};
    for (int i = 0; i < texts.size(); ++i)
        stored.append({NoteTextDigest(texts[i]), NoteTextDigest(i == 4 ? "c" : texts[i]), i + 1,
                       Coloured(i, 100 + i)});
    QList<OptionsKey> keys;
    for (int s = 1; s <= notes.size(); ++s)
        keys.append({NoteTextDigest(notes[s - 1]), QString()});
    const QList<std::optional<NoteOptions>> got = MatchOptions(stored, keys);
    QCOMPARE(got.size(), notes.size());
    for (int n = 0; n < notes.size(); ++n) {
        if (expected[n] < 0)
            QVERIFY2(!got[n], qPrintable(notes[n]));
        else
            QCOMPARE(got[n], std::optional<NoteOptions>(stored[expected[n]].options));
    }
}

void TestNoteOptions::optionsFollowTheNoteThroughADelete()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    {
        Run run(d, {"first", "second", "third"});
        run.set(2, OnTop());
        run.set(3, Coloured(0xFFFFFF, 0x800080));
        run.keeper->notesSaved();
    }
    // The next run: the first note was deleted, the files moved down one.
    Run next(d, {"second", "third"});
    QCOMPARE(next.at(1), OnTop());
    QCOMPARE(next.at(2), Coloured(0xFFFFFF, 0x800080));
}

void TestNoteOptions::aChangeIsOnTheDiskAtOnce()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    Run run(d, {"one", "two"});
    QVERIFY(!QFile::exists(d + NoteOptionsFileName));
    run.set(2, OnTop());
    // No save: a kill now keeps it.
    Run afterKill(d, {"one", "two"});
    QCOMPARE(afterKill.at(1), NoteOptions{});
    QCOMPARE(afterKill.at(2), OnTop());
    // Back to the defaults for every note: no file is left.
    run.set(2, {});
    QVERIFY(!QFile::exists(d + NoteOptionsFileName));
}

void TestNoteOptions::aTextChangeRekeysAfterTheQuietTime()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    Run run(d, {"draft"});
    run.keeper->quietMs = 10;
    run.set(1, OnTop());
    run.views[0].m_text = "draft, longer";
    run.book.tellChanged(run.book.idAt(1), NoteAspect::Text, ChangeSource::Typed);
    QTRY_VERIFY(ReadText(d + NoteOptionsFileName).contains(NoteTextDigest("draft, longer")));
    // Recovered from the journal after a kill: the note holds the text typed.
    Run recovered(d, {"draft, longer"});
    QCOMPARE(recovered.at(1), OnTop());
    // Or its file's text, as another machine or an older copy sees it.
    Run fromFile(d, {"draft"});
    QCOMPARE(fromFile.at(1), OnTop());
}

void TestNoteOptions::damagedOrMissingFileLeavesTheDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("directory");
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage\xff\n\n\n", 13) << false;
    QTest::newRow("header only") << QByteArray("Orvane Notes: what each note has of its own. Version 1\n") << false;
    QTest::newRow("a folder in its place") << QByteArray() << true;
}

void TestNoteOptions::damagedOrMissingFileLeavesTheDefaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    if (directory)
        QVERIFY(QDir(d).mkdir(NoteOptionsFileName));
    else
        QVERIFY(WriteFile(d + NoteOptionsFileName, bytes));
    Run run(d, {"a", "b"});
    QCOMPARE(run.book.count(), 2);
    QCOMPARE(run.at(1), NoteOptions{});
    QCOMPARE(run.at(2), NoteOptions{});
    // A damaged file is replaced by the next write; a folder in its way stays and is told.
    run.set(1, OnTop());
    Run next(d, {"a", "b"});
    QCOMPARE(next.at(1), directory ? NoteOptions{} : OnTop());
}

void TestNoteOptions::twoMachinesVersionsAreMerged()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    // Both machines wrote their side file at once; the synchroniser kept one as a copy.
    QVERIFY(WriteFile(d + NoteOptionsFileName,
                      FormatOptionsFile({{NoteTextDigest("a"), NoteTextDigest("a"), 1, OnTop()}})));
    const QString copy = d + "JotPad.sync-conflict-20261231-120000-ABCDEFG.OPT";
    QVERIFY(WriteFile(copy, FormatOptionsFile({{NoteTextDigest("b"), NoteTextDigest("b"), 2,
                                                Coloured(0, 0xFF8080)}})));
    Run run(d, {"a", "b"});
    QCOMPARE(run.at(1), OnTop());
    QCOMPARE(run.at(2), Coloured(0, 0xFF8080));
    run.keeper->notesSaved();
    QVERIFY(!QFile::exists(copy));
    Run next(d, {"a", "b"});
    QCOMPARE(next.at(1), OnTop());
    QCOMPARE(next.at(2), Coloured(0, 0xFF8080));
}

void TestNoteOptions::aSideFileChangedElsewhereIsTakenIn()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    Run here(d, {"kept", "typed in"});
    here.keeper->quietMs = 60 * 60 * 1000;   // the typing below is not written yet
    here.set(2, OnTop());
    here.views[1].m_text = "typed in, more";
    here.book.tellChanged(here.book.idAt(2), NoteAspect::Text, ChangeSource::Typed);
    // Another machine sets the first note on top and writes the file as it knows it.
    QList<StoredOptions> theirs = NoteOptionsFile(d).read();
    theirs.append({NoteTextDigest("kept"), NoteTextDigest("kept"), 1, Coloured(0, 0xFFFFFF)});
    QVERIFY(WriteFile(d + "JotPad.OPT.new", FormatOptionsFile(theirs)));
    QVERIFY(RenameReplacing(d + "JotPad.OPT.new", d + NoteOptionsFileName));
    QTRY_COMPARE(here.at(1), Coloured(0, 0xFFFFFF));
    // The note typed in here keeps its own: it is known by its file's text.
    QCOMPARE(here.at(2), OnTop());
}

void TestNoteOptions::anotherMachinesLinesStayOwnStaleLinesGo()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    Run here(d, {"mine"});
    here.set(1, OnTop());
    // Another machine adds the line of a note whose file has not reached this one yet.
    QByteArray bytes = ReadFile(d + NoteOptionsFileName);
    bytes += FormatOptionsFile({{NoteTextDigest("theirs"), NoteTextDigest("theirs"), 2, Coloured(0, 0xFFFFFF)}})
                 .split('\n')
                 .at(1)
             + '\n';
    QVERIFY(WriteFile(d + NoteOptionsFileName, bytes));
    // Here the note's text changes and is saved: its old line goes, theirs stays.
    here.views[0].m_text = "mine, edited";
    here.keeper->notesSaved();
    const QList<StoredOptions> lines = NoteOptionsFile(d).read();
    QCOMPARE(lines.size(), 2);
    QStringList digests;
    for (const StoredOptions &e : lines)
        digests << e.digest;
    QVERIFY(digests.contains(NoteTextDigest("mine, edited")));
    QVERIFY(digests.contains(NoteTextDigest("theirs")));
    // The file arrives: the note takes the other machine's options.
    here.views.emplace_back("theirs");
    const NoteId arrived = AddNote(here.book, here.views.back());
    here.book.tellChanged(arrived, NoteAspect::Text, ChangeSource::Elsewhere);
    QCOMPARE(here.at(2), Coloured(0, 0xFFFFFF));
}

void TestNoteOptions::keptNotesFolderHoldsOptionsByText()
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    QVERIFY(KeepOptionsIn(d, "deleted one", OnTop()));
    QVERIFY(KeepOptionsIn(d, "deleted two", Coloured(1, 2)));
    QVERIFY(KeepOptionsIn(d, "plain", {}));
    QCOMPARE(OptionsKeptIn(d, "deleted one"), std::optional<NoteOptions>(OnTop()));
    QCOMPARE(OptionsKeptIn(d, "deleted two"), std::optional<NoteOptions>(Coloured(1, 2)));
    QCOMPARE(OptionsKeptIn(d, "plain"), std::nullopt);
    // The first one expired: its line goes with it.
    QVERIFY(PruneOptionsIn(d, {"deleted two"}));
    QCOMPARE(OptionsKeptIn(d, "deleted one"), std::nullopt);
    QCOMPARE(OptionsKeptIn(d, "deleted two"), std::optional<NoteOptions>(Coloured(1, 2)));
    QVERIFY(PruneOptionsIn(d, {}));
    QVERIFY(!QFile::exists(d + NoteOptionsFileName));
}

// After a save the side file names the notes by their texts; a text is taken (and
// checksummed) again only once it changed.
void TestNoteOptions::savesTakeTheTextsOfChangedNotesOnly_data()
{
    QTest::addColumn<int>("typedIn");   // 0: none
    QTest::addColumn<QList<int>>("taken");
    QTest::newRow("nothing changed") << 0 << QList<int>{};
    QTest::newRow("the note with options typed in") << 2 << QList<int>{2};
    QTest::newRow("another note typed in") << 3 << QList<int>{3};
}

void TestNoteOptions::savesTakeTheTextsOfChangedNotesOnly()
{
    QFETCH(int, typedIn);
    QFETCH(QList<int>, taken);
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    Run run(d, {"one", "two", "three"});
    run.set(2, OnTop());
    run.keeper->notesSaved();
    QStringList texts{"one", "two", "three"};
    if (typedIn) {
        texts[typedIn - 1] += " and more";
        run.views[typedIn - 1].m_text = texts[typedIn - 1];
        run.book.tellChanged(run.book.idAt(typedIn), NoteAspect::Text, ChangeSource::Typed);
    }
    for (FakeView &v : run.views)
        v.reads = 0;
    run.keeper->notesSaved();
    QList<int> took;
    for (int s = 1; s <= 3; ++s)
        if (run.views[s - 1].reads > 0)
            took << s;
    QCOMPARE(took, taken);
    // The next run on those texts finds the options where they were.
    Run next(d, texts);
    QCOMPARE(next.at(1), NoteOptions{});
    QCOMPARE(next.at(2), OnTop());
    QCOMPARE(next.at(3), NoteOptions{});
}

QTEST_GUILESS_MAIN(TestNoteOptions)
#include "test_noteoptions.moc"
