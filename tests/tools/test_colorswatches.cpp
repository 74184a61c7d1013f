/*
 * Checks the contrast calculation and the table of note colours measured with it. Known pairs pin
 * down ContrastRatio, and the swatches are then judged by that same function, so a wrong ratio
 * would spoil the readability check as well. Each _data slot fills the rows that the slot of the
 * same name fetches by column. The last test ties the table's order and its closing entry to the
 * settings defaults.
 */
#include "tools/ColorSwatches.h"
#include "shared/Settings.h"

#include <QtTest>

using namespace orvane;

namespace {
// Red goes in the lowest byte and blue in the third: Rgb(0, 0, 255) is 0xFF0000. The top byte
// stays 0 for components up to 255.
constexpr qint32 Rgb(int r, int g, int b) { return qint32(r | (g << 8) | (b << 16)); }
}

class TestColorSwatches : public QObject
{
    Q_OBJECT
private slots:
    void contrastOfKnownPairs_data();
    void contrastOfKnownPairs();
    void everySwatchIsReadable_data();
    void everySwatchIsReadable();
    void theLastSwatchIsTheDefault();
};

void TestColorSwatches::contrastOfKnownPairs_data()
{
    QTest::addColumn<qint32>("a");
    QTest::addColumn<qint32>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << Rgb(0, 0, 0) << Rgb(255, 255, 255) << 21.0;
    QTest::newRow("white on black, either order") << Rgb(255, 255, 255) << Rgb(0, 0, 0) << 21.0;
    QTest::newRow("the same colour") << Rgb(120, 30, 200) << Rgb(120, 30, 200) << 1.0;
    // Grey #777777 on white is the well-known pair just under 4.5.
    QTest::newRow("grey 777 on white") << Rgb(0x77, 0x77, 0x77) << Rgb(255, 255, 255) << 4.48;
    // Pure red and pure blue differ by their weights in the luminance.
    QTest::newRow("red on white") << Rgb(255, 0, 0) << Rgb(255, 255, 255) << 4.0;
    QTest::newRow("blue on white") << Rgb(0, 0, 255) << Rgb(255, 255, 255) << 8.59;
}

void TestColorSwatches::contrastOfKnownPairs()
{
    QFETCH(qint32, a);
    QFETCH(qint32, b);
    QFETCH(double, ratio);
    // The expected ratios are rounded to two decimals, so a difference under 0.01 passes.
    QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
}

void TestColorSwatches::everySwatchIsReadable_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < ColorSwatches().size(); ++i)
        QTest::newRow(ColorSwatches()[i].name) << i;
}

void TestColorSwatches::everySwatchIsReadable()
{
    QFETCH(int, index);
    const ColorSwatch &s = ColorSwatches()[index];
    const double ratio = ContrastRatio(s.text, s.note);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(s.name).arg(ratio)));
}

void TestColorSwatches::theLastSwatchIsTheDefault()
{
    // The names are compared in order, so adding, moving or renaming a swatch means changing this
    // list too.
    const QStringList names{"Yellow", "Green", "Blue", "Pink", "Purple", "White", "Default"};
    QStringList got;
    for (const ColorSwatch &s : ColorSwatches())
        got << s.name;
    QCOMPARE(got, names);
    const SettingsRecord defaults = SettingsRecord::defaultsWithoutFile();
    QCOMPARE(ColorSwatches().last().text, defaults.textColor);
    QCOMPARE(ColorSwatches().last().note, defaults.noteColor);
}

QTEST_GUILESS_MAIN(TestColorSwatches)
#include "test_colorswatches.moc"
