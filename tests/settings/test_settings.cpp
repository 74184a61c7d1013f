/*
 * Checks the settings file from its text form up to its handling on disk. The format is a fixed
 * order of lines without names, so a value is known by its line number alone; parsing never
 * rejects a file but gives each bad or absent line its default. Formatting and parsing must undo
 * each other, and the later additions to the format appear only when they are switched off. The
 * disk tests each work in a directory of their own and check that a save either replaces the file
 * completely or leaves the old one as it was, with no helper file left behind.
 */
#include "shared/Settings.h"
#include "tests/support/DiskFull.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

using namespace orvane;
using namespace orvane::testing;

namespace {
// Ends every line with CR LF, the last one included, which is the form FormatSettings writes.
QByteArray Lines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void missingFileGivesDefaultsWithoutFile();
    void defaultsWrittenForm();
    void reading_data();
    void reading();
    void badLinesTakeTheirDefault();
    void roundTrip();
    void taskBarLineOnlyWhenOff_data();
    void taskBarLineOnlyWhenOff();
    void spellingLine_data();
    void spellingLine();
    void fileNameIsCaseBlind();
    void saveReplacesAtomically();
    void saveLeavesTheSameSettingsAlone_data();
    void saveLeavesTheSameSettingsAlone();
    void saveFailures();
    void fullDiskKeepsThePreviousFile();
    void saveKeepsModeAndLinks_data();
    void saveKeepsModeAndLinks();
    void leftoversRemovedAtStart();
};

// A missing file has defaults of its own, apart from those for bad lines: bold, hints and date are
// on here but off in SettingsRecord::defaultsForBadLines.
void TestSettings::missingFileGivesDefaultsWithoutFile()
{
    QTemporaryDir dir;
    const SettingsRecord r = LoadSettings(dir.path() + "/");
    QCOMPARE(r.mainWidth, qint16(300));
    QCOMPARE(r.mainHeight, qint16(500));
    QVERIFY(r.style3D);
    QCOMPARE(r.noteColor, 65535);
    QCOMPARE(r.fontName, QStringLiteral("MS Sans Serif"));
    QVERIFY(r.bold && r.showHints && r.dateTime && !r.italic);
}

void TestSettings::defaultsWrittenForm()
{
    const QByteArray expected = Lines({"0", "0", "300", "500", "TRUE", "0", "65535", "0", "14", "1",
                                       "MS Sans Serif", "12", "TRUE", "FALSE", "TRUE", "TRUE"});
    QCOMPARE(FormatSettings(SettingsRecord::defaultsWithoutFile()), expected);
}

void TestSettings::taskBarLineOnlyWhenOff_data()
{
    const QList<QByteArray> sixteen{"0", "0", "300", "500", "TRUE", "0", "65535", "0", "14", "1",
                              "MS Sans Serif", "12", "TRUE", "FALSE", "TRUE", "TRUE"};
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("inTaskBar");
    QTest::newRow("an older copy's sixteen lines") << Lines(sixteen) << true;
    QTest::newRow("seventeenth line FALSE") << Lines(sixteen + QList<QByteArray>{"FALSE"}) << false;
    QTest::newRow("seventeenth line anything else") << Lines(sixteen + QList<QByteArray>{"no"}) << true;
    QTest::newRow("file cut short") << Lines({"0", "0"}) << true;
}

void TestSettings::taskBarLineOnlyWhenOff()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, inTaskBar);
    const SettingsRecord r = ParseSettings(content);
    QCOMPARE(r.notesInTaskBar, inTaskBar);
    // Written back, it reads the same; the older copies' sixteen lines stay as they were.
    const QByteArray written = FormatSettings(r);
    QCOMPARE(ParseSettings(written), r);
    // The seventeenth line is written just for the value that differs from the default, so a file
    // with the default stays at sixteen.
    QCOMPARE(written.count("\r\n"), inTaskBar ? 16 : 17);
    SettingsRecord older = r;
    older.notesInTaskBar = true;
    // The extra line may only be appended: the first sixteen must be byte for byte what they are
    // without it.
    QVERIFY(written.startsWith(FormatSettings(older)));
}

void TestSettings::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("negative left") << Lines({"-20"}) << "mainLeft" << QVariant(-20);
    // 70000 - 65536 = 4464: the number is read in 32 bits first and then cut to the field's 16.
    QTest::newRow("width keeps low 16 bits") << Lines({"0", "0", "70000"}) << "mainWidth" << QVariant(4464);
    QTest::newRow("leading spaces and plus") << Lines({"  +15"}) << "mainLeft" << QVariant(15);
    // Spaces are accepted before a number but not after it. A rejected width becomes 300, not 0.
    QTest::newRow("trailing space is bad") << Lines({"0", "0", "640 "}) << "mainWidth" << QVariant(300);
    QTest::newRow("letters are bad") << Lines({"0", "0", "64O"}) << "mainWidth" << QVariant(300);
    QTest::newRow("sign alone is bad") << Lines({"0", "0", "-"}) << "mainWidth" << QVariant(300);
    // A number too large for 32 bits is a bad line, unlike 70000 above, which fits and is merely
    // cut down.
    QTest::newRow("beyond 32 bits is bad") << Lines({"0", "0", "99999999999"}) << "mainWidth" << QVariant(300);
    QTest::newRow("huge digit string is bad") << Lines({"0", "0", QByteArray(5000, '9')}) << "mainWidth" << QVariant(300);
    // The flag needs the exact capitals TRUE; any other text is false.
    QTest::newRow("lowercase true is false") << Lines({"0", "0", "1", "1", "true"}) << "style3D" << QVariant(false);
    QTest::newRow("TRUE is true") << Lines({"0", "0", "1", "1", "TRUE"}) << "style3D" << QVariant(true);
    // -16777216 is 0xFF000000, so the top byte of a colour has to survive as well.
    QTest::newRow("colour all 32 bits") << Lines({"0", "0", "0", "0", "TRUE", "-16777216"}) << "textColor" << QVariant(-16777216);
    // 257 - 256 = 1.
    QTest::newRow("index keeps low 8 bits") << Lines({"0", "0", "0", "0", "", "0", "0", "257"}) << "textColorIndex" << QVariant(1);
    // The index is unsigned, so -1 becomes 255.
    QTest::newRow("negative index wraps") << Lines({"0", "0", "0", "0", "", "0", "0", "0", "-1"}) << "noteColorIndex" << QVariant(255);
    // The size is signed: 200 is above 127 and becomes 200 - 256 = -56.
    QTest::newRow("font size signed 8 bits") << Lines({"", "", "", "", "", "", "", "", "", "", "", "200"}) << "fontSize" << QVariant(-56);
    QTest::newRow("font name cut to 40")
        << Lines({"", "", "", "", "", "", "", "", "", "", QByteArray(50, 'F')}) << "fontName" << QVariant(QString(40, 'F'));
    // E9 followed by a space is not valid UTF-8, so the name is read as Windows-1252, where 80 is
    // the euro sign. The next row is valid UTF-8 and is read as that.
    QTest::newRow("Windows-1252 font name")
        << Lines({"", "", "", "", "", "", "", "", "", "", "Caf\xe9 \x80"}) << "fontName" << QVariant(QStringLiteral("Café €"));
    QTest::newRow("UTF-8 font name")
        << Lines({"", "", "", "", "", "", "", "", "", "", "Caf\xc3\xa9"}) << "fontName" << QVariant(QStringLiteral("Café"));
    QTest::newRow("lone LF ends lines") << QByteArray("1\n2\n3\n4\nTRUE\n") << "mainHeight" << QVariant(4);
    QTest::newRow("lone CR ends lines") << QByteArray("1\r2\r3\r4\rTRUE\r") << "style3D" << QVariant(true);
    QTest::newRow("last line without line end") << QByteArray("7") << "mainLeft" << QVariant(7);
    // The 255 characters kept are "5" and 254 spaces; trailing spaces make the number bad, so the
    // left edge takes its default, 0.
    QTest::newRow("only first 255 characters used")
        << Lines({"5" + QByteArray(254, ' ') + "x"}) << "mainLeft" << QVariant(0);
    // TRUE and 251 spaces fill the 255 characters. The spaces are part of the line, so it is not
    // the word TRUE and the flag is false.
    QTest::newRow("256th character ignored")
        << Lines({"", "", "", "", "", "", "", "", "", "", "", "", QByteArray("TRUE") + QByteArray(251, ' ') + "x"})
        << "bold" << QVariant(false);
}

void TestSettings::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const SettingsRecord r = ParseSettings(content);
    // The small integer fields are widened to int because the rows hold int variants; both sides
    // then compare as the same type.
    const QHash<QString, QVariant> fields = {
        {"mainLeft", int(r.mainLeft)}, {"mainTop", int(r.mainTop)}, {"mainWidth", int(r.mainWidth)},
        {"mainHeight", int(r.mainHeight)}, {"style3D", r.style3D}, {"textColor", int(r.textColor)},
        {"noteColor", int(r.noteColor)}, {"textColorIndex", int(r.textColorIndex)},
        {"noteColorIndex", int(r.noteColorIndex)}, {"scrollBarMode", int(r.scrollBarMode)},
        {"fontName", r.fontName}, {"fontSize", int(r.fontSize)}, {"bold", r.bold},
    };
    // Catches a misspelt field name in a row, for which value() would return just an invalid
    // variant.
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), value);
}

void TestSettings::badLinesTakeTheirDefault()
{
    // An empty file is not a missing one: each of its lines counts as bad.
    QCOMPARE(ParseSettings(QByteArray()), SettingsRecord::defaultsForBadLines());
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: 4 raw bytes and 7 of " binary" make 11.
    QCOMPARE(ParseSettings(QByteArray("\x00\xff\xfe\x1a binary", 11)), SettingsRecord::defaultsForBadLines());

    // Five lines: bounds and 3D flag from the file, the rest bad-line defaults.
    SettingsRecord expected = SettingsRecord::defaultsForBadLines();
    expected.mainLeft = 10;
    expected.mainTop = 20;
    expected.mainWidth = 640;
    expected.mainHeight = 480;
    expected.style3D = true;
    QCOMPARE(ParseSettings(Lines({"10", "20", "640", "480", "TRUE"})), expected);
    // Guards the expectation itself: the bad-line defaults have an empty font name and these flags
    // off.
    QVERIFY(expected.fontName.isEmpty() && !expected.bold && !expected.showHints && !expected.dateTime);
}

void TestSettings::roundTrip()
{
    // Each number sits at or near an end of its field's range, and the flags differ from the
    // defaults where they can show a mix-up.
    SettingsRecord r;
    r.mainLeft = -32768;
    r.mainTop = 32767;
    r.mainWidth = 1;
    r.mainHeight = 2;
    r.style3D = false;
    // Written as a difference because 2147483648 does not fit an int, so the minus sign would be
    // applied to a wider type.
    r.textColor = -2147483647 - 1;
    r.noteColor = 2147483647;
    r.textColorIndex = 255;
    r.noteColorIndex = 0;
    r.scrollBarMode = 3;
    r.fontName = QStringLiteral("Ünïcode Sans €");
    r.fontSize = -128;
    r.bold = false;
    r.italic = true;
    r.showHints = false;
    r.dateTime = false;
    QCOMPARE(ParseSettings(FormatSettings(r)), r);
    // The task bar and spelling settings were left on, so neither adds a line.
    QCOMPARE(FormatSettings(r).count("\r\n"), 16);
    QVERIFY(!FormatSettings(r).contains('\n' + QByteArray("\n")));
}

void TestSettings::spellingLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("spelling");
    QTest::addColumn<bool>("inTaskBar");
    const QList<QByteArray> sixteen{"0", "0", "300", "500", "TRUE", "0", "65535", "0", "14", "1",
                                    "MS Sans Serif", "12", "TRUE", "FALSE", "TRUE", "TRUE"};
    QTest::newRow("no line: on") << Lines(sixteen) << true << true;
    QTest::newRow("off") << Lines(sixteen + QList<QByteArray>{"TRUE", "FALSE"}) << false << true;
    QTest::newRow("off, out of the task bar") << Lines(sixteen + QList<QByteArray>{"FALSE", "FALSE"}) << false << false;
    QTest::newRow("out of the task bar alone") << Lines(sixteen + QList<QByteArray>{"FALSE"}) << true << false;
    QTest::newRow("anything else: on") << Lines(sixteen + QList<QByteArray>{"TRUE", "false"}) << true << true;
    QTest::newRow("short file: on") << Lines({"0", "0"}) << true << true;
    QTest::newRow("empty file: on") << QByteArray() << true << true;
}

void TestSettings::spellingLine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, spelling);
    QFETCH(bool, inTaskBar);
    const SettingsRecord r = ParseSettings(content);
    QCOMPARE(r.spelling, spelling);
    QCOMPARE(r.notesInTaskBar, inTaskBar);
    QCOMPARE(ParseSettings(FormatSettings(r)), r);
    // With both on the file is the sixteen lines of every copy; spelling off writes the
    // task bar line and its own after them, which a reader of sixteen lines passes over.
    const QByteArray written = FormatSettings(r);
    // Spelling off needs 18 lines whatever the task bar setting is, as its place is fixed by
    // counting.
    QCOMPARE(written.count("\r\n"), !spelling ? 18 : inTaskBar ? 16 : 17);
    SettingsRecord sameButOn = r;
    sameButOn.spelling = true;
    sameButOn.notesInTaskBar = true;
    QVERIFY(written.startsWith(FormatSettings(sameButOn)));
}

void TestSettings::fileNameIsCaseBlind()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // The file holds one line, enough to tell by the left edge that this file was read.
    QVERIFY(WriteFile(d + "JOTPAD.INI", Lines({"33"})));
    QCOMPARE(LoadSettings(d).mainLeft, qint16(33));

    SettingsRecord r;
    r.mainLeft = 44;
    QVERIFY(SaveSettings(d, r));
    QCOMPARE(LoadSettings(d).mainLeft, qint16(44));
    QVERIFY(!QFile::exists(d + "JotPad.INI"));   // the existing spelling was kept

    QTemporaryDir fresh;
    QVERIFY(SaveSettings(fresh.path() + "/", r));
    // With no file to follow, a save uses the program's own spelling of the name.
    QVERIFY(QFile::exists(fresh.path() + "/JotPad.INI"));
}

void TestSettings::saveReplacesAtomically()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // The old content is far longer than a settings file, so any rest of it after the new text
    // would show.
    QVERIFY(WriteFile(d + "JotPad.INI", QByteArray(10000, 'x')));
    SettingsRecord r;
    QVERIFY(SaveSettings(d, r));
    QCOMPARE(ReadFile(d + "JotPad.INI"), FormatSettings(r));
    // Hidden files are counted too, since a temporary file of the save could be one.
    QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestSettings::saveLeavesTheSameSettingsAlone_data()
{
    QTest::addColumn<bool>("same");
    QTest::newRow("the same settings") << true;
    QTest::newRow("other settings") << false;
}

void TestSettings::saveLeavesTheSameSettingsAlone()
{
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    SettingsRecord before;
    before.mainLeft = 123;
    QVERIFY(WriteFile(d + "JotPad.INI", FormatSettings(before)));
    const timespec longAgo[2] = {{1577934240, 0}, {1577934240, 0}};
    // The file is made old so that a rewrite shows in its time: the check below compares whole
    // seconds, and a save right after the write could fall into the same one.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(d + "JotPad.INI").constData(), longAgo, 0) == 0);
    struct stat was{};
    QVERIFY(::stat(QFile::encodeName(d + "JotPad.INI").constData(), &was) == 0);

    SettingsRecord now = before;
    if (!same)
        now.mainLeft = 321;
    QVERIFY(SaveSettings(d, now));

    struct stat after{};
    QVERIFY(::stat(QFile::encodeName(d + "JotPad.INI").constData(), &after) == 0);
    // The inode tells more than the time: a new file renamed over the old one has another number,
    // even if its content is equal.
    const bool untouched = after.st_ino == was.st_ino && after.st_mtim.tv_sec == was.st_mtim.tv_sec;
    QCOMPARE(untouched, same);
    QCOMPARE(ReadFile(d + "JotPad.INI"), FormatSettings(now));
    QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestSettings::saveFailures()
{
    // A read-only file, a directory of that name, a write-protected directory.
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    QVERIFY(WriteFile(d + "JotPad.INI", "before"));
    // Renaming over a file needs rights on the directory, not on the file, so a save by
    // replacement has to respect the read-only mode by itself. This part runs for root too, whom
    // mode bits do not stop.
    QFile::setPermissions(d + "JotPad.INI", QFile::ReadOwner);
    QVERIFY(!SaveSettings(d, SettingsRecord()));
    QCOMPARE(ReadFile(d + "JotPad.INI"), QByteArray("before"));

    QTemporaryDir dir2;
    QVERIFY(QDir(dir2.path()).mkdir("JotPad.INI"));
    QVERIFY(!SaveSettings(dir2.path() + "/", SettingsRecord()));
    // A directory under the settings name is treated like no file at all, not like a file of bad
    // lines.
    QCOMPARE(LoadSettings(dir2.path() + "/"), SettingsRecord::defaultsWithoutFile());

    if (getuid() == 0)
        QSKIP("running as root: a write-protected directory does not stop root");
    QTemporaryDir dir3;
    QFile::setPermissions(dir3.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The result is kept and checked after the rights are restored, because a failing QVERIFY
    // leaves the function at once.
    const bool failed = !SaveSettings(dir3.path() + "/", SettingsRecord());
    QFile::setPermissions(dir3.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(failed);
}

void TestSettings::fullDiskKeepsThePreviousFile()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    SettingsRecord before;
    // The two records have to differ: equal settings are not written again, and the save would
    // succeed without touching the disk.
    before.mainLeft = 123;
    QVERIFY(WriteFile(d + "JotPad.INI", FormatSettings(before)));

    // The disk fills up after a few bytes of the new file.
    bool saved{};
    {
        // Sixteen line ends alone take 32 bytes, so 20 can never hold a whole file. The block ends
        // the shortage before the checks below.
        orvane::testing::DiskFullAfter full(20);
        QVERIFY(full.ok());
        saved = SaveSettings(d, SettingsRecord());
    }

    QVERIFY(!saved);
    QCOMPARE(ReadFile(d + "JotPad.INI"), FormatSettings(before));
    QCOMPARE(LoadSettings(d), before);
    // The half-written new file must be gone as well, hidden or not.
    QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"JotPad.INI"});
}

void TestSettings::saveKeepsModeAndLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("private file") << "file";
    QTest::newRow("link to a file elsewhere") << "link";
    QTest::newRow("link to nothing") << "dangling";
}

void TestSettings::saveKeepsModeAndLinks()
{
    QFETCH(QString, kind);
    QTemporaryDir dir, outside;
    const QString d = dir.path() + "/";
    const QString target = outside.path() + "/settings.ini";
    // The mask decides the mode of new files, so it is fixed for the test. It belongs to the whole
    // process and is put back before the result is checked.
    const mode_t oldMask = ::umask(022);
    if (kind == "file") {
        QVERIFY(WriteFile(d + "JotPad.INI", "before"));
        QVERIFY(::chmod(QFile::encodeName(d + "JotPad.INI").constData(), 0600) == 0);
    } else {
        if (kind == "link") {
            QVERIFY(WriteFile(target, "before"));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        }
        // For "dangling" the target was never written, so the link points to nothing.
        QVERIFY(QFile::link(target, d + "JotPad.INI"));
    }
    SettingsRecord r;
    r.fontName = "Arial";
    const bool saved = SaveSettings(d, r);
    ::umask(oldMask);
    QVERIFY(saved);
    QCOMPARE(ReadFile(d + "JotPad.INI"), FormatSettings(r));
    struct stat st{};
    QVERIFY(::stat(QFile::encodeName(d + "JotPad.INI").constData(), &st) == 0);
    // An existing file keeps its 0600, reached through a link or not. With no file to copy the
    // mode from, the usual 0666 less the mask 022 gives 0644.
    QCOMPARE(st.st_mode & 07777, mode_t(kind == "dangling" ? 0644 : 0600));
    // A working link stays and its target gets the new content; a dangling one is replaced by a
    // plain file.
    QCOMPARE(QFileInfo(d + "JotPad.INI").isSymLink(), kind == "link");
    // Nothing made at the place a link named, nothing left beside either file.
    QCOMPARE(QFileInfo::exists(target), kind == "link");
    QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"JotPad.INI"});
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             kind == "link" ? 1 : 0);
}

void TestSettings::leftoversRemovedAtStart()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    const QByteArray saved = FormatSettings(SettingsRecord::defaultsWithoutFile());
    // Sets the mode explicitly, as it is one of the marks by which a leftover is known.
    auto put = [&](const QString &name, mode_t mode, const QByteArray &content) {
        return WriteFile(d + name, content) && ::chmod(QFile::encodeName(d + name).constData(), mode) == 0;
    };
    QVERIFY(put("JotPad.INI", 0644, saved));
    // The helper file under its fixed name goes, whatever is in it.
    QVERIFY(put(".JotPad.INI.jotpad-saving.tmp", 0600, "x"));
    // The 40 bytes end in the tenth line, after its "1" and before its line end, so the content is
    // a true beginning of a settings file.
    QVERIFY(put("JotPad.INI.a1B2c3", 0600, saved.left(40)));   // an interrupted save of an earlier version
    // The ending has six letters, the mode is private and the content is a settings file, so these
    // three marks together must not be enough for removal.
    QVERIFY(put("JotPad.INI.backup", 0600, saved));            // the user's copy, however private
    QVERIFY(put("JotPad.INI.Zq81xy", 0644, saved));            // not as that save leaves it
    QVERIFY(put("JotPad.INI.Qr7tu2", 0600, "my own words"));   // not a settings file
    QVERIFY(put("JotPad.INI.old", 0600, saved));
    RemoveSettingsLeftovers(d);
    // Sorting by name puts capitals before small letters, hence Qr7tu2 and Zq81xy ahead of backup.
    QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"JotPad.INI", "JotPad.INI.Qr7tu2", "JotPad.INI.Zq81xy", "JotPad.INI.backup",
                          "JotPad.INI.old"}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
