/*
 * Checks FindInText on a table of texts, selections and directions; the result is the offset of
 * the match, or -1. Downward, the nearest match that starts at or after the end of the selection
 * counts; upward, the nearest one that ends at or before its start. An empty search text is never
 * found.
 */
#include "tools/FindText.h"

#include <QTest>

using namespace orvane;

class TestFindText : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
};

void TestFindText::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("expected");

    //                                    text            start len  search  case   down  found
    QTest::newRow("down from caret")   << "abc abc"     << 0 << 0 << "abc" << true << true << 0;
    // The selection covers 0 to 3, so the match at 0 is passed over and the next one starts at 4.
    // This is what lets a repeated search move on.
    QTest::newRow("down after sel")    << "abc abc"     << 0 << 3 << "abc" << true << true << 4;
    QTest::newRow("down inside sel")   << "abcabc"      << 1 << 0 << "abc" << true << true << 3;
    QTest::newRow("down at end fits")  << "xxabc"       << 2 << 0 << "abc" << true << true << 2;
    QTest::newRow("down past end")     << "abc"         << 1 << 0 << "abc" << true << true << -1;
    QTest::newRow("down nearest")      << "a1a2a3"      << 1 << 0 << "a"   << true << true << 2;
    QTest::newRow("up nearest")        << "a1a2a3"      << 4 << 0 << "a"   << true << false << 2;
    QTest::newRow("up ends at start")  << "abcabc"      << 6 << 0 << "abc" << true << false << 3;
    // The match at 3 would end at 6, behind the selection's start at 4, so the one at 0 is taken.
    QTest::newRow("up not overlap sel")<< "abcabc"      << 4 << 2 << "abc" << true << false << 0;
    // Even the first match ends at 3, which is past the caret at 2.
    QTest::newRow("up before zero")    << "abcabc"      << 2 << 0 << "abc" << true << false << -1;
    QTest::newRow("up from start")     << "abc"         << 0 << 0 << "a"   << true << false << -1;
    QTest::newRow("up at offset 0")    << "abc"         << 3 << 0 << "abc" << true << false << 0;
    QTest::newRow("empty text")        << ""            << 0 << 0 << "a"   << false << true << -1;
    QTest::newRow("empty search")      << "abc"         << 0 << 0 << ""    << false << true << -1;
    QTest::newRow("search longer")     << "ab"          << 0 << 0 << "abc" << false << true << -1;
    QTest::newRow("no case ABC/abc")   << "xx abc"      << 0 << 0 << "ABC" << false << true << 3;
    QTest::newRow("case ABC/abc")      << "xx abc"      << 0 << 0 << "ABC" << true << true << -1;
    QTest::newRow("case exact")        << "abc ABC"     << 0 << 0 << "ABC" << true << true << 4;
    QTest::newRow("no case up")        << "Abc aBC x"   << 9 << 0 << "abc" << false << false << 4;
    QTest::newRow("accent e/E")        << u"caf\u00e9"_qs << 0 << 0 << u"CAF\u00c9"_qs << false << true << 0;
    QTest::newRow("accent E/e")        << u"x \u00c9t\u00e9"_qs << 0 << 0 << u"\u00e9T\u00c9"_qs << false << true << 2;
    QTest::newRow("accent case")       << u"caf\u00e9"_qs << 0 << 0 << u"CAF\u00c9"_qs << true << true << -1;
    // Letters are compared one by one, so a sharp s does not equal two letters S. A match is
    // therefore as long as the search text, also without regard to case.
    QTest::newRow("sharp s no fold")   << u"stra\u00dfe"_qs << 0 << 0 << "STRASSE" << false << true << -1;
    QTest::newRow("sharp s itself")    << u"x stra\u00dfe"_qs << 0 << 0 << u"STRA\u00dfE"_qs << false << true << 2;
    // A selection start of 10 in a text of three letters counts as the end of the text, so the
    // upward search still finds offset 0.
    QTest::newRow("sel beyond text")   << "abc"         << 10 << 5 << "a"  << false << false << 0;
    // The attempt at 0 fails on its second letter; the search must try again at 1 and not skip the
    // letters already compared.
    QTest::newRow("partial head")      << "aab"         << 0 << 0 << "ab"  << true << true << 1;
}

void TestFindText::find()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(bool, down);
    QFETCH(int, expected);
    QCOMPARE(FindInText(text, selStart, selLength, search, matchCase, down), expected);
}

// Only strings are handled, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFindText)
#include "test_findtext.moc"
