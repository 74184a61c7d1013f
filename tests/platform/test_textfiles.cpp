/*
 * Checks how text bytes become strings and back, and how files are found whatever the case of
 * their names. Decoding takes the bytes as UTF-8 when the whole content is valid and as
 * Windows-1252 otherwise; encoding writes UTF-8. The name tests lay empty files in a fresh
 * directory and ask for them in another spelling.
 */
#include "platform/FileNames.h"
#include "platform/TextCodec.h"
#include "tests/support/Files.h"

#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

class TestTextFiles : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodesUtf8();
    void caseBlind_data();
    void caseBlind();
    void programDirectory();
};

void TestTextFiles::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("ascii") << QByteArray("Note 1\r\n") << u"Note 1\r\n"_qs << true;
    QTest::newRow("empty") << QByteArray() << QString() << true;
    QTest::newRow("utf-8 euro and e-acute") << QByteArray("\xE2\x82\xAC caf\xC3\xA9") << u"€ café"_qs << true;
    // The three bytes EF BB BF are valid UTF-8 but must not show up in the text.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFhi") << u"hi"_qs << true;
    QTest::newRow("cp1252 euro") << QByteArray("\x80 5") << u"€ 5"_qs << false;
    QTest::newRow("cp1252 e-acute") << QByteArray("caf\xE9") << u"café"_qs << false;
    QTest::newRow("cp1252 quotes and dash") << QByteArray("\x93hi\x94 \x96") << u"“hi” –"_qs << false;
    // Windows-1252 assigns nothing to 0x81; it becomes U+0081, so no byte is lost.
    QTest::newRow("undefined byte keeps its code point") << QByteArray("a\x81") << u"a\u0081"_qs << false;
    // One stray byte makes the whole file Windows-1252, valid sequences included.
    QTest::newRow("mixed") << QByteArray("\xC3\xA9 \xE9") << u"Ã© é"_qs << false;
    // E2 82 begins the three-byte euro sign. Without its last byte it is invalid, and each byte is
    // read singly: E2 as â, 82 as the low quote.
    QTest::newRow("truncated sequence at the end") << QByteArray("ab\xE2\x82") << u"abâ‚"_qs << false;
    // C0 AF would spell "/" in two bytes where one suffices, which UTF-8 forbids.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << u"À¯"_qs << false;
    // ED A0 80 would be U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << u"í\u00A0€"_qs << false;
}

void TestTextFiles::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    QCOMPARE(IsValidUtf8(bytes), utf8);
    QCOMPARE(DecodeText(bytes), text);
}

void TestTextFiles::encodesUtf8()
{
    const QString text = u"Größe € 100"_qs;
    // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe" would
    // be read as one number.
    QCOMPARE(EncodeText(text), QByteArray("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC 100"));
    QCOMPARE(DecodeText(EncodeText(text)), text);
}

void TestTextFiles::caseBlind_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");   // empty: not found

    QTest::newRow("exact") << QStringList{"JOTPAD.INI"} << "JOTPAD.INI" << "JOTPAD.INI";
    QTest::newRow("other case") << QStringList{"JOTPAD.INI"} << "JotPad.INI" << "JOTPAD.INI";
    QTest::newRow("lower-case note file") << QStringList{"1.jtn", "2.JTN"} << "1.JTN" << "1.jtn";
    QTest::newRow("missing") << QStringList{"2.JTN"} << "1.JTN" << "";
    // The whole name has to match; neither a longer ending nor a longer beginning will do.
    QTest::newRow("no partial match") << QStringList{"1.JTN.bak", "11.JTN"} << "1.JTN" << "";
}

void TestTextFiles::caseBlind()
{
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, found);

    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    for (const QString &name : present)
        QVERIFY(WriteFile(dir + name, {}));
    QString path;
    QCOMPARE(ExistsCaseBlind(dir, asked, &path), !found.isEmpty());
    if (!found.isEmpty())
        QCOMPARE(path, dir + found);
    // When nothing matches, the asked spelling comes back, giving a caller a usable path for a new
    // file.
    QCOMPARE(ResolveCaseBlind(dir, asked), dir + (found.isEmpty() ? asked : found));
}

void TestTextFiles::programDirectory()
{
    const QString dir = ProgramDirectory();
    QVERIFY(dir.endsWith('/'));
    // Canonical paths resolve links, so both sides name the same file even if the program was
    // started through one.
    QCOMPARE(QFileInfo(dir + QFileInfo(QCoreApplication::applicationFilePath()).fileName()).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_textfiles.moc"
