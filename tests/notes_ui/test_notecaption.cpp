/*
 * Checks the caption made from a note's text: its first line that is not empty, cut at 30
 * characters, with " ..." added if the whole text is longer than 30. Both overloads, for a string
 * and for a document, must agree on each row.
 */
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
    // No line has text, yet the note is not empty, so the dots are missing too.
    QTest::newRow("only line breaks") << QStringLiteral("\n\n\n") << QString();
    // The dots come from the length of the whole text, 304 here, although "late" itself is short.
    QTest::newRow("many line breaks then text")
        << QString(300, u'\n') + QStringLiteral("late") << QStringLiteral("late ...");
    QTest::newRow("blank-looking line counts") << QStringLiteral(" \nword") << QStringLiteral(" ");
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
