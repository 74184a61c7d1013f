/*
 * Checks how a deleted note is kept as a file in the "Deleted" folder, listed again and removed
 * when it is too old. The time of deletion and the caption travel in the file name, while the text
 * and the other fields travel in the file itself. The tests therefore send captions through name
 * building and parsing first, and then through keep() and list() on a real folder. Times are
 * passed in, so ages can be tested to the millisecond. The last cases make storing fail and check
 * that nothing is left behind.
 */
#include "notes/DeletedNotes.h"
#include "platform/Clock.h"
#include "tests/support/DiskFull.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

const DateTime Deleted = *DateTime::encode(2026, 12, 22, 15, 4, 5, 678);
// A day in milliseconds. 24LL makes the product 64 bits wide, which the sums need: 30 * Day is
// 2,592,000,000, more than a 32-bit int holds.
constexpr qint64 Day = 24LL * 60 * 60 * 1000;

// Gives the fields distinct values, among them a negative x and an alarm with seconds and
// milliseconds, so that one lost on the way to the file and back shows up.
NoteRecord Note(const QString &text)
{
    NoteRecord r;
    r.text = text;
    r.bounds = QRect(-20, 35, 410, 290);
    r.state = 2;
    r.updated = *DateTime::encode(2026, 12, 1, 9, 30);
    r.alarm = *DateTime::encode(2027, 1, 4, 8, 15, 1, 1);
    r.repeat = QStringLiteral("10100010");
    return r;
}

} // namespace

class TestDeletedNotes : public QObject
{
    Q_OBJECT
private slots:
    void captionsMadeSafe_data();
    void captionsMadeSafe();
    void keptAsItsNoteFile();
    void sameMillisecondKeepsBoth();
    void listNewestFirstOthersLeftAlone();
    void thirtyDays_data();
    void thirtyDays();
    void folderThatIsAFileKeepsNothing();
    void fullDiskKeepsNothing();
};

// readBack equals caption except where the caption had to be cut, so escaping must be fully
// reversible, even for text that already looks escaped, such as "%2F".
void TestDeletedNotes::captionsMadeSafe_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("readBack");   // what the name gives back

    QTest::newRow("plain") << "Buy milk" << "Buy milk";
    QTest::newRow("slashes and dot-dot") << "../../etc/passwd" << "../../etc/passwd";
    QTest::newRow("backslash, colon, star") << R"(C:\notes\*.txt)" << R"(C:\notes\*.txt)";
    QTest::newRow("dots only") << ".." << "..";
    QTest::newRow("empty note") << " ..." << " ...";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("percent") << "100% sure %2F" << "100% sure %2F";
    QTest::newRow("tab and line break") << "a\tb\nc" << "a\tb\nc";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Ärger – 日本語 😀") << QString::fromUtf8("Ärger – 日本語 😀");
    // The emoji takes two UTF-16 units, so left(3) keeps "ab" and half of a pair. That half cannot
    // be written as UTF-8 and is expected to be dropped.
    QTest::newRow("half a character at the end") << QString::fromUtf8("ab😀").left(3) << "ab";
    // This row and the next two fit a cap of 150 bytes: 150 letters of one byte, 50 slashes at
    // three bytes once escaped, and 37 emojis of four bytes, making 148, where a 38th would make
    // 152.
    QTest::newRow("very long") << QString(300, u'x') << QString(150, u'x');
    QTest::newRow("very long, all escaped") << QString(300, u'/') << QString(50, u'/');
    QTest::newRow("very long, four-byte characters")
        << QString::fromUtf8("😀").repeated(100) << QString::fromUtf8("😀").repeated(37);
}

void TestDeletedNotes::captionsMadeSafe()
{
    QFETCH(QString, caption);
    QFETCH(QString, readBack);

    const QString name = DeletedFileName({Deleted, 1, caption});
    QVERIFY(!name.contains(u'/'));
    // Counted in UTF-8 bytes because Linux file systems commonly limit a name to 255 bytes, not
    // characters.
    QVERIFY(name.toUtf8().size() <= 255);
    for (QChar c : name)
        QVERIFY2(c.unicode() >= 0x20, qPrintable(name));
    const auto parsed = ParseDeletedFileName(name);
    QVERIFY2(parsed, qPrintable(name));
    QCOMPARE(parsed->deletedAt, Deleted);
    QCOMPARE(parsed->caption, readBack);

    // Kept for real, it lands in the folder itself and lists under its caption.
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    const QString path = deleted.keep(Note("text"), caption, Deleted);
    QVERIFY(!path.isEmpty());
    // If a slash survived in the name, "../../etc/passwd" would land outside this folder.
    QCOMPARE(QFileInfo(path).absolutePath() + u'/', tmp.path() + "/Deleted/");
    // Hidden entries are counted too, so a temporary file left beside the note would make this
    // two.
    QCOMPARE(QDir(tmp.path() + "/Deleted").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    const QList<DeletedNote> listed = deleted.list();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name.caption, readBack);
    QCOMPARE(listed.first().name.deletedAt, Deleted);
}

void TestDeletedNotes::keptAsItsNoteFile()
{
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    const NoteRecord note = Note("Shopping\n\n  eggs\nflour\nsugar\n");
    const QString path = deleted.keep(note, "Shopping ...", Deleted);
    QCOMPARE(ReadFile(path), FormatNoteFile(note));

    // value(0) gives a default DeletedNote when the list is empty, so a failure shows as a
    // mismatch below instead of an out-of-range access.
    const DeletedNote listed = deleted.list().value(0);
    QCOMPARE(listed.path, path);
    // The line break at the end of the text is not read back, while the empty line and the
    // indentation are.
    QCOMPARE(listed.note.text, QStringLiteral("Shopping\n\n  eggs\nflour\nsugar"));
    QCOMPARE(listed.note.bounds, note.bounds);
    QCOMPARE(listed.note.state, 2);
    QCOMPARE(listed.note.updated, note.updated);
    QCOMPARE(listed.note.alarm, note.alarm);
    QCOMPARE(listed.note.repeat, note.repeat);
    // Empty lines do not count towards the three, but leading spaces stay.
    QCOMPARE(listed.firstLines(3), QStringList({"Shopping", "  eggs", "flour"}));
}

void TestDeletedNotes::sameMillisecondKeepsBoth()
{
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    const QString a = deleted.keep(Note("first"), "Same", Deleted);
    // Same caption and same time, so the second file needs a name of its own or it would replace
    // the first.
    const QString b = deleted.keep(Note("second"), "Same", Deleted);
    QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
    const QList<DeletedNote> listed = deleted.list();
    QCOMPARE(listed.size(), 2);
    // When the times are equal, the note kept later is listed first.
    QCOMPARE(listed.at(0).note.text, QStringLiteral("second"));
    QCOMPARE(listed.at(1).note.text, QStringLiteral("first"));
}

void TestDeletedNotes::listNewestFirstOthersLeftAlone()
{
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    const qint64 t = Deleted.msecs();
    // Kept in the order middle, oldest, newest, so a list in order of creation would fail. The
    // newest is ahead by a single millisecond.
    for (const auto &[text, at] : {std::pair{"middle", t}, std::pair{"oldest", t - Day},
                                   std::pair{"newest", t + 1}})
        QVERIFY(!deleted.keep(Note(text), text, DateTime::fromMSecs(at)).isEmpty());
    // Files the program did not name are neither listed nor removed.
    const QString folder = tmp.path() + "/Deleted/";
    for (const char *name : {"1.JTN", "notes.txt", "20261222-150405-678.JTN"})
        QVERIFY(WriteFile(folder + name, "x"));

    QStringList order;
    for (const DeletedNote &n : deleted.list())
        order << n.note.text;
    QCOMPARE(order, QStringList({"newest", "middle", "oldest"}));

    // At 400 days the three kept notes are past their time; the count leaves out the three foreign
    // files.
    QCOMPARE(deleted.removeExpired(DateTime::fromMSecs(t + 400 * Day)), 3);
    QVERIFY(deleted.list().isEmpty());
    for (const char *name : {"1.JTN", "notes.txt", "20261222-150405-678.JTN"})
        QVERIFY(QFileInfo::exists(folder + name));
}

// The limit itself still counts as kept: exactly 30 days stays, and one millisecond more goes. A
// negative age, from a clock set back, must not remove anything.
void TestDeletedNotes::thirtyDays_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a day") << Day << true;
    QTest::newRow("one ms short of 30 days") << 30 * Day - 1 << true;
    QTest::newRow("30 days") << 30 * Day << true;
    QTest::newRow("30 days and a ms") << 30 * Day + 1 << false;
    QTest::newRow("a year") << 365 * Day << false;
    QTest::newRow("clock set back") << -5 * Day << true;
}

void TestDeletedNotes::thirtyDays()
{
    QFETCH(qint64, age);
    QFETCH(bool, kept);
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    ManualClock clock(Deleted);
    const QString path = deleted.keep(Note("x"), "x", clock.now());
    QVERIFY(!path.isEmpty());
    clock.advance(age);
    QCOMPARE(deleted.removeExpired(clock.now()), kept ? 0 : 1);
    QCOMPARE(QFileInfo::exists(path), kept);
}

void TestDeletedNotes::folderThatIsAFileKeepsNothing()
{
    QTemporaryDir tmp;
    QVERIFY(WriteFile(tmp.path() + "/Deleted", "in the way"));
    DeletedNotes deleted(tmp.path());
    // An empty path is how keep() reports that nothing was stored.
    QVERIFY(deleted.keep(Note("x"), "x", Deleted).isEmpty());
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"Deleted"}));
    QVERIFY(deleted.list().isEmpty());
    QCOMPARE(deleted.removeExpired(Deleted), 0);
}

void TestDeletedNotes::fullDiskKeepsNothing()
{
    QTemporaryDir tmp;
    DeletedNotes deleted(tmp.path());
    QString path;
    {
        // The block bounds the lifetime of full, so the small note further down is written without
        // the limit. The 20000 characters are well over its 4096.
        testing::DiskFullAfter full(4096);
        QVERIFY(full.ok());
        path = deleted.keep(Note(QString(20000, u'x')), "big", Deleted);
    }
    QVERIFY(path.isEmpty());
    // The folder may exist by now, but not even a hidden partial file may be left in it.
    QCOMPARE(QDir(tmp.path() + "/Deleted").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QVERIFY(!deleted.keep(Note("small"), "small", Deleted).isEmpty());
}

QTEST_GUILESS_MAIN(TestDeletedNotes)
#include "test_deletednotes.moc"
