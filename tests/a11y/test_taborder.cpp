// Tab walks the main window and the note windows as the eye reads them, top to bottom and
// left to right, and the first control has the focus when a window opens.
#include "tests/support/ProgramRun.h"
#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"

#include <QApplication>
#include <QtTest>

#include <algorithm>

using namespace orvane;

namespace {

// The controls of a window that Tab can reach, in reading order.
QList<QWidget *> readingOrder(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && w->window() == window)
            out << w;
    std::stable_sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        // Controls whose tops lie within a few pixels stand on one row.
        if (std::abs(pa.y() - pb.y()) > 4)
            return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    return out;
}

// Where Tab goes from the focus, once round.
QList<QWidget *> tabWalk(QWidget *window, int steps)
{
    QList<QWidget *> seen;
    for (int i = 0; i < steps; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f || f->window() != window)
            break;
        if (!seen.isEmpty() && f == seen.first())
            break;
        if (seen.isEmpty() || seen.last() != f)
            seen << f;
        // The window's own keys are what a user's Tab meets.
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return seen;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        out << w->objectName();
    return out;
}

} // namespace

class TestTabOrder : public QObject
{
    Q_OBJECT
private slots:
    void tabFollowsTheEye_data();
    void tabFollowsTheEye();
};

void TestTabOrder::tabFollowsTheEye_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("style3D");
    QTest::addColumn<QString>("first");
    QTest::newRow("main, 3D") << "main" << true << "lstOnFile";
    QTest::newRow("main, default") << "main" << false << "lstOnFile";
    QTest::newRow("note, 3D") << "note" << true << "txtNote";
    QTest::newRow("note, default") << "note" << false << "txtNote";
}

void TestTabOrder::tabFollowsTheEye()
{
    QFETCH(QString, kind);
    QFETCH(bool, style3D);
    QFETCH(QString, first);
    testing::ProgramRun run;
    QVERIFY(run.writeNote(1, QStringLiteral("Shopping\r\nmilk"), QRect(70, 50, 320, 220)));
    QVERIFY(run.writeNote(2, QStringLiteral("Call Bob"), QRect(100, 80, 320, 220)));
    QVERIFY(run.start());
    if (run.state->settings.style3D != style3D)
        style3D ? run.main->mnu3DStyleClick() : run.main->mnuWindowsDefaultClick();
    QWidget *window = kind == u"main" ? static_cast<QWidget *>(run.main.get()) : run.note(1);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), first);

    const QList<QWidget *> eye = readingOrder(window);
    QVERIFY(!eye.isEmpty());
    QCOMPARE(names(tabWalk(window, 3 * int(eye.size()) + 3)), names(eye));
}

QTEST_MAIN(TestTabOrder)
#include "test_taborder.moc"
