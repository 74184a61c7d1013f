// Where boxes and the help window come up, and whether their texts fit them.
#include "platform/HelpViewer.h"
#include "platform/Prompter.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace orvane;

namespace {
// Opens the program's prompts and help window for real and measures their geometry, fonts, focus
// and accessibility data. For prompts, a test arms whenModal first and then makes the prompter
// call; a timer finds the open box, copies its measurements into the test's locals and closes it,
// and the checks run once the call has returned. The help tests need no such timer: they show the
// viewer and look at it directly. Expected places are worked out from the primary screen's
// available area.
QString HelpFile()
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/dist/JOTPAD.HLP");
}

// Runs look on the first modal box that comes up, then closes it.
template<typename W>
void whenModal(std::function<void(W *)> look)
{
    auto *timer = new QTimer;
    // Polling works because the box is opened by a later call, whose own event loop keeps this
    // timer firing.
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, look] {
        // The cast gives null for a modal widget of another type, so the timer goes on waiting for
        // a W.
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Stopped before look runs, so that an event loop turned inside look cannot call it a
        // second time.
        timer->stop();
        look(w);
        // Closes the box even when look returned early; otherwise the prompter call would stay
        // blocked.
        w->close();
        // Deletion is deferred because this lambda runs inside the timer's own signal.
        timer->deleteLater();
    });
    timer->start();
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}
}

// QtTest runs the private slots in the order declared; a slot ending in _data supplies the rows
// for the slot it is named after.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void inputBoxFitsItsTexts_data();
    void inputBoxFitsItsTexts();
    void messageBoxCentred_data();
    void messageBoxCentred();
    void messageBoxFollowsOwnerToItsPlace();
    void helpWindowIsAFrame();
    void helpWindowFitsTheScreen();
    void escClosesHelp();
};

void TestWindowPlacement::inputBoxFitsItsTexts_data()
{
    QTest::addColumn<QString>("proposal");
    QTest::newRow("short") << QStringLiteral("/home/ann/JOTPAD");
    QTest::newRow("long path") << QStringLiteral("/home/annabelle.whitfield/Documents/Programs/Desktop tools/JOTPAD");
}

void TestWindowPlacement::inputBoxFitsItsTexts()
{
    QFETCH(QString, proposal);
    const QString caption = QStringLiteral("Orvane Notes Pro");
    const QString prompt = QStringLiteral("\nPlease enter the directory path\nwhere you want to install\n"
                                          "Orvane Notes Pro :\n");
    DialogPrompter prompter;
    // These stay zero if the box never came up or lacks an edit or label, and the width check then
    // fails.
    int width = 0, frameWidth = 0, textWidth = 0, editRoom = 0, labelWidth = 0, labelWants = 0, captionRoom = 0;
    bool editFocused = false;
    QString shown;
    whenModal<QDialog>([&](QDialog *box) {
        auto *edit = box->findChild<QLineEdit *>();
        auto *label = box->findChild<QLabel *>();
        if (!edit || !label)
            return;
        width = box->width();
        frameWidth = box->frameGeometry().width();
        shown = edit->text();
        editFocused = box->focusWidget() == edit;
        textWidth = edit->fontMetrics().horizontalAdvance(proposal);
        // Four pixels are held back, so an entry that only just fits counts as too wide.
        editRoom = edit->contentsRect().width() - 4;
        labelWidth = label->width();
        labelWants = label->sizeHint().width();
        QFont title = QApplication::font("QMdiSubWindowTitleBar");
        title.setBold(true);
        // An estimate: the bold caption plus four title bar heights for whatever else the bar
        // holds. A 120 pixel caption with a 24 pixel bar needs 216.
        captionRoom = QFontMetrics(title).horizontalAdvance(caption)
            + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    });
    prompter.inputBox(caption, prompt, proposal);
    // As wide as asked for, unless the screen is narrower.
    const int screen = available().width() - 16;
    // With 800 pixels available, screen is 784 and the box must be at least 460 wide; with 400
    // available, 384 is enough.
    QVERIFY2(width >= qMin(460, screen), qPrintable(QString::number(width)));
    QVERIFY(frameWidth <= available().width());
    QCOMPARE(shown, proposal);
    QVERIFY(editFocused);
    // The whole entry is in view, nothing scrolled out, where the screen leaves room for it.
    QVERIFY2(textWidth + 60 > screen || textWidth < editRoom,
             qPrintable(QStringLiteral("%1 in %2").arg(textWidth).arg(editRoom)));
    QVERIFY(labelWidth >= labelWants);
    // A caption wider than the box passes only when the box already fills the screen width. With
    // screen 784, a need of 500 fails in a 460 wide box.
    QVERIFY2(captionRoom <= qMax(width, screen) && (captionRoom <= width || width >= screen),
             qPrintable(QStringLiteral("caption needs %1 of %2").arg(captionRoom).arg(width)));
}

void TestWindowPlacement::messageBoxCentred_data()
{
    QTest::addColumn<bool>("ownerShown");
    QTest::newRow("owner on the screen") << true;
    QTest::newRow("owner not yet shown") << false;
}

void TestWindowPlacement::messageBoxCentred()
{
    QFETCH(bool, ownerShown);
    QWidget owner;
    const QRect area = available();
    // Off centre on purpose, so that centring on the owner and on the screen give different
    // results. On a 1200x900 area at 0,0 the owner's centre is near 795,524 and the screen's is
    // 599,449.
    owner.setGeometry(area.left() + area.width() / 3, area.top() + area.height() / 4,
                      area.width() * 2 / 3 - 8, area.height() * 2 / 3);
    if (ownerShown) {
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    const QPoint expected = ownerShown ? owner.frameGeometry().center() : available().center();
    DialogPrompter prompter(&owner);
    QPoint centre;
    QRect frame;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        centre = box->frameGeometry().center();
        frame = box->frameGeometry();
    });
    prompter.message(MessageKind::Confirmation,
                     QStringLiteral("You are running this application from a CD-ROM drive.\nDo you want to continue?"),
                     MessageButtons::YesNo, {});
    // A null frame means that look never ran, so no box was measured.
    QVERIFY(!frame.isNull());
    QVERIFY2(area.contains(frame), "the box leaves the screen");
    // Centred, but kept on the screen: where the centred box would stick out, it is moved in.
    QRect want(QPoint(), frame.size());
    want.moveCenter(expected);
    // Right and bottom are limited first, left and top last, so a box larger than the area lines
    // up with its top left corner. With the area ending at 1199, a right edge of 1250 moves the
    // box 51 pixels left.
    want.moveRight(qMin(want.right(), area.right()));
    want.moveBottom(qMin(want.bottom(), area.bottom()));
    want.moveLeft(qMax(want.left(), area.left()));
    want.moveTop(qMax(want.top(), area.top()));
    const QPoint off = centre - want.center();
    // A title bar's height of slack: the frame is the window manager's to add.
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 30,
             qPrintable(QStringLiteral("%1,%2 off").arg(off.x()).arg(off.y())));
}

// A main window just shown is framed and then moved to its stored bounds by the program: a
// box that opened meanwhile ends up centred on where it came to rest.
void TestWindowPlacement::messageBoxFollowsOwnerToItsPlace()
{
    const QRect area = available();
    QWidget owner;
    owner.setGeometry(area.left() + 20, area.top() + 40, 300, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    DialogPrompter prompter(&owner);
    QPoint centre, ownerCentre;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        // Half of the 300x400 size is taken off, which brings the owner to about the middle. The
        // box is measured in the same callback with no event loop turn between, so it must have
        // followed by the time move() returns.
        owner.move(area.center() - QPoint(150, 200));
        ownerCentre = owner.frameGeometry().center();
        centre = box->frameGeometry().center();
    });
    prompter.message(MessageKind::Error, QStringLiteral("The note file holds a date or time that does not exist."),
                     MessageButtons::Ok, {});
    QVERIFY(!ownerCentre.isNull());
    const QPoint off = centre - ownerCentre;
    // A title bar's height of slack: the frame is the window manager's to add.
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 30,
             qPrintable(QStringLiteral("%1,%2 off").arg(off.x()).arg(off.y())));
}

void TestWindowPlacement::helpWindowIsAFrame()
{
    HelpViewer viewer;
    QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
    // Qt keeps ownership of the interface, so it is not deleted here.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&viewer);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Orvane Notes Help"));
}

void TestWindowPlacement::helpWindowFitsTheScreen()
{
    HelpViewer viewer;
    QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
    // The frame is only meaningful once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY2(available().contains(viewer.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                            .arg(viewer.frameGeometry().width()).arg(viewer.frameGeometry().height())
                            .arg(viewer.frameGeometry().x()).arg(viewer.frameGeometry().y())
                            .arg(available().width()).arg(available().height())));
}

void TestWindowPlacement::escClosesHelp()
{
    HelpViewer viewer;
    QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
    // QApplication::focusWidget() is null until one of the program's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QCOMPARE(QApplication::focusWidget(), viewer.findChild<QTextBrowser *>());
    // The key goes to the text browser, not the viewer, so this passes only if Escape closes the
    // window while the text has the focus.
    QTest::keyClick(viewer.findChild<QTextBrowser *>(), Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
}

QTEST_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
