#include "notes/DocumentCaption.h"
#include "notes/NoteCaption.h"

#include <QTextDocument>
#include <QtTest>

using namespace orvane;

class TestNoteCaption : public QObject
{
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
};

void TestNoteCaption::caption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString thirty(30, u'x');
    QTest::newRow("empty") << QString() << QStringLiteral(" ...");
    QTest::newRow("short line") << QStringLiteral("Buy milk") << QStringLiteral("Buy milk");
    QTest::newRow("exactly 30") << thirty << thirty;
    QTest::newRow("31 characters") << thirty + u'y' << thirty + QStringLiteral(" ...");
    QTest::newRow("short first line, long note")
        << QStringLiteral("Shopping\n") + QString(30, u'z') << QStringLiteral("Shopping ...");
    QTest::newRow("leading empty lines") << QStringLiteral("\n\nHello") << QStringLiteral("Hello");
    QTest::newRow("only line breaks") << QStringLiteral("\n\n\n") << QString();
    QTest::newRow("many line breaks then text")
        << QString(300, u'\n') + QStringLiteral("late") << QStringLiteral("late ...");
    QTest::newRow("blank-looking line counts") << QStringLiteral(" \nword") << QStringLiteral(" ");
    // Every kind of line break ends the line; what a title would show as a box is left out.
    QTest::newRow("line separator") << QStringLiteral("Shopping\u2028milk") << QStringLiteral("Shopping");
    QTest::newRow("paragraph separator") << QStringLiteral("Shopping\u2029milk") << QStringLiteral("Shopping");
    QTest::newRow("next line") << QStringLiteral("Shopping") + QChar(0x85) + QStringLiteral("milk")
                               << QStringLiteral("Shopping");
    QTest::newRow("vertical tab, form feed") << QStringLiteral("\v\fShopping\fmilk") << QStringLiteral("Shopping");
    QTest::newRow("separators before the text")
        << QStringLiteral("\u2028\u2028Shopping") << QStringLiteral("Shopping");
    QTest::newRow("long line after a separator")
        << QStringLiteral("\u2028") + QString(40, u'z') << QString(30, u'z') + QStringLiteral(" ...");
    QTest::newRow("controls left out")
        << QStringLiteral("Bell") + QChar(7) + QChar(0) + QChar(0x1b) + QStringLiteral("[0m") << QStringLiteral("Bell[0m");
    QTest::newRow("control-only line is empty")
        << QString(QChar(1)) + QStringLiteral("\nword") << QStringLiteral("word");
    QTest::newRow("tab shows as a blank") << QStringLiteral("a\tb") << QStringLiteral("a b");
    QTest::newRow("controls do not count for the 30")
        << QString(29, u'x') + QChar(7) + QStringLiteral("yy") << QString(29, u'x') + QStringLiteral("y ...");
}

void TestNoteCaption::caption()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NoteCaption(text), expected);
    QTextDocument doc;
    doc.setPlainText(text);
    QCOMPARE(NoteCaption(doc), expected);
}

QTEST_MAIN(TestNoteCaption)
#include "test_notecaption.moc"
