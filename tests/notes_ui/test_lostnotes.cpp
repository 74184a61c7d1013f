/*
 * Checks that notes lying off the screens are moved back into view, at program start and through a
 * LostNotes object given its own screen areas, and that the mnuBringAllHere action stacks the
 * notes on the primary screen. The tests that need notes write the note files first and then start
 * the program on them, because the bounds come from those files. The results are read from the
 * windows and, in the first test, from the files after closing.
 */
#include "tests/support/ProgramRun.h"
#include "app/LostNotes.h"
#include "notes/NoteWindows.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace orvane;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Goes through the parser, so the bounds compared are those on disk and not those the window
// holds.
NoteRecord parsedFile(const testing::ProgramRun &p, int n)
{
    return ParseNoteFile(p.file(n), *DateTime::encode(2024, 5, 6, 10, 30)).note;
}

} // namespace

class TestLostNotes : public QObject
{
    Q_OBJECT
private slots:
    void offScreenNoteComesBackAtStart();
    void notesOffTheAreasLeft();
    void bringAllHere();
    void bringAllHereOnlyWithNotes();
};

void TestLostNotes::offScreenNoteComesBackAtStart()
{
    const QRect area = screenArea();
    testing::ProgramRun p;
    // Wholly past the right edge. On an area of 1920 pixels starting at 0, right() is 1919 and the
    // note lies at x 3919; it must come back at 1920 - 300 = 1620 with its y unchanged.
    const QRect right(area.right() + 2000, area.y() + 100, 300, 200);
    // 200 of its 300 pixels are still on the screen, so this note must not move and its file must
    // keep its bytes.
    const QRect partly(area.x() - 100, area.y() + 50, 300, 200);
    QVERIFY(p.writeNote(1, QStringLiteral("Far right"), right));
    QVERIFY(p.writeNote(2, QStringLiteral("Partly seen"), partly));
    QVERIFY(p.writeNote(3, QStringLiteral("Far above"), QRect(area.x() + 40, area.y() - 900, 250, 150)));
    const QByteArray partlyFile = p.file(2);
    QVERIFY(p.start());

    const QRect backRight(area.x() + area.width() - 300, area.y() + 100, 300, 200);
    const QRect backAbove(area.x() + 40, area.y(), 250, 150);
    QTRY_COMPARE(p.note(1)->restoredBounds(), backRight);
    QCOMPARE(p.note(2)->restoredBounds(), partly);
    QTRY_COMPARE(p.note(3)->restoredBounds(), backAbove);

    // Closing writes the moved bounds, so the files can only be compared after this call.
    p.main->FormCloseQuery();
    QCOMPARE(parsedFile(p, 1).bounds, backRight);
    QCOMPARE(p.file(2), partlyFile);
    QCOMPARE(parsedFile(p, 3).bounds, backAbove);
}

void TestLostNotes::notesOffTheAreasLeft()
{
    // The screens as they are after one was taken away: only the left one stays.
    testing::ProgramRun p;
    QVERIFY(p.writeNote(1, QStringLiteral("On the left"), QRect(100, 100, 300, 200)));
    QVERIFY(p.writeNote(2, QStringLiteral("On the right"), QRect(620, 100, 150, 200)));
    QVERIFY(p.writeNote(3, QStringLiteral("Hidden on the right"), QRect(650, 300, 120, 150)));
    QVERIFY(p.start());
    p.note(3)->hide();

    LostNotes lost(*p.state, p.main->noteWindows());
    // With one area 600 wide, note 2 is pushed to 600 - 150 = 450 and the hidden note 3 to 600 -
    // 120 = 480; both keep their y.
    lost.areas = [] { return QList<QRect>{QRect(0, 0, 600, 500)}; };
    // Made after the start and the hide, so it records only what rescue() reports.
    QSignalSpy changes(&p.state->notes, &NoteBook::changed);
    QCOMPARE(lost.rescue(), 2);
    QCOMPARE(p.note(1)->restoredBounds(), QRect(100, 100, 300, 200));
    QCOMPARE(p.note(2)->restoredBounds(), QRect(450, 100, 150, 200));
    QCOMPARE(p.note(3)->restoredBounds(), QRect(480, 300, 120, 150));
    QVERIFY(!p.note(3)->isVisible());
    QList<quint64> told;
    for (const QList<QVariant> &c : changes)
        told.append(c.at(0).toULongLong());
    QVERIFY(told.contains(p.note(2)->noteId()));
    QVERIFY(told.contains(p.note(3)->noteId()));
    QVERIFY(!told.contains(p.note(1)->noteId()));
    // Once back, nothing more to do.
    QCOMPARE(lost.rescue(), 0);
}

void TestLostNotes::bringAllHere()
{
    const QRect area = screenArea();
    testing::ProgramRun p;
    QVERIFY(p.writeNote(1, QStringLiteral("Normal"), QRect(area.x() + 300, area.y() + 200, 300, 200)));
    QVERIFY(p.writeNote(2, QStringLiteral("Hidden"), QRect(area.x() + 10, area.y() + 10, 250, 150)));
    QVERIFY(p.writeNote(3, QStringLiteral("Too large"),
                        QRect(area.x(), area.y(), area.width() + 400, area.height() + 300)));
    QVERIFY(p.writeNote(4, QStringLiteral("Minimized"), QRect(area.x() + 50, area.y() + 60, 320, 180)));
    QVERIFY(p.start());
    p.note(2)->hide();
    p.note(4)->showMinimized();
    // Minimizing may take effect later; without the wait the action could run on a note still in
    // its normal state.
    QTRY_VERIFY(p.note(4)->isMinimized());
    const int step = p.state->cascadeStep;
    QVERIFY(step > 0);

    p.main->findChild<QAction *>("mnuBringAllHere")->trigger();
    // The one shrunk to the screen starts the cascade again at the corner.
    const QPoint o = area.topLeft();
    // Slot 4 is one step from the corner, not three, because the cascade counts on from slot 3 and
    // not by slot number.
    const QRect expected[] = {{o, QSize(300, 200)}, {o + QPoint(step, step), QSize(250, 150)},
                              {o, area.size()}, {o + QPoint(step, step), QSize(320, 180)}};
    for (int s = 1; s <= 4; ++s) {
        QTRY_COMPARE(p.note(s)->restoredBounds(), expected[s - 1]);
        QVERIFY(p.note(s)->isVisible());
        QVERIFY(!p.note(s)->isMinimized());
    }
    QVERIFY(p.state->notes.layout);
    QVERIFY(!p.state->notes.listKey);
}

void TestLostNotes::bringAllHereOnlyWithNotes()
{
    testing::ProgramRun p;
    QVERIFY(p.start());
    QAction *bring = p.main->findChild<QAction *>("mnuBringAllHere");
    QVERIFY(bring);
    // The action's state is read after mnuFileClick() both times, first with no note and then with
    // one.
    p.main->mnuFileClick();
    QVERIFY(!bring->isEnabled());
    p.main->findChild<QPushButton *>("btnNew")->click();
    p.main->mnuFileClick();
    QVERIFY(bring->isEnabled());
}

QTEST_MAIN(TestLostNotes)
#include "test_lostnotes.moc"
