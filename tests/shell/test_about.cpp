/*
 * Checks the About window and the decoder behind its texts. The decoder turns pairs of digits into
 * characters; the tests learn its table by asking for all hundred pairs and then encode their own
 * texts with the result. The window tests cover texts, translation, layout and painting, and the
 * two ways it is used: opened from the menu it can be left through its button alone, while with
 * the button hidden it is a splash that the program closes.
 */
#include "app/About.h"
#include "shared/Pictures.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;

namespace {

// Inverts the decoding by asking it for every code, so the test needs no copy of the table.
QString EncodeAboutText(const QString &text)
{
    QHash<QChar, QString> codes;
    for (int code = 0; code < 100; ++code) {
        // Two digits with a leading zero, so 7 is asked as "07"; a single digit would decode to
        // nothing.
        const QString pair = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
        const QString decoded = DecodeAboutText(pair);
        // Codes that decode to nothing are passed over, and the first code found for a character
        // is kept.
        if (decoded.size() == 1 && !codes.contains(decoded.at(0)))
            codes.insert(decoded.at(0), pair);
    }
    QString encoded;
    for (QChar c : text) {
        // One character without a code makes the whole result empty, which the caller takes as
        // failure when its text was not empty.
        if (!codes.contains(c))
            return QString();
        encoded += codes.value(c);
    }
    return encoded;
}

QString LineBreakCode()
{
    for (int code = 0; code < 100; ++code) {
        const QString pair = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
        if (DecodeAboutText(pair) == QLatin1String("\n"))
            return pair;
    }
    return QString();
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests: the table has to exist before anything is decoded.
    void initTestCase() { BuildAboutTable(); }

    void decodeEdges_data()
    {
        QTest::addColumn<QString>("plain");     // encoded by the test's encoder
        QTest::addColumn<QString>("extra");     // appended to the encoded text
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "" << "";
        // A single digit is half a pair and gives no character.
        QTest::newRow("one character") << "" << "4" << "";
        QTest::newRow("odd length drops the last digit") << "Ab" << "7" << "Ab";
        QTest::newRow("line break") << "x\ny" << "" << "x\ny";
        // The 300 characters are encoded as 600 digits, of which the result shows 255 characters.
        QTest::newRow("over 255 is cut") << QString(300, QLatin1Char('a')) << "" << QString(255, QLatin1Char('a'));
        QTest::newRow("round trip") << "Copyright (c) 1995, Orvane: a+b/c-d@e.f 'x' & #9"
                                    << "" << "Copyright (c) 1995, Orvane: a+b/c-d@e.f 'x' & #9";
    }

    void decodeEdges()
    {
        QFETCH(QString, plain);
        QFETCH(QString, extra);
        QFETCH(QString, expected);
        const QString encoded = EncodeAboutText(plain);
        QVERIFY2(plain.isEmpty() || !encoded.isEmpty(), "the table lacks a character of the test text");
        QCOMPARE(DecodeAboutText(encoded + extra), expected);
    }

    void tableHoldsEveryCharacterOnce()
    {
        QSet<QChar> seen;
        int used = 0;
        for (int code = 0; code < 100; ++code) {
            const QString d = DecodeAboutText(QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')));
            // Unused codes and the line break are left out, so that just printable entries are
            // counted.
            if (d.isEmpty() || d == QLatin1String("\n"))
                continue;
            ++used;
            seen.insert(d.at(0));
        }
        // A character listed under two codes would raise the count but not the set, and the two
        // would differ.
        QCOMPARE(seen.size(), used);
        QVERIFY(!LineBreakCode().isEmpty());
        QVERIFY(seen.contains(QLatin1Char('@')));
    }

    void textsOfTheWindow()
    {
        TfrmAbout about;
        const QStringList lines = about.lblCopyRight->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Orvane Notes Pro - Version 1.12"));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.value(1).contains(QStringLiteral("1995")));
        QVERIFY(lines.value(1).contains(QStringLiteral("Orvane Technology")));
        QVERIFY(!about.lblSupport_1->text().isEmpty());
        QVERIFY(!about.lblSupport_2->text().isEmpty());
        // The names are set to the right and the details to the left, so the two labels meet along
        // the gap between them.
        QVERIFY(about.lblSupport_1->alignment() & Qt::AlignRight);
        QVERIFY(about.lblSupport_2->alignment() & Qt::AlignLeft);
        QCOMPARE(about.btnClose->text(), QStringLiteral("&Done"));
        QCOMPARE(about.btnClose->toolTip(), QStringLiteral("Click to close this window."));
        QVERIFY(about.btnClose->isDefault());
        QCOMPARE(about.lblCopyRight->font().pixelSize(), 18);
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    }

    // The names of the support lines and the rights line speak the program's language;
    // the numbers and addresses are the same in every language.
    void textsInTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("rights");
        QTest::newRow("English") << "en_US" << "Telephone:\nFax:\nE-mail:\nMail:" << "All rights reserved.";
        QTest::newRow("German") << "de_DE" << "Telefon:\nFax:\nE-Mail:\nAnschrift:" << "Alle Rechte vorbehalten.";
    }

    void textsInTheProgramsLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, names);
        QFETCH(QString, rights);
        QString numbers;
        {
            // Read before any translation is installed and from a window gone by then, as the
            // reference for the untranslated part.
            TfrmAbout english;
            numbers = english.lblSupport_2->text();
        }
        ProgramTranslations translations;
        translations.install(QLocale(locale));
        // Made after the translation is installed, so that its texts are set in that language.
        TfrmAbout about;
        QCOMPARE(about.lblSupport_1->text(), names);
        // Section 2 counts from 0, so this is the third line of the label.
        QCOMPARE(about.lblCopyRight->text().section(QLatin1Char('\n'), 2), rights);
        QCOMPARE(about.lblSupport_2->text(), numbers);
        QVERIFY(numbers.contains(QLatin1Char('@')));
        // Each line of the names fits its label.
        const QFontMetrics metrics(about.lblSupport_1->font());
        for (const QString &line : names.split(QLatin1Char('\n')))
            QVERIFY(metrics.horizontalAdvance(line) <= about.lblSupport_1->width());
        // The label is 87 pixels high, so four lines fit with a line spacing of up to 21.
        QVERIFY(metrics.lineSpacing() * 4 <= about.lblSupport_1->height());
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("imgOrvane") << "imgOrvane" << QRect(14, 26, 176, 50);
        QTest::newRow("shpLine") << "shpLine" << QRect(18, 69, 434, 1);
        QTest::newRow("imgAppIcon") << "imgAppIcon" << QRect(16, 74, 65, 59);
        // Starting at -1 with a width of 469, the label ends at 468, the window's right edge.
        QTest::newRow("lblCopyRight") << "lblCopyRight" << QRect(-1, 78, 469, 88);
        QTest::newRow("lblSupport_1") << "lblSupport_1" << QRect(0, 155, 235, 87);
        QTest::newRow("lblSupport_2") << "lblSupport_2" << QRect(239, 155, 229, 87);
        QTest::newRow("btnClose") << "btnClose" << QRect(324, 27, 126, 36);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TfrmAbout about;
        auto *w = about.findChild<QWidget *>(name);
        // Children are found by object name, so a renamed widget stops here and not at a null
        // pointer below.
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(about.size(), QSize(468, 384));
    }

    void iconIsPaintedAlsoAsSplash_data()
    {
        QTest::addColumn<bool>("splash");
        QTest::newRow("from the menu") << false;
        QTest::newRow("as splash") << true;
    }

    void iconIsPaintedAlsoAsSplash()
    {
        QFETCH(bool, splash);
        TfrmAbout about;
        // Hiding the button is all that turns the window into a splash here.
        if (splash)
            about.btnClose->hide();
        about.show();
        // The picture is taken after the window is really on the screen, with its layout and
        // painting done.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage shot = about.grab().toImage();
        const QRect icon = about.imgAppIcon->geometry();
        int coloured = 0;
        // Looks at the 32 by 32 pixels in the label's upper left corner, where the icon is drawn;
        // the label itself is larger.
        for (int y = icon.top(); y < icon.top() + 32; ++y)
            for (int x = icon.left(); x < icon.left() + 32; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 180 && c.blue() < 140)
                    ++coloured; // the yellow of the note
            }
        // Over 100 of 1024 pixels: enough to prove the icon is there without fixing its exact
        // drawing.
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    void closesOnlyThroughDone_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Space on Done") << int(Qt::Key_Space) << true;
    }

    void closesOnlyThroughDone()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        TfrmAbout about;
        QSignalSpy finished(&about, &QDialog::finished);
        about.setModal(true);
        // show() returns at once where exec() would block, so the test can go on to send keys.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A close from outside (the window manager) is refused too.
        QVERIFY(!about.close());
        QVERIFY(about.isVisible());
        about.btnClose->setFocus();
        // Keys go to the widget in focus, as for a user; if the window did not get the focus there
        // is none, and the dialog takes the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &about, Qt::Key(key));
        QCOMPARE(finished.count(), closes ? 1 : 0);
        QCOMPARE(about.isVisible(), !closes);
        // A refused key must leave the result at its initial 0, not merely keep the window open.
        QCOMPARE(about.result(), closes ? int(QDialog::Accepted) : 0);
    }

    void splashIsClosedByStartUp()
    {
        TfrmAbout about;
        about.btnClose->hide();
        about.setWindowFlag(Qt::WindowStaysOnTopHint);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The same call is refused in closesOnlyThroughDone; the hidden button makes the
        // difference.
        QVERIFY(about.close());
        QVERIFY(!about.isVisible());
    }
};

// Widgets, fonts and painting need a full QApplication, so the variant without a GUI will not do.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
