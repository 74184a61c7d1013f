/*
 * Checks the caption made from a note's text, given as a string or as a QTextDocument, and the
 * reach reported with it, the last position where an edit may still change the caption. The first
 * test compares fixed texts with their captions through both overloads. The second edits each text
 * at each position and requires the caption to stay the same beyond the reach.
 */
#include "notes/DocumentCaption.h"
#include "notes/NoteCaption.h"

#include <QTextDocument>
#include <QtTest>

#include <climits>

using namespace orvane;

class TestNoteCaption : public QObject
{
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
    void changesPastTheReachKeepTheCaption_data();
    void changesPastTheReachKeepTheCaption();
};

// The caption is the first line that is not empty, cut at 30 characters. The " ..." depends on the
// length of the whole text and not only on that line: "Shopping" followed by a break and 30 more
// characters gets it, while "Shopping" and "milk", 13 characters in all, does not.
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
    // Differs from the empty text above: there are characters but no line to show, so not even the
    // dots appear.
    QTest::newRow("only line breaks") << QStringLiteral("\n\n\n") << QString();
    // The search for a line must go past 300 breaks, and the 304 characters in all bring the dots
    // although the line has only 4.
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
    // Only the control characters go; the printable "[0m" after the escape stays, and the zero
    // character does not end the text.
    QTest::newRow("controls left out")
        << QStringLiteral("Bell") + QChar(7) + QChar(0) + QChar(0x1b) + QStringLiteral("[0m") << QStringLiteral("Bell[0m");
    QTest::newRow("control-only line is empty")
        << QString(QChar(1)) + QStringLiteral("\nword") << QStringLiteral("word");
    QTest::newRow("tab shows as a blank") << QStringLiteral("a\tb") << QStringLiteral("a b");
    // 32 characters with the control, 31 without it: the caption takes 29 x and one y, and the
    // second y is cut off.
    QTest::newRow("controls do not count for the 30")
        << QString(29, u'x') + QChar(7) + QStringLiteral("yy") << QString(29, u'x') + QStringLiteral("y ...");
}

void TestNoteCaption::caption()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NoteCaption(text), expected);
    // setPlainText() splits the text into blocks, so the document overload must find the same line
    // in a differently stored text.
    QTextDocument doc;
    doc.setPlainText(text);
    QCOMPARE(NoteCaption(doc), expected);
}

void TestNoteCaption::changesPastTheReachKeepTheCaption_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("two lines") << QStringLiteral("Shopping\nmilk and bread");
    QTest::newRow("blank lines first") << QStringLiteral("\n \n\tLate title\nbody\n");
    QTest::newRow("long first line") << QStringLiteral("A first line much longer than thirty characters\nx");
    QTest::newRow("exactly thirty") << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123\nnext line here");
    QTest::newRow("one line") << QStringLiteral("only");
    QTest::newRow("stray controls") << QStringLiteral("\x01\x02Title\x03 here\nbody text");
    QTest::newRow("only blanks") << QStringLiteral("\n\n  \n");
}

// Every one-character insertion and deletion at each place of the text: where the caption
// says it cannot change, it does not (with the text's length class kept).
void TestNoteCaption::changesPastTheReachKeepTheCaption()
{
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setPlainText(text);
    // Starts at an impossible position, so the check below shows that NoteCaption() has filled it
    // in.
    int reach = -1;
    const QString caption = NoteCaption(doc, &reach);
    QCOMPARE(caption, NoteCaption(text));
    QVERIFY(reach >= 0);
    int kept = 0;
    for (int at = 0; at <= text.size(); ++at) {
        // Insertion is also tried behind the last character, where nothing is left to delete. For
        // "only" that makes 5 positions and 14 edits.
        QStringList edits{text.left(at) + u'x' + text.mid(at), text.left(at) + u'\n' + text.mid(at)};
        if (at < text.size())
            edits << text.left(at) + text.mid(at + 1);
        for (const QString &edited : std::as_const(edits)) {
            // Skips edits that may rightly change the caption: those up to the reach, and those
            // that move the text into another length class, as when 30 characters become 31 and
            // the dots appear.
            if (at <= reach || CaptionLengthClass(edited.size()) != CaptionLengthClass(text.size()))
                continue;
            // Counts the edits really compared, so that a loop that skipped them all cannot pass
            // unnoticed where the reach ends early.
            ++kept;
            QVERIFY2(NoteCaption(edited) == caption,
                     qPrintable(QStringLiteral("edit at %1 of %2: \"%3\"").arg(at).arg(reach).arg(edited)));
        }
    }
    // A text going on past its caption's line has places where nothing changes it.
    if (reach < text.size() - 1)
        QVERIFY(kept > 0);
}

QTEST_MAIN(TestNoteCaption)
#include "test_notecaption.moc"
