/*
 * Checks how search terms are found in a note and which piece of its text is shown for them.
 * MatchNote takes the note, the terms and a width, and gives back nothing or a position with a
 * context line. A table of rows covers the terms, the position and the cutting of long lines. A
 * separate test tries several widths on characters of two UTF-16 units, where a careless cut would
 * leave half a character.
 */
#include "tools/NoteMatch.h"

#include <QtTest>

using namespace orvane;

class TestNoteMatch : public QObject
{
    Q_OBJECT
private slots:
    void match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("context");
        // Positions count from the start of the whole note: the first line and its break take 0 to
        // 9, the milk line starts at 10 and the last line at 25, so "plumber" is at 25 + 9 = 34.
        const QString groceries = QStringLiteral("Groceries\nmilk and bread\nCall the plumber");
        QTest::newRow("one term, its line") << groceries << QStringList{"bread"} << true << 19 << "milk and bread";
        QTest::newRow("letter case aside") << groceries << QStringList{"PLUMBER"} << true << 34 << "Call the plumber";
        QTest::newRow("every term, the first one's line")
            << groceries << QStringList{"plumber", "milk"} << true << 34 << "Call the plumber";
        QTest::newRow("one term missing") << groceries << QStringList{"milk", "eggs"} << false << 0 << "";
        QTest::newRow("no terms") << groceries << QStringList{} << false << 0 << "";
        QTest::newRow("empty terms are no terms") << groceries << QStringList{"", " "} << false << 0 << "";
        QTest::newRow("empty term beside a real one") << groceries << QStringList{"", "milk"} << true << 10
                                                     << "milk and bread";
        QTest::newRow("the caption's own line") << groceries << QStringList{"groc"} << true << 0 << "Groceries";
        QTest::newRow("the last line without a break") << QStringLiteral("a\n  tail  ") << QStringList{"tail"}
                                                       << true << 4 << "tail";
        const QString longLine = QString(100, u'a') + QStringLiteral("NEEDLE") + QString(100, u'b');
        // The width of 80 leaves out the ellipses: 24 + 6 + 50 = 80 here, and 77 + 3 = 80 in the
        // next row, where nothing is cut off after the match.
        QTest::newRow("a long line is cut around the match")
            << longLine << QStringList{"needle"} << true << 100
            << QStringLiteral("\u2026") + QString(24, u'a') + "NEEDLE" + QString(50, u'b') + QStringLiteral("\u2026");
        QTest::newRow("a match at a long line's end keeps its end")
            << QString(200, u'a') + "END" << QStringList{"end"} << true << 200
            << QStringLiteral("\u2026") + QString(77, u'a') + "END";
    }

    void match()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QFETCH(bool, found);
        QFETCH(int, at);
        QFETCH(QString, context);
        const std::optional<NoteMatch> m = MatchNote(text, terms, 80);
        QCOMPARE(bool(m), found);
        if (!m)
            return;
        QCOMPARE(int(m->at), at);
        QCOMPARE(m->context, context);
    }

    void contextNeverSplitsASurrogatePair()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9D");
        QString text;
        for (int i = 0; i < 60; ++i)
            text += emoji;
        text += QStringLiteral("find me");
        for (int i = 0; i < 60; ++i)
            text += emoji;
        // Odd and even widths shift the cut by one unit, which gives it the chance to land inside
        // a pair.
        for (int width : {10, 11, 40, 41, 80}) {
            const std::optional<NoteMatch> m = MatchNote(text, {QStringLiteral("find")}, width);
            QVERIFY(m);
            QVERIFY(m->context.contains(QStringLiteral("find")));
            const QString &c = m->context;
            for (qsizetype i = 0; i < c.size(); ++i) {
                // The increment steps over the low half, so a low surrogate that reaches the other
                // branch has lost its partner.
                if (c.at(i).isHighSurrogate())
                    QVERIFY2(i + 1 < c.size() && c.at(++i).isLowSurrogate(), qPrintable(QString::number(width)));
                else
                    QVERIFY2(!c.at(i).isLowSurrogate(), qPrintable(QString::number(width)));
            }
            // The two extra units leave room for an ellipsis at each end.
            QVERIFY(m->context.size() <= width + 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestNoteMatch)
#include "test_notematch.moc"
