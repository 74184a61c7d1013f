/*
 * Checks the geometry that keeps note windows on a screen: bringing back lost notes, finding the
 * monitor that holds a window, laying out a cascade and placing a copy beside its original. Each
 * test is a pair of slots: the _data slot fills a table, and QtTest runs the slot of the same name
 * once per row, which fetches the columns and compares the result with the expected one. Screens
 * go in as plain rectangles, so the rows can describe monitors that the machine does not have.
 */
#include "notes/ScreenRescue.h"

#include <QtTest>

using namespace orvane;

using Areas = QList<QRect>;
using Sizes = QList<QSize>;
using Rects = QList<QRect>;

namespace {
// Covers x 0 to 1279 and y 0 to 1023; x 1280 and y 1024 are the first positions outside. The edge
// rows below rely on this.
const QRect One(0, 0, 1280, 1024);
// Two monitors side by side with a gap of 320 pixels between them.
const QRect Left(0, 0, 1280, 1024);
// Ends before x 2880, and the gap before it covers x 1280 to 1599.
const QRect Right(1600, 0, 1280, 1024);
} // namespace

class TestScreenRescue : public QObject
{
    Q_OBJECT
private slots:
    void rescue_data();
    void rescue();
    void holding_data();
    void holding();
    void cascade_data();
    void cascade();
    void beside_data();
    void beside();
};

void TestScreenRescue::rescue_data()
{
    // QFETCH finds a column by this name and needs the very same type, so a change here must be
    // made in rescue() too.
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QRect>("bounds");
    // An empty rectangle: the note is left where it is.
    QTest::addColumn<QRect>("expected");

    // Only the axis that is off the screen changes: x goes from -900 to 0 and y stays 300.
    QTest::newRow("wholly left") << Areas{One} << QRect(-900, 300, 300, 200) << QRect(0, 300, 300, 200);
    // The note ends flush with the edge: 1280 - 300 = 980.
    QTest::newRow("wholly right") << Areas{One} << QRect(3000, 300, 300, 200) << QRect(980, 300, 300, 200);
    QTest::newRow("wholly above") << Areas{One} << QRect(100, -500, 300, 200) << QRect(100, 0, 300, 200);
    // y 1024 is the first row below the screen, so the note is lost; it goes to 1024 - 200 = 824.
    QTest::newRow("wholly below") << Areas{One} << QRect(100, 1024, 300, 200) << QRect(100, 824, 300, 200);
    QTest::newRow("off a corner") << Areas{One} << QRect(-900, -700, 300, 200) << QRect(0, 0, 300, 200);
    // Columns -299 to 0 are covered, so one column shows, and that is enough for the note to stay.
    QTest::newRow("one pixel in on the left") << Areas{One} << QRect(-299, 300, 300, 200) << QRect();
    QTest::newRow("one pixel in on the right") << Areas{One} << QRect(1279, 300, 300, 200) << QRect();
    QTest::newRow("one pixel in at the top") << Areas{One} << QRect(100, -199, 300, 200) << QRect();
    QTest::newRow("one pixel in at the bottom") << Areas{One} << QRect(100, 1023, 300, 200) << QRect();
    // One pixel further than the row that starts at 1279, which pins the border between staying
    // and moving.
    QTest::newRow("just past the right edge") << Areas{One} << QRect(1280, 300, 300, 200) << QRect(980, 300, 300, 200);
    QTest::newRow("wholly on the screen") << Areas{One} << QRect(100, 100, 300, 200) << QRect();

    // The note covers x 1290 to 1539: 10 free columns to the left monitor, 60 to the right one. It
    // ends flush at 1280 - 250 = 1030.
    QTest::newRow("in the gap, nearer the left")
        << Areas{Left, Right} << QRect(1290, 100, 250, 200) << QRect(1030, 100, 250, 200);
    // The same note 50 pixels further on has 60 free columns on its left and 10 on its right, so
    // it starts at 1600.
    QTest::newRow("in the gap, nearer the right")
        << Areas{Left, Right} << QRect(1340, 100, 250, 200) << QRect(1600, 100, 250, 200);
    QTest::newRow("below the right monitor")
        << Areas{Left, Right} << QRect(2000, 1500, 300, 200) << QRect(2000, 824, 300, 200);
    QTest::newRow("right of both, order of the list no matter")
        << Areas{Right, Left} << QRect(4000, 100, 300, 200) << QRect(2580, 100, 300, 200);
    // Both areas end at x 1000, 100 short of the note, and its rows 950 to 1149 touch both. Its
    // centre is at y 1050, which is 550 from the first centre and 450 from the second, so the
    // second wins and y is raised to 1000.
    QTest::newRow("same gap: the nearer centre")
        << Areas{QRect(0, 0, 1000, 1000), QRect(0, 1000, 1000, 1000)}
        << QRect(1100, 950, 300, 200) << QRect(700, 1000, 300, 200);
    QTest::newRow("partly on the right monitor only")
        << Areas{Left, Right} << QRect(1500, 100, 300, 200) << QRect();
    // The nearest area begins at x -1920, so the note must stop there and not at 0.
    QTest::newRow("a monitor left of the origin")
        << Areas{QRect(-1920, 0, 1920, 1080), One} << QRect(-2500, 50, 400, 300) << QRect(-1920, 50, 400, 300);

    QTest::newRow("larger than the screen, shrunk")
        << Areas{One} << QRect(3000, -50, 1500, 1200) << QRect(0, 0, 1280, 1024);
    // Each dimension is cut on its own: the width drops to 1280, while the height of 300 fits and
    // stays.
    QTest::newRow("wider than the screen, height kept")
        << Areas{One} << QRect(-3000, 100, 1500, 300) << QRect(0, 100, 1280, 300);

    // What a monitor taken away leaves: the note that sat on it, and one that did not.
    QTest::newRow("screen removed, the note on it")
        << Areas{Left} << QRect(1900, 200, 300, 200) << QRect(980, 200, 300, 200);
    QTest::newRow("screen removed, the note on the other")
        << Areas{Left} << QRect(200, 200, 300, 200) << QRect();
    QTest::newRow("no screen at all") << Areas{} << QRect(3000, 300, 300, 200) << QRect();
}

void TestScreenRescue::rescue()
{
    QFETCH(Areas, areas);
    QFETCH(QRect, bounds);
    QFETCH(QRect, expected);
    // No value means the note stays. It becomes an empty rectangle here, so that it can be
    // compared with the table.
    const std::optional<QRect> to = RescuedBounds(bounds, areas);
    QCOMPARE(to.value_or(QRect()), expected);
    // Without areas the table says only that nothing moves, not whether the note counts as lost.
    if (!areas.isEmpty())
        QCOMPARE(IsLost(bounds, areas), expected.isValid());
    // A rescued note must not count as lost, or a second pass would move it again.
    if (to)
        QVERIFY(!IsLost(*to, areas));
}

void TestScreenRescue::holding_data()
{
    QTest::addColumn<QRect>("window");
    // An index into the list Left, Right that holding() passes.
    QTest::addColumn<int>("expected");
    QTest::newRow("on the left") << QRect(100, 100, 300, 200) << 0;
    QTest::newRow("on the right") << QRect(1700, 100, 300, 200) << 1;
    // 80 columns lie on the left monitor and 200 on the right one; the larger share decides.
    QTest::newRow("mostly on the right") << QRect(1200, 100, 600, 200) << 1;
    // Covers x 1350 to 1589: 70 free columns to the left monitor, 10 to the right.
    QTest::newRow("on neither, nearer the right") << QRect(1350, 100, 240, 200) << 1;
}

void TestScreenRescue::holding()
{
    QFETCH(QRect, window);
    QFETCH(int, expected);
    QCOMPARE(AreaHolding(window, Areas{Left, Right}), expected);
}

void TestScreenRescue::cascade_data()
{
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<Rects>("expected");

    const QSize n(400, 300);
    // The tenth note ends exactly at 180 + 300 = 480 and still fits. The eleventh would end at
    // 500, so it starts again at the corner.
    QTest::newRow("640 x 480, step 20, starts again")
        << Sizes(12, n) << QRect(0, 0, 640, 480) << false
        << Rects{{0, 0, 400, 300}, {20, 20, 400, 300}, {40, 40, 400, 300}, {60, 60, 400, 300},
                 {80, 80, 400, 300}, {100, 100, 400, 300}, {120, 120, 400, 300}, {140, 140, 400, 300},
                 {160, 160, 400, 300}, {180, 180, 400, 300}, {0, 0, 400, 300}, {20, 20, 400, 300}};
    // Steps count from the corner of the area, not from the origin of the desktop.
    QTest::newRow("on a monitor right of the first")
        << Sizes{n, QSize(300, 200)} << QRect(1280, 30, 1024, 768) << true
        << Rects{{1280, 30, 400, 300}, {1300, 50, 300, 200}};
    QTest::newRow("too large: kept without fit")
        << Sizes{QSize(700, 300), n} << QRect(0, 0, 640, 480) << false
        << Rects{{0, 0, 700, 300}, {20, 20, 400, 300}};
    // The first note is cut to 640 x 480 and still takes its step, so the next one begins at 20,
    // 20.
    QTest::newRow("too large: shrunk with fit")
        << Sizes{QSize(700, 500), n} << QRect(0, 0, 640, 480) << true
        << Rects{{0, 0, 640, 480}, {20, 20, 400, 300}};
}

void TestScreenRescue::cascade()
{
    QFETCH(Sizes, sizes);
    QFETCH(QRect, area);
    QFETCH(bool, fit);
    QFETCH(Rects, expected);
    QCOMPARE(CascadeBounds(sizes, area, 20, fit), expected);
}

void TestScreenRescue::beside_data()
{
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QRect>("original");
    QTest::addColumn<QRect>("copy");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<Areas>("others");

    QTest::newRow("room on the right") << Areas{One} << QRect(100, 100, 300, 200)
                                       << QRect(100, 100, 300, 200) << QRect(408, 100, 300, 200) << Areas{};
    // The copy gives its size only; its place comes from the original: 100 + 300 + 8 = 408.
    QTest::newRow("copy placed elsewhere, own size") << Areas{One} << QRect(100, 100, 300, 200)
                                                     << QRect(900, 700, 250, 150) << QRect(408, 100, 250, 150) << Areas{};
    // On the right it would start at 1288, past the edge, so it goes to 1000 - 280 - 8 = 712.
    QTest::newRow("at the right edge: on the left") << Areas{One} << QRect(1000, 100, 280, 200)
                                                    << QRect(1000, 100, 280, 200) << QRect(712, 100, 280, 200) << Areas{};
    // Neither side has room, so it goes above: 400 - 300 - 8 = 92.
    QTest::newRow("as wide as the screen: above") << Areas{One} << QRect(0, 400, 1280, 300)
                                                  << QRect(0, 400, 1280, 300) << QRect(0, 92, 1280, 300) << Areas{};
    QTest::newRow("wide, at the top: below") << Areas{One} << QRect(0, 0, 1280, 300)
                                             << QRect(0, 0, 1280, 300) << QRect(0, 308, 1280, 300) << Areas{};
    // At y 900 the copy would end at 1100; it moves up to 1024 - 200 = 824.
    QTest::newRow("slides up along the side to stay on the screen")
        << Areas{One} << QRect(100, 900, 300, 124) << QRect(100, 900, 300, 200) << QRect(408, 824, 300, 200) << Areas{};
    QTest::newRow("no side has room: a step down and right")
        << Areas{One} << QRect(0, 0, 1280, 1024) << QRect(0, 0, 400, 300) << QRect(24, 24, 400, 300) << Areas{};
    // A step down and right would end at 1304, past the edge, so the step of 24 goes the other
    // way: 200 - 24 = 176.
    QTest::newRow("no room, far corner: a step up and left")
        << Areas{One} << QRect(200, 200, 1080, 824) << QRect(200, 200, 1080, 824) << QRect(176, 176, 1080, 824) << Areas{};
    QTest::newRow("larger than the screen: fitted to it")
        << Areas{One} << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1600, 1200) << QRect(0, 0, 1280, 1024) << Areas{};
    QTest::newRow("on the second monitor, at its right edge")
        << Areas{Left, Right} << QRect(2500, 100, 380, 200) << QRect(2500, 100, 380, 200)
        << QRect(2112, 100, 380, 200) << Areas{};
    QTest::newRow("no screen: left as it is") << Areas{} << QRect(100, 100, 300, 200)
                                              << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200) << Areas{};
    // Beside it, but not over another note where a side has room for that.
    QTest::newRow("another note on the right: on the left")
        << Areas{One} << QRect(400, 100, 300, 200) << QRect(400, 100, 300, 200) << QRect(92, 100, 300, 200)
        << Areas{QRect(760, 100, 300, 200)};
    // Each side has room on the screen but meets one of the other notes, so the first choice, 400
    // + 300 + 8 = 708, is taken after all.
    QTest::newRow("other notes on every side: on the right all the same")
        << Areas{One} << QRect(400, 300, 300, 200) << QRect(400, 300, 300, 200) << QRect(708, 300, 300, 200)
        << Areas{QRect(760, 300, 300, 200), QRect(50, 300, 300, 200), QRect(400, 0, 300, 200),
                 QRect(400, 560, 300, 200)};
}

void TestScreenRescue::beside()
{
    QFETCH(Areas, areas);
    QFETCH(QRect, original);
    QFETCH(QRect, copy);
    QFETCH(QRect, expected);
    QFETCH(Areas, others);
    // 8 is the gap between the two notes and 24 the step used when no side has room.
    QCOMPARE(PlaceBeside(copy, original, areas, 8, 24, others), expected);
}

QTEST_APPLESS_MAIN(TestScreenRescue)
#include "test_screenrescue.moc"
