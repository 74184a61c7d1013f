/*
 * Tests the note file format in both directions: FormatNoteFile and FormatTrailer write it,
 * ParseNoteFile and ReadTextLines read it. A written file holds the text with CR LF line ends, an
 * empty line, and a last line of fixed columns, the trailer, with window bounds, state, two stamps
 * and a repeat pattern. The reader also takes files without a trailer, either with an older
 * two-line layout at the end or as plain text, and fills in what they lack from defaults and the
 * Now passed to it.
 */
#include "notes/NoteFile.h"

#include <QtTest>

using namespace orvane;

namespace {
// The arguments must form a real date and time, as the result of encode is dereferenced here.
// Seconds and milliseconds default to 0, which is also what the reader gives for an updated stamp,
// since the file holds it only to the minute.
DateTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return *DateTime::encode(y, mo, d, h, mi, s, ms);
}

// The 17.123 seconds make this differ from a time cut to whole minutes, so comparing updated with
// Now checks that the reader passes it on whole.
const DateTime Now = *DateTime::encode(2026, 12, 22, 5, 0, 17, 123);
} // namespace

class TestNoteFile : public QObject
{
    Q_OBJECT
private slots:
    void workedExample();
    void fileName();
    void lineRules_data();
    void lineRules();
    void roundTrip_data();
    void roundTrip();
    void writerLineEnds_data();
    void writerLineEnds();
    void trailerFields_data();
    void trailerFields();
    void impossibleDateFailsTheNote_data();
    void impossibleDateFailsTheNote();
    void olderLayout_data();
    void olderLayout();
    void plainTextFileIsAllText_data();
    void plainTextFileIsAllText();
    void windowValuesKeepTheirColumns_data();
    void windowValuesKeepTheirColumns();
    void damagedInputNeverCrashes_data();
    void damagedInputNeverCrashes();
    void endOfTextBytesInANoteFileAreDropped_data();
    void endOfTextBytesInANoteFileAreDropped();
};

void TestNoteFile::workedExample()
{
    NoteRecord note;
    note.text = QStringLiteral("Buy milk");
    note.bounds = QRect(12, 34, 400, 300);
    note.state = 0;
    note.updated = At(1997, 3, 7, 14, 5, 42, 7);
    note.alarm = DateTime::noAlarm();
    note.repeat = QStringLiteral("00000000");
    // The trailer by columns: the opening mark, four numbers right-aligned in 4 columns each (12,
    // 34, 400, 300), state 0 in one column, updated 199703071405, alarm 000101010101 for no alarm,
    // eight repeat digits and the closing mark. That is 2 + 16 + 1 + 12 + 12 + 8 + 2 = 53
    // characters.
    const QByteArray expected =
        "Buy milk\r\n\r\n{*  12  34 400 3000199703071405000101010101" "00000000*}";
    QCOMPARE(FormatNoteFile(note), expected);
    QCOMPARE(FormatTrailer(note).size(), 53);

    const NoteParse back = ParseNoteFile(expected, Now);
    QVERIFY(back.ok);
    QCOMPARE(back.note.text, note.text);
    QCOMPARE(back.note.bounds, note.bounds);
    QCOMPARE(back.note.state, 0);
    QCOMPARE(back.note.updated, At(1997, 3, 7, 14, 5));
    QCOMPARE(back.note.alarm, DateTime::noAlarm());
    QVERIFY(back.note.alarm.isNoAlarm());
}

void TestNoteFile::fileName()
{
    QCOMPARE(NoteFileName(1), QStringLiteral("1.JTN"));
    QCOMPARE(NoteFileName(100), QStringLiteral("100.JTN"));
}

void TestNoteFile::lineRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QStringList{"a", "b", "c"};
    // CR followed by LF is one line end, but LF followed by CR is two, so an empty line stands
    // between a and b.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx") << QStringList{"", "", "x"};
    QTest::newRow("byte 0 ends the text") << QByteArray("ab\0cd\r\nef", 9) << QStringList{"ab"};
    // The literal is split because a hex escape takes in all hex digits that follow, and c and d
    // are such digits. The Ctrl-Z stands at the start of a line, yet no empty entry is added for
    // that line.
    QTest::newRow("Ctrl-Z ends the text") << QByteArray("ab\r\n\x1a" "cd") << QStringList{"ab"};
    // These bytes are not valid UTF-8, so they are read as Windows-1252: e9 is é, and 93 and 94
    // are curly quotes. The next row is valid UTF-8 and is decoded as such.
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x93q\x94") << QStringList{QStringLiteral("café “q”")};
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << QStringList{QStringLiteral("café €")};
    QTest::newRow("long line kept whole") << QByteArray(70000, 'x') << QStringList{QString(70000, 'x')};
}

void TestNoteFile::lineRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(ReadTextLines(bytes), lines);
}

void TestNoteFile::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "one\ntwo" << "one\ntwo";
    QTest::newRow("one final line break dropped") << "A\n" << "A";
    // The writer ends the last line itself, so a text with one final break gives the same file as
    // a text with none; of two breaks, one comes back.
    QTest::newRow("two final line breaks keep one") << "A\n\n" << "A\n";
    QTest::newRow("inner empty lines") << "A\n\n\nB" << "A\n\n\nB";
    QTest::newRow("last line looks like a trailer") << "x\n{*  12" << "x\n{*  12";
    QTest::newRow("line of 300 characters") << QString(300, 'w') + "\nend" << QString(300, 'w') + "\nend";
    // A byte order mark that is part of the note's text must come back, whereas one at the head of
    // a plain text file is dropped, as plainTextFileIsAllText_data shows.
    QTest::newRow("text starting with a byte order mark") << QStringLiteral("\uFEFFx") << QStringLiteral("\uFEFFx");
    QTest::newRow("non-Latin text") << QStringLiteral("Grüße – 日本語 🙂") << QStringLiteral("Grüße – 日本語 🙂");
}

void TestNoteFile::writerLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    // Each line of the text gets CR LF, then one more CR LF makes the empty line before the
    // trailer. An empty text has no lines, so only that one is written, while a lone line break
    // counts as one empty line and gives two.
    QTest::newRow("empty") << "" << QByteArray("\r\n");
    QTest::newRow("only a line break") << "\n" << QByteArray("\r\n\r\n");
    QTest::newRow("CR LF stays one") << "a\r\nb" << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("lone CR and LF") << "a\rb\nc" << QByteArray("a\r\nb\r\nc\r\n\r\n");
    QTest::newRow("LF CR is two") << "a\n\rb" << QByteArray("a\r\n\r\nb\r\n\r\n");
    QTest::newRow("final CR dropped once") << "a\r\r" << QByteArray("a\r\n\r\n\r\n");
}

void TestNoteFile::writerLineEnds()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    NoteRecord note;
    note.text = text;
    QCOMPARE(FormatNoteFile(note), body + FormatTrailer(note).toUtf8());
}

void TestNoteFile::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    NoteRecord note;
    note.text = text;
    note.bounds = QRect(-8, -999, 9999, 1);
    note.state = 2;
    note.updated = At(1, 1, 1, 0, 0);
    // The 1 second and 1 millisecond are not written. The reader adds them to an alarm it reads,
    // so only an alarm built this way compares equal after the round trip.
    note.alarm = At(9999, 12, 31, 9, 30, 1, 1);
    note.repeat = QStringLiteral("10100101");
    const NoteParse back = ParseNoteFile(FormatNoteFile(note), Now);
    QVERIFY2(back.ok, qPrintable(back.error));
    QCOMPARE(back.note.text, readBack);
    QCOMPARE(back.note.bounds, note.bounds);
    QCOMPARE(back.note.state, 2);
    QCOMPARE(back.note.updated, note.updated);
    QCOMPARE(back.note.alarm, note.alarm);
    QCOMPARE(back.note.repeat, note.repeat);
}

void TestNoteFile::trailerFields_data()
{
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("updated");
    QTest::addColumn<qint64>("alarm");
    QTest::addColumn<QString>("repeat");

    // Missing date fields fall back one by one to those of 1901-01-01 01:01; the alarm also gets 1
    // second and 1 millisecond.
    const qint64 u1901 = At(1901, 1, 1, 1, 1).msecs();
    const qint64 a1901 = At(1901, 1, 1, 1, 1, 1, 1).msecs();
    QTest::newRow("only the marker") << QByteArray("{*") << QRect(0, 0, 500, 300) << 1 << u1901 << a1901
                                     << "00000000";
    // Columns are cut by position, so abc spoils only the width: the 200 after it is still the
    // height, and the final 0 the state.
    QTest::newRow("non-numeric width") << QByteArray("{*  10  20 abc 2000") << QRect(10, 20, 500, 200) << 0
                                       << u1901 << a1901 << "00000000";
    QTest::newRow("blank width") << QByteArray("{*   1   2        ") << QRect(1, 2, 500, 300) << 1 << u1901
                                 << a1901 << "00000000";
    // The digit 7 reads as state 0, while a missing state or a minus sign reads as 1, as the rows
    // around this one show.
    QTest::newRow("state 7 becomes normal") << QByteArray("{*   0   0 100 1007") << QRect(0, 0, 100, 100) << 0
                                            << u1901 << a1901 << "00000000";
    QTest::newRow("state minus is default") << QByteArray("{*   0   0 100 100-") << QRect(0, 0, 100, 100) << 1
                                            << u1901 << a1901 << "00000000";
    QTest::newRow("alarm at 9:30") << QByteArray("{*   0   0 100 1001202612220800202612240930") << QRect(0, 0, 100, 100)
                                   << 1 << At(2026, 12, 22, 8, 0).msecs() << At(2026, 12, 24, 9, 30, 1, 1).msecs()
                                   << "00000000";
    QTest::newRow("truncated repeat padded")
        << QByteArray("{*   0   0 100 1001202612220800000101010101101*}") << QRect(0, 0, 100, 100) << 1
        << At(2026, 12, 22, 8, 0).msecs() << DateTime::noAlarm().msecs() << "10100000";
    // After state 1 come 2026 and a single 1, which is taken as month 1; day, hour and minute are
    // missing and become 1.
    QTest::newRow("truncated mid-date") << QByteArray("{*   0   0 100 100120261") << QRect(0, 0, 100, 100) << 1
                                        << At(2026, 1, 1, 1, 1).msecs() << a1901 << "00000000";
    // Characters other than 1 count as off, so x1?1é000 gives 01010000. The literal is split to
    // end the hex escape before 000.
    QTest::newRow("junk in repeat reads as off")
        << QByteArray("{*   0   0 100 1001202612220800000101010101x1?1\xc3\xa9" "000*}") << QRect(0, 0, 100, 100) << 1
        << At(2026, 12, 22, 8, 0).msecs() << DateTime::noAlarm().msecs() << "01010000";
    QTest::newRow("negative columns") << QByteArray("{*-999 -12  -1   02") << QRect(-999, -12, -1, 0) << 2 << u1901
                                      << a1901 << "00000000";
}

void TestNoteFile::trailerFields()
{
    QFETCH(QByteArray, trailer);
    QFETCH(QRect, bounds);
    QFETCH(int, state);
    QFETCH(qint64, updated);
    QFETCH(qint64, alarm);
    QFETCH(QString, repeat);
    const NoteParse p = ParseNoteFile("text\r\n\r\n" + trailer, Now);
    QVERIFY2(p.ok, qPrintable(p.error));
    QCOMPARE(p.note.text, QStringLiteral("text"));
    QCOMPARE(p.note.bounds, bounds);
    QCOMPARE(p.note.state, state);
    QCOMPARE(p.note.updated.msecs(), updated);
    QCOMPARE(p.note.alarm.msecs(), alarm);
    QCOMPARE(p.note.repeat, repeat);
}

void TestNoteFile::impossibleDateFailsTheNote_data()
{
    // Each row is 24 characters, updated and then alarm, 12 apiece. Missing fields get defaults,
    // but numbers that are present and form no real date make the whole parse fail, whichever
    // stamp they are in.
    QTest::addColumn<QByteArray>("stamps");
    QTest::newRow("month 13") << QByteArray("199713071405000101010101");
    QTest::newRow("30 February") << QByteArray("199702301405000101010101");
    QTest::newRow("hour 24") << QByteArray("199703072405000101010101");
    QTest::newRow("year 0") << QByteArray("000003071405000101010101");
    QTest::newRow("negative year") << QByteArray("-99903071405000101010101");
    QTest::newRow("alarm minute 60") << QByteArray("199703071405202601010960");
    QTest::newRow("alarm day 0") << QByteArray("199703071405202601000900");
}

void TestNoteFile::impossibleDateFailsTheNote()
{
    QFETCH(QByteArray, stamps);
    const NoteParse p = ParseNoteFile("text\r\n\r\n{*   0   0 100 1000" + stamps + "00000000*}", Now);
    QVERIFY(!p.ok);
    QVERIFY(!p.error.isEmpty());
}

void TestNoteFile::olderLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("bounds");
    // The line before the last holds the bounds as four numbers in 4-column fields. The last line
    // is dropped from the text, and state stays 0 even with the 1 here.
    QTest::newRow("bounds line and one more") << QByteArray("hello\r\nworld\r\n  10  20 300 400\r\n1")
                                              << "hello\nworld" << QRect(10, 20, 300, 400);
    QTest::newRow("empty line before layout removed") << QByteArray("hello\r\n\r\n  10  20 300 400\r\nx\r\n")
                                                      << "hello" << QRect(10, 20, 300, 400);
    QTest::newRow("negative left") << QByteArray("hi\r\n -20   0 500 300\r\n0\r\n") << "hi"
                                   << QRect(-20, 0, 500, 300);
    QTest::newRow("exactly two lines") << QByteArray("   5   6   7   8\r\n0") << "" << QRect(5, 6, 7, 8);
    QTest::newRow("one line is all text") << QByteArray("just a line") << "just a line" << QRect(0, 0, 500, 300);
    QTest::newRow("empty file") << QByteArray() << "" << QRect(0, 0, 500, 300);
}

void TestNoteFile::olderLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QRect, bounds);
    const NoteParse p = ParseNoteFile(bytes, Now);
    QVERIFY(p.ok);
    QCOMPARE(p.note.text, text);
    QCOMPARE(p.note.bounds, bounds);
    QCOMPARE(p.note.state, 0);
    QCOMPARE(p.note.updated, Now);
    QCOMPARE(p.note.alarm, DateTime::noAlarm());
    QCOMPARE(p.note.repeat, QStringLiteral("00000000"));
}

void TestNoteFile::plainTextFileIsAllText_data()
{
    // Files as editors, scripts and phones write them: no trailer, so every line is
    // the note's, even where the last two lines could be taken for a layout.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("three lines, CR LF") << QByteArray("Groceries\r\nmilk\r\nbread\r\n") << "Groceries\nmilk\nbread";
    QTest::newRow("two lines, no final break") << QByteArray("Call Bob\nabout the car") << "Call Bob\nabout the car";
    QTest::newRow("lone CRs") << QByteArray("a\rb\rc") << "a\nb\nc";
    QTest::newRow("numbers that are not a bounds line") << QByteArray("PIN\n1234 5678\n9") << "PIN\n1234 5678\n9";
    // Four numbers alone would make this an older layout and cost the note its last two lines; the
    // cm after them keeps all three as text.
    QTest::newRow("bounds-like line with more after it") << QByteArray("x\n  10  20 300 400 cm\ny")
                                                         << "x\n  10  20 300 400 cm\ny";
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBFTee \xE2\x98\x95\nKekse\n")
                                                  << QString::fromUtf8("Tee \xE2\x98\x95\nKekse");
}

void TestNoteFile::plainTextFileIsAllText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const NoteParse p = ParseNoteFile(bytes, Now);
    QVERIFY(p.ok);
    QCOMPARE(p.note.text, text);
    QCOMPARE(p.note.bounds, QRect(0, 0, 500, 300));
    QCOMPARE(p.note.state, 0);
    QCOMPARE(p.note.updated, Now);
    QCOMPARE(p.note.alarm, DateTime::noAlarm());
    // Written back untouched, it keeps every line and gains a trailer.
    const QByteArray written = FormatNoteFile(p.note);
    QVERIFY(written.size() > bytes.size());
    const NoteParse again = ParseNoteFile(written, Now);
    QVERIFY(again.ok);
    QCOMPARE(again.note.text, text);
}

void TestNoteFile::windowValuesKeepTheirColumns_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("readBack");
    QTest::addColumn<int>("stateBack");
    // Values outside -999 to 9999 are clamped, because a fifth character would push the later
    // columns out of place: -5000 becomes -999 and 20000 becomes 9999.
    QTest::newRow("far left and huge") << QRect(-5000, -1000, 20000, 10000) << 0 << QRect(-999, -999, 9999, 9999) << 0;
    QTest::newRow("limits themselves") << QRect(-999, 9999, 0, 1) << 1 << QRect(-999, 9999, 0, 1) << 1;
    // A state of 9 is written as 2, whereas an out-of-range digit found in a file, such as 7,
    // reads as 0.
    QTest::newRow("state out of range") << QRect(1, 2, 3, 4) << 9 << QRect(1, 2, 3, 4) << 2;
}

void TestNoteFile::windowValuesKeepTheirColumns()
{
    QFETCH(QRect, bounds);
    QFETCH(int, state);
    QFETCH(QRect, readBack);
    QFETCH(int, stateBack);
    NoteRecord note;
    note.text = "x";
    note.bounds = bounds;
    note.state = state;
    note.updated = At(2000, 1, 2, 3, 4);
    note.repeat = "1";   // short patterns are completed with "0"
    const QString trailer = FormatTrailer(note);
    QCOMPARE(trailer.size(), 53);
    // The alarm was not set above, so the 000101010101 shows that a fresh NoteRecord starts with
    // no alarm.
    QVERIFY(trailer.endsWith(QLatin1String("200001020304000101010101" "10000000*}")));
    const NoteParse p = ParseNoteFile(FormatNoteFile(note), Now);
    QVERIFY(p.ok);
    QCOMPARE(p.note.bounds, readBack);
    QCOMPARE(p.note.state, stateBack);
}

void TestNoteFile::damagedInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 251 + 1));
    QTest::newRow("binary") << binary;
    QTest::newRow("only CRs") << QByteArray(1000, '\r');
    QTest::newRow("marker and high bytes") << QByteArray("{*\xff\xfe\x80\x81\x90");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("text\r\n{*   0   0 100 1000\xe2\x82");
    QTest::newRow("huge trailer line") << QByteArray("{*") + QByteArray(100000, '9');
}

void TestNoteFile::damagedInputNeverCrashes()
{
    QFETCH(QByteArray, bytes);
    // No particular result is expected, only a consistent one: a good parse must survive being
    // written and read again, and a failed one must say why.
    const NoteParse p = ParseNoteFile(bytes, Now);
    if (p.ok) {
        // Whatever was read can be written back; a save drops one final line break.
        const NoteParse again = ParseNoteFile(FormatNoteFile(p.note), Now);
        QVERIFY(again.ok);
        QVERIFY(again.note.text == p.note.text || again.note.text + '\n' == p.note.text);
        QCOMPARE(again.note.repeat, p.note.repeat);
    } else {
        QVERIFY(!p.error.isEmpty());
    }
}

void TestNoteFile::endOfTextBytesInANoteFileAreDropped_data()
{
    // A stray byte 0 or 26 in a note file: the note keeps its text, bounds and dates.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // The byte 0 vanishes and thr and ee join up; in ReadTextLines the same byte ends the text.
    // The explicit length 22 carries it into the array, as a conversion from the literal alone
    // would stop there.
    QTest::newRow("byte 0 in the third line") << QByteArray("one\r\ntwo\r\nthr\0ee\r\nfour", 22)
                                              << "one\ntwo\nthree\nfour";
    QTest::newRow("Ctrl-Z mid-text") << QByteArray("one\x1a\r\ntwo") << "one\ntwo";
    // The literal has eight bytes before its own closing 0, so length 9 takes that one in as well.
    // All five stray bytes go, and the line break after ab stays.
    QTest::newRow("several") << QByteArray("\0a\x1a\0b\r\n\x1a", 9) << "ab\n";
    QTest::newRow("in UTF-8 text") << QByteArray("caf\xc3\xa9\0 au lait", 14) << QString::fromUtf8("caf\xc3\xa9 au lait");
}

void TestNoteFile::endOfTextBytesInANoteFileAreDropped()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const QByteArray trailer = "\r\n\r\n{*  12  34 400 3000199703071405202612240930" "10100000*}";
    // A Ctrl-Z behind the trailer must not hide it: the last line is still found and its fields
    // are read in full.
    for (const QByteArray &end : {QByteArray(), QByteArray("\x1a")}) {
        const NoteParse p = ParseNoteFile(text + trailer + end, Now);
        QVERIFY(p.ok);
        QCOMPARE(p.note.text, expected);
        QCOMPARE(p.note.bounds, QRect(12, 34, 400, 300));
        QCOMPARE(p.note.state, 0);
        QCOMPARE(p.note.updated, At(1997, 3, 7, 14, 5));
        QCOMPARE(p.note.alarm, At(2026, 12, 24, 9, 30, 1, 1));
        QCOMPARE(p.note.repeat, QStringLiteral("10100000"));
    }
}

QTEST_GUILESS_MAIN(TestNoteFile)
#include "test_notefile.moc"
