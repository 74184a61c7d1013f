// The program's message boxes when it must end with no one to answer them.
#include "platform/Prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace orvane;

Q_DECLARE_METATYPE(orvane::MessageButtons)
Q_DECLARE_METATYPE(orvane::MessageAnswer)

namespace {
// Closes whatever box is still open after a while, so that a box left waiting fails the
// test instead of hanging it; counts the boxes it found.
struct Watchdog
{
    int closed = 0;
    QTimer timer;
    Watchdog()
    {
        timer.setInterval(500);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                ++closed;
                w->close();
            }
        });
        timer.start();
    }
};
}

class TestPrompter : public QObject
{
    Q_OBJECT
private slots:
    void endWhileBoxOpen_data();
    void endWhileBoxOpen();
    void endWhileInputBoxOpen();
};

void TestPrompter::endWhileBoxOpen_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("OK") << MessageButtons::Ok << MessageAnswer::Ok;
    QTest::newRow("OK and Cancel") << MessageButtons::OkCancel << MessageAnswer::Ok;
    QTest::newRow("Yes and No") << MessageButtons::YesNo << MessageAnswer::Yes;
    QTest::newRow("Yes and Cancel") << MessageButtons::YesCancel << MessageAnswer::Yes;
}

// The open box closes as Enter would answer it, and the boxes after it are not shown.
void TestPrompter::endWhileBoxOpen()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageAnswer, answer);
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    DialogPrompter prompter(&owner);
    bool wasOpen = false;
    QTimer::singleShot(100, &owner, [&] {
        wasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        prompter.stopAsking();
    });
    Watchdog watchdog;
    const MessageAnswer first = prompter.message(MessageKind::Confirmation,
                                                 QStringLiteral("Do you want to continue?"), buttons, {});
    QVERIFY(wasOpen);
    QCOMPARE(first, answer);
    QCOMPARE(prompter.message(MessageKind::Error, QStringLiteral("Out of memory."), buttons, {}), answer);
    QCOMPARE(watchdog.closed, 0);
}

void TestPrompter::endWhileInputBoxOpen()
{
    DialogPrompter prompter;
    QTimer::singleShot(100, [&] { prompter.stopAsking(); });
    Watchdog watchdog;
    QCOMPARE(prompter.inputBox(QStringLiteral("Orvane Notes Pro"), QStringLiteral("Directory:"),
                               QStringLiteral("/home/ann/JOTPAD")),
             std::optional<QString>());
    QCOMPARE(prompter.inputBox(QStringLiteral("Orvane Notes Pro"), QStringLiteral("Directory:"),
                               QStringLiteral("/home/ann/JOTPAD")),
             std::optional<QString>());
    QCOMPARE(watchdog.closed, 0);
}

QTEST_MAIN(TestPrompter)
#include "test_prompter.moc"
