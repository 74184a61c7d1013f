/*
 * Checks how notes held in memory are matched with the numbered files of a directory that other
 * machines change too. Most cases are rows of short text: Notes and Files turn them into the
 * planner's input, PlanDirectorySync decides, and Describe turns the plan back into text to
 * compare. Matching goes by content fingerprints as well as by file number, which lets a
 * renumbered note be told from an edited one. The other tests cover the classifying of file names,
 * which the plan rows also pass through, the ignore file for a synchroniser, and the mark put on a
 * note's text.
 */
#include "notes/DirectorySync.h"

#include <QtTest>

using namespace orvane;

namespace {

// The second argument is the same for all prints, so two of them differ only through their
// content.
FileFingerprint Print(const QString &content)
{
    return FingerprintOf(content.toUtf8(), 0);
}

// "id number content" with "*" after it when changed here, and "<name" for a file it left
// here; content "-" for a note without a file, "C2/C1/C0" for C2 with earlier versions.
QList<SyncedNote> Notes(const QStringList &rows)
{
    QList<SyncedNote> notes;
    for (const QString &row : rows) {
        // Fields are split at spaces, so a name after "<" cannot contain one.
        const QStringList f = row.split(' ');
        SyncedNote n;
        n.id = f.at(0).toULongLong();
        n.number = f.at(1).toInt();
        const QStringList versions = f.at(2).split('/');
        // With "-" the note keeps a default fingerprint. Earlier versions may still follow, as in
        // "-/O", a note without a file that once held O.
        if (versions.first() != "-")
            n.seen = Print(versions.first());
        for (qsizetype v = 1; v < versions.size(); ++v)
            n.earlier.append(Print(versions.at(v)));
        // The marks after the third field may come in any order and number; once "*" is seen,
        // changedHere stays true.
        for (qsizetype i = 3; i < f.size(); ++i) {
            n.changedHere = n.changedHere || f.at(i) == "*";
            if (f.at(i).startsWith('<'))
                n.left.append(f.at(i).mid(1));
        }
        notes.append(n);
    }
    return notes;
}

// "name content"
QList<FoundFile> Files(const QStringList &rows)
{
    QList<FoundFile> files;
    for (const QString &row : rows) {
        // The last space is the divider because names may hold spaces: "2 (conflicted copy
        // 2026-12-22).JTN B" gives that whole name and the content B. The content itself must be
        // one word.
        const qsizetype space = row.lastIndexOf(' ');
        const QString name = row.left(space);
        // The kind comes from the real classifier, so a change in how names are classified can
        // alter the results of the plan rows too.
        files.append({name, ClassifyDirectoryEntry(name), Print(row.mid(space + 1))});
    }
    return files;
}

QStringList Describe(const SyncPlan &plan)
{
    // Indexed by the numeric value of a.step, so the words must stay in the order of its
    // enumerators. A step added without a word here would read past the end of the array.
    static const char *steps[] = {"update", "conflict", "gone", "new", "discard", "moved", "stale", "held", "rehome"};
    QStringList out;
    // Actions come out in the plan's own order. One without a file name would end in a space,
    // which trimmed() removes, giving "gone 2"; id 0 appears where no note in memory is concerned.
    for (const SyncAction &a : plan.actions)
        out << QString("%1 %2 %3").arg(steps[int(a.step)]).arg(a.id).arg(a.name).trimmed();
    // These follow the actions and tell which file belongs to which note: "3=2.JTN" says that the
    // note with id 3 now lives in 2.JTN.
    for (auto it = plan.files.cbegin(); it != plan.files.cend(); ++it)
        out << QString("%1=%2").arg(it.key()).arg(it.value());
    return out;
}

} // namespace

class TestDirectorySync : public QObject
{
    Q_OBJECT
private slots:
    void entryNames_data();
    void entryNames();
    void plan_data();
    void plan();
    void ignoreFile_data();
    void ignoreFile();
    void originMark_data();
    void originMark();
};

// Without .stfolder nothing may be created. With it, the patterns are added after whatever the
// user already has.
void TestDirectorySync::ignoreFile_data()
{
    QTest::addColumn<bool>("shared");           // holds .stfolder
    QTest::addColumn<QByteArray>("before");     // "-" for no .stignore
    QTest::addColumn<QByteArray>("after");      // "-" for none
    // Compared byte for byte, so the order of the patterns and the final line break are part of
    // what is expected.
    const QByteArray ours = "// Orvane Notes: this machine's recovery journal, a save in progress, deleted notes, backups\n"
                            "(?i)JOTPAD.JRN\n(?i)JOTPAD-*.JRN\n.jotpad-saving-*.tmp\n/Deleted\n/Backups\n";
    QTest::newRow("not shared") << false << QByteArray("-") << QByteArray("-");
    QTest::newRow("shared, no ignore file") << true << QByteArray("-") << ours;
    // The user's last line has no line break, so one has to be added first, or our comment would
    // run on from "*.bak".
    QTest::newRow("the user's lines stay") << true << QByteArray("*.bak") << QByteArray("*.bak\n") + ours;
    // A second call must change nothing, or the file would grow with repeated use.
    QTest::newRow("already there") << true << ours << ours;
    // Just the absent pattern is added, under the comment line, and the existing lines keep their
    // place.
    QTest::newRow("one missing")
        << true << QByteArray("(?i)JOTPAD.JRN\n.jotpad-saving-*.tmp\n/Deleted\n/Backups\n")
        << QByteArray("(?i)JOTPAD.JRN\n.jotpad-saving-*.tmp\n/Deleted\n/Backups\n"
                      "// Orvane Notes: this machine's recovery journal, a save in progress, deleted notes, backups\n"
                      "(?i)JOTPAD-*.JRN\n");
}

void TestDirectorySync::ignoreFile()
{
    QFETCH(bool, shared);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    if (shared)
        QVERIFY(QDir(dir).mkdir(".stfolder"));
    if (before != "-") {
        // This f closes at the end of its block, so the content is on disk before
        // EnsureSyncIgnores reads it.
        QFile f(dir + ".stignore");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    // True is expected in the unshared row too: having nothing to do is not a failure.
    QVERIFY(EnsureSyncIgnores(dir));
    QFile f(dir + ".stignore");
    // A file that cannot be opened is read as "-", which keeps a missing ignore file apart from an
    // empty one.
    QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-"), after);
}

void TestDirectorySync::originMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::newRow("one line") << "Buy milk" << "(x) Buy milk";
    // The mark goes in front of the first line with text, and the empty lines above it stay.
    QTest::newRow("empty lines first") << "\n\nBuy milk\nand bread" << "\n\n(x) Buy milk\nand bread";
    QTest::newRow("empty") << "" << "(x) ";
    // Marks do not pile up: another version of another version, a copy of a copy.
    QTest::newRow("marked before") << "(other machine) Buy milk" << "(x) Buy milk";
    // Both old marks are taken off before the new one is put on, wherever they came from.
    QTest::newRow("marked twice before") << "\n(conflict copy) (other machine) Buy milk" << "\n(x) Buy milk";
    // Only marks in front of the text are taken off; the same words further on belong to the user,
    // including the space after them.
    QTest::newRow("mark later in the text stays") << "Buy milk (other machine) " << "(x) Buy milk (other machine) ";
}

void TestDirectorySync::originMark()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);
    QCOMPARE(WithOriginMark(text, "(x) "), marked);
}

void TestDirectorySync::entryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    const int note = int(DirectoryEntryKind::NoteFile);
    const int copy = int(DirectoryEntryKind::ConflictCopy);
    const int other = int(DirectoryEntryKind::Other);
    QTest::newRow("note") << "3.JTN" << note << 3;
    QTest::newRow("note, any case") << "100.jtn" << note << 100;
    // Were this accepted, 3.JTN and 03.JTN could both claim number 3.
    QTest::newRow("leading zero") << "03.JTN" << other << 0;
    // A conflict copy reports the number in front of the synchroniser's addition, which ties it to
    // the note file it was split from.
    QTest::newRow("syncthing copy") << "3.sync-conflict-20261222-100249-WJS6BIW.JTN" << copy << 3;
    QTest::newRow("nextcloud copy") << "12 (conflicted copy 2026-12-22 100249).JTN" << copy << 12;
    QTest::newRow("syncthing temporary") << ".syncthing.3.JTN.tmp" << other << 0;
    QTest::newRow("syncthing temporary, windows") << "~syncthing~3.JTN.tmp" << other << 0;
    QTest::newRow("conflict of the settings") << "JotPad.sync-conflict-20261222-100249-WJS6BIW.INI" << other << 0;
    // A number in front is not enough: this name has no conflict part that the classifier knows,
    // so it reports no number.
    QTest::newRow("kept aside by a save") << "3-kept.JTN" << other << 0;
    QTest::newRow("our staging file") << ".jotpad-saving-3.tmp" << other << 0;
}

void TestDirectorySync::entryNames()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(int, number);
    const DirectoryEntry e = ClassifyDirectoryEntry(name);
    QCOMPARE(int(e.kind), kind);
    QCOMPARE(e.number, number);
}

// A row gives the notes in memory, the files found, and the expected plan in the form Describe
// writes. The letters stand for contents, so equal letters mean equal fingerprints.
void TestDirectorySync::plan_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{"1 1 A", "2 2 B", "3 3 C"};
    QTest::newRow("nothing changed") << abc << QStringList{"1.JTN A", "2.JTN B", "3.JTN C"}
                                     << QStringList{"1=1.JTN", "2=2.JTN", "3=3.JTN"};
    QTest::newRow("edited elsewhere") << abc << QStringList{"1.JTN A", "2.JTN B2", "3.JTN C"}
                                      << QStringList{"update 2 2.JTN", "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // The file differs from what note 2 last saw and the note was changed here as well, so neither
    // side may simply replace the other.
    QTest::newRow("edited in both places") << QStringList{"1 1 A", "2 2 B *", "3 3 C"}
                                           << QStringList{"1.JTN A", "2.JTN B2", "3.JTN C"}
                                           << QStringList{"conflict 2 2.JTN", "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // 2.JTN holds C, which note 3 last saw, and 3.JTN is missing. So note 3 has moved and note 2
    // is gone; going by number alone, note 2 would be updated to C and note 3 lost.
    QTest::newRow("middle deleted and renumbered") << abc << QStringList{"1.JTN A", "2.JTN C"}
                                                   << QStringList{"gone 2", "1=1.JTN", "3=2.JTN"};
    // The other machine is halfway: B has reached 1.JTN, but C is still in 3.JTN. The gap at
    // number 2 must not count as another deletion.
    QTest::newRow("first deleted, in mid-renumbering") << abc << QStringList{"1.JTN B", "3.JTN C"}
                                                       << QStringList{"gone 1", "2=1.JTN", "3=3.JTN"};
    // Note 2 gets neither "gone" nor a file, so the text typed here is not thrown away.
    QTest::newRow("deleted elsewhere, edited here") << QStringList{"1 1 A", "2 2 B *"}
                                                    << QStringList{"1.JTN A"} << QStringList{"1=1.JTN"};
    QTest::newRow("new elsewhere") << abc << QStringList{"1.JTN A", "2.JTN B", "3.JTN C", "4.JTN D"}
                                   << QStringList{"new 0 4.JTN", "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // Note 2 has no file yet, so 2.JTN cannot be its own; X comes in as a separate note and note 2
    // still waits for a number.
    QTest::newRow("new here and elsewhere at one number")
        << QStringList{"1 1 A", "2 0 -"} << QStringList{"1.JTN A", "2.JTN X"}
        << QStringList{"new 0 2.JTN", "1=1.JTN"};
    // Notes 1 and 2 hold the same text, so content cannot tell them apart. 1.JTN stays with note 1
    // by its number, and note 2 is the one left over.
    QTest::newRow("two notes alike, one deleted") << QStringList{"1 1 A", "2 2 A", "3 3 C"}
                                                   << QStringList{"1.JTN A", "2.JTN C"}
                                                   << QStringList{"gone 2", "1=1.JTN", "3=2.JTN"};
    QTest::newRow("syncthing conflict copy")
        << abc << QStringList{"1.JTN A", "2.JTN B", "3.JTN C", "2.sync-conflict-20261222-100249-WJS6BIW.JTN B9"}
        << QStringList{"new 0 2.sync-conflict-20261222-100249-WJS6BIW.JTN", "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // Note 2 already shows B, so the copy adds nothing and can be discarded.
    QTest::newRow("conflict copy of what a note shows")
        << abc << QStringList{"1.JTN A", "2.JTN B", "3.JTN C", "2 (conflicted copy 2026-12-22).JTN B"}
        << QStringList{"discard 0 2 (conflicted copy 2026-12-22).JTN", "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // Here A is just what note 1 last saw. The note was changed since and no longer shows A, so
    // the copy is brought in as a note instead of being discarded.
    QTest::newRow("conflict copy of what a note now shows changed here")
        << QStringList{"1 1 A *"} << QStringList{"1.JTN A", "1.sync-conflict-20261222-100249-WJS6BIW.JTN A"}
        << QStringList{"new 0 1.sync-conflict-20261222-100249-WJS6BIW.JTN", "1=1.JTN"};
    // Another machine deleted note 2, moving 3.JTN to 2.JTN under the bytes it had, while
    // note 3 was typed into here.
    QTest::newRow("renumbered elsewhere, typed here, written here")
        << QStringList{"1 1 A", "2 2 B", "3 3 C2/C *"} << QStringList{"1.JTN A", "2.JTN C", "3.JTN C2"}
        << QStringList{"moved 3 2.JTN", "stale 3 3.JTN", "gone 2", "1=1.JTN", "3=2.JTN"};
    // C is two versions back for note 3, so the whole list of earlier versions has to be searched,
    // not just the latest.
    QTest::newRow("renumbered elsewhere, typed here, written before")
        << QStringList{"1 1 A", "2 2 B", "3 3 C2/C1/C"} << QStringList{"1.JTN A", "2.JTN C", "3.JTN C2"}
        << QStringList{"moved 3 2.JTN", "stale 3 3.JTN", "gone 2", "1=1.JTN", "3=2.JTN"};
    // As above, but with no 3.JTN left there is no stale file to report.
    QTest::newRow("renumbered elsewhere, the old number gone")
        << QStringList{"1 1 A", "2 2 B", "3 3 C2/C *"} << QStringList{"1.JTN A", "2.JTN C"}
        << QStringList{"moved 3 2.JTN", "gone 2", "1=1.JTN", "3=2.JTN"};
    // Note 3 is found twice. The file at the lower number, where note 2 was, wins, and its old
    // 3.JTN is stale rather than a new note.
    QTest::newRow("renumbered elsewhere, the old number not yet gone")
        << abc << QStringList{"1.JTN A", "2.JTN C", "3.JTN C"}
        << QStringList{"moved 3 2.JTN", "stale 3 3.JTN", "gone 2", "1=1.JTN", "3=2.JTN"};
    // Note 2 was in 3.JTN before it was renumbered here. The unknown C2 found there is therefore
    // held for note 2 and not taken for a new note.
    QTest::newRow("renumbered here, typed elsewhere")
        << QStringList{"1 1 A", "2 2 C <3.JTN"} << QStringList{"1.JTN A", "2.JTN C", "3.JTN C2"}
        << QStringList{"held 2 3.JTN", "1=1.JTN", "2=2.JTN"};
    // Still held although note 2 already holds C2 as its latest version, because the file sits at
    // a number the note has left.
    QTest::newRow("renumbered here, the other machine's version back at the number")
        << QStringList{"1 1 A", "2 2 C2/C <3.JTN"} << QStringList{"1.JTN A", "2.JTN C2", "3.JTN C2"}
        << QStringList{"held 2 3.JTN", "1=1.JTN", "2=2.JTN"};
    // The same content turns up at both numbers: at the new one it is an ordinary update, at the
    // old one it is held.
    QTest::newRow("renumbered here, the other machine's edit moved to the new number")
        << QStringList{"1 1 A", "2 2 C <3.JTN"} << QStringList{"1.JTN A", "2.JTN C2", "3.JTN C2"}
        << QStringList{"update 2 2.JTN", "held 2 3.JTN", "1=1.JTN", "2=2.JTN"};
    // The other machine deleted note 2 while note 3 was typed into here: its move of note
    // 4 onto 3.JTN met the typing, and the synchroniser kept one of the two in 3.JTN.
    const QString copy = "3.sync-conflict-20270101-012050-2NH2G6N.JTN";
    // Note 4's text O exists only in the copy. It gets 3.JTN as its file although G2 is there now,
    // and "rehome" names the copy that holds its content.
    QTest::newRow("typed here, the typing kept, the move set aside")
        << QStringList{"1 1 A", "2 2 B", "3 3 G2/G", "4 4 O"}
        << QStringList{"1.JTN A", "2.JTN G", "3.JTN G2", copy + " O"}
        << QStringList{"moved 3 2.JTN", "moved 4 3.JTN", "gone 2", "rehome 4 " + copy, "1=1.JTN", "3=2.JTN", "4=3.JTN"};
    // O has reached 3.JTN by itself, so note 4 needs no action. The copy holds G2, which note 3
    // already shows, and is discarded.
    QTest::newRow("typed here, the move kept, the typing set aside")
        << QStringList{"1 1 A", "2 2 B", "3 3 G2/G", "4 4 O"}
        << QStringList{"1.JTN A", "2.JTN G", "3.JTN O", copy + " G2"}
        << QStringList{"moved 3 2.JTN", "gone 2", "discard 0 " + copy, "1=1.JTN", "3=2.JTN", "4=3.JTN"};
    // The same, the set-aside move in before the rest of the renumbering: the copy is the
    // other machine's only version of note 4, whose file here is still to be renumbered.
    QTest::newRow("typed here, the move set aside, the old file still here")
        << QStringList{"1 1 A", "2 2 B", "3 3 G2/G", "4 4 O"}
        << QStringList{"1.JTN A", "2.JTN B", "3.JTN G2", "4.JTN O", copy + " O"}
        << QStringList{"1=1.JTN", "2=2.JTN", "3=3.JTN", "4=4.JTN"};
    // Note 3 was renumbered from 4.JTN, and its O is now only in the copy. It gets no file, but it
    // is not reported gone either.
    QTest::newRow("deleted here, the typing kept, the move set aside")
        << QStringList{"1 1 A", "2 2 G <3.JTN", "3 3 O <4.JTN"}
        << QStringList{"1.JTN A", "2.JTN G", "3.JTN G2", copy + " O"}
        << QStringList{"held 2 3.JTN", "1=1.JTN", "2=2.JTN"};
    // The copy carries number 3, the number note 2 left, so its unknown G2 is held for note 2 just
    // as 3.JTN itself would be.
    QTest::newRow("deleted here, the move kept, the typing set aside")
        << QStringList{"1 1 A", "2 2 G <3.JTN", "3 3 O <4.JTN"}
        << QStringList{"1.JTN A", "2.JTN G", "3.JTN O", copy + " G2"}
        << QStringList{"held 2 " + copy, "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // No numbered file holds C, so the copy is all there is of note 3; calling the note gone would
    // lose it.
    QTest::newRow("the only version of a note in a conflict copy, its file gone")
        << abc << QStringList{"1.JTN A", "2.JTN B", copy + " C"}
        << QStringList{"rehome 3 " + copy, "1=1.JTN", "2=2.JTN"};
    // The synchroniser set this machine's last write aside for the other's: both stay.
    QTest::newRow("a conflict copy of a note whose file was edited elsewhere")
        << abc << QStringList{"1.JTN A", "2.JTN B", "3.JTN C2", copy + " C"}
        << QStringList{"update 3 3.JTN", "new 0 " + copy, "1=1.JTN", "2=2.JTN", "3=3.JTN"};
    // Note 2 has no current file, but O is among its earlier versions, so 7.JTN is its file and
    // not a new note.
    QTest::newRow("a note without a file found again by what it held")
        << QStringList{"1 1 A", "2 0 -/O"} << QStringList{"1.JTN A", "7.JTN O"}
        << QStringList{"moved 2 7.JTN", "1=1.JTN", "2=7.JTN"};
    // B is an earlier version of note 2, yet it sits at the note's own number. That means the text
    // was put back elsewhere, so it is an update and not a move.
    QTest::newRow("an earlier version at its own number is an edit")
        << QStringList{"1 1 A", "2 2 B2/B"} << QStringList{"1.JTN A", "2.JTN B"}
        << QStringList{"update 2 2.JTN", "1=1.JTN", "2=2.JTN"};
    // An empty directory is taken at its word: the unchanged notes are all reported gone.
    QTest::newRow("everything gone") << abc << QStringList{} << QStringList{"gone 1", "gone 2", "gone 3"};
    QTest::newRow("other files ignored") << QStringList{"1 1 A"} << QStringList{"1.JTN A", ".syncthing.1.JTN.tmp B"}
                                         << QStringList{"1=1.JTN"};
}

void TestDirectorySync::plan()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    // The lists are compared whole, so an extra action or a different order of actions fails the
    // row as well.
    QCOMPARE(Describe(PlanDirectorySync(Notes(notes), Files(files))), expected);
}

QTEST_GUILESS_MAIN(TestDirectorySync)
#include "test_directorysync.moc"
