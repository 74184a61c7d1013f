// The focus given back to a window after a dialog: repeated while the window manager's own
// pick holds it, never taken from a window the user chose.
#include "platform/FocusReturn.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace orvane;

class TestFocusReturn : public QObject
{
    Q_OBJECT
private slots:
    void userChoiceWins_data();
    void userChoiceWins();
    void laterReturnEndsEarlierRepeats();
};

void TestFocusReturn::userChoiceWins_data()
{
    QTest::addColumn<QString>("userAction");
    QTest::addColumn<bool>("backToTarget");
    // Activated with no input of the user's: the window manager's pick, corrected.
    QTest::newRow("other window activated without input") << QString() << true;
    QTest::newRow("user clicked the other window") << QStringLiteral("click") << false;
    QTest::newRow("user typed in the other window") << QStringLiteral("type") << false;
    QTest::newRow("user clicked the other window's frame") << QStringLiteral("frame") << false;
}

void TestFocusReturn::userChoiceWins()
{
    QFETCH(QString, userAction);
    QFETCH(bool, backToTarget);
    QWidget target;
    target.setWindowTitle(QStringLiteral("target"));
    target.setGeometry(40, 40, 200, 150);
    QLineEdit other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(300, 40, 200, 50);
    target.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    ReturnFocusTo(&target, {50, 150});
    QTRY_COMPARE(QApplication::activeWindow(), &target);
    // Before the first repeat, the focus goes to the other window.
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    if (userAction == QLatin1String("click")) {
        QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(10, 10));
    } else if (userAction == QLatin1String("type")) {
        QTest::keyClicks(&other, QStringLiteral("milk"));
        QCOMPARE(other.text(), QStringLiteral("milk"));
    } else if (userAction == QLatin1String("frame")) {
        QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(10, -5), QPointF(310, 35),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&other, &press);
    }
    // Past both repeats.
    QTest::qWait(300);
    QCOMPARE(QApplication::activeWindow(), backToTarget ? static_cast<QWidget *>(&target) : &other);
}

// A second dialog closed soon after the first gives the focus to its own window; the
// first window's repeats must not take it back.
void TestFocusReturn::laterReturnEndsEarlierRepeats()
{
    QWidget first;
    first.setGeometry(40, 40, 200, 150);
    QWidget second;
    second.setGeometry(300, 40, 200, 150);
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    ReturnFocusTo(&first, {50, 250});
    QTRY_COMPARE(QApplication::activeWindow(), &first);
    ReturnFocusTo(&second, {20, 100});
    QTRY_COMPARE(QApplication::activeWindow(), &second);
    QTest::qWait(400);
    QCOMPARE(QApplication::activeWindow(), &second);
}

QTEST_MAIN(TestFocusReturn)
#include "test_focusreturn.moc"
