/*
 * Checks with real widgets that a CursorBlinkRest stops the text cursor's blinking after a quiet
 * spell, restarts it at a key or click, and gives the blink back when destroyed. Blinking is
 * observed in two ways: the application-wide cursorFlashTime, which reads 0 during rest, and the
 * timer events counted by a filter on the focused field. As the flash time is shared by all tests,
 * each reads it before creating its rest object and expects that same value back.
 */
#include "platform/CursorBlink.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvane;
using namespace std::chrono_literals;

namespace {
// Counts the timer events of a field and of the objects inside it: its blinking.
struct TimerCount : QObject
{
    int ticks = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Timer)
            ++ticks;
        // Returning false passes the event on, so counting doesn't stop the blink it measures.
        return false;
    }
};

struct Window
{
    // The layout makes both fields children of this widget, which deletes them; that is why they
    // are plain pointers.
    QWidget top;
    QPlainTextEdit *memo = new QPlainTextEdit(QStringLiteral("Groceries\nmilk"));
    QLineEdit *line = new QLineEdit(QStringLiteral("a field"));
    TimerCount count;

    explicit Window(const QString &field)
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(memo);
        layout->addWidget(line);
        top.show();
        top.activateWindow();
        QWidget *f = this->field(field);
        f->setFocus();
        f->installEventFilter(&count);
        // Blink timers may belong to an inner object rather than the field itself, so all
        // descendants present now are watched too.
        for (QObject *inside : f->findChildren<QObject *>())
            inside->installEventFilter(&count);
    }
    QWidget *field(const QString &name) { return name == QLatin1String("memo") ? static_cast<QWidget *>(memo) : line; }
};
}

class TestCursorBlink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void restsWhenIdleAndBlinksAtInput_data();
    void restsWhenIdleAndBlinksAtInput();
    void goneGivesTheBlinkBack();
};

void TestCursorBlink::initTestCase()
{
    // A desktop that blinks fast: the same events, without waiting whole seconds.
    QGuiApplication::styleHints()->setCursorFlashTime(200);
}

void TestCursorBlink::restsWhenIdleAndBlinksAtInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::newRow("note text, a key") << "memo" << "key";
    QTest::newRow("note text, a click") << "memo" << "click";
    QTest::newRow("line field, a key") << "line" << "key";
    QTest::newRow("line field, a click") << "line" << "click";
}

void TestCursorBlink::restsWhenIdleAndBlinksAtInput()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    QVERIFY(flash > 0);
    Window w(field);
    QWidget *f = w.field(field);
    QTRY_COMPARE(QApplication::focusWidget(), f);
    // Longer than a blink, so that one is seen before the rest.
    CursorBlinkRest rest(std::chrono::milliseconds(flash + flash / 2));
    // It blinks while the user may be working.
    QTRY_VERIFY(w.count.ticks > 0);
    QVERIFY(!rest.isResting());

    QTRY_VERIFY(rest.isResting());
    QCOMPARE(hints->cursorFlashTime(), 0);
    w.count.ticks = 0;
    // Longer than a blink on and off.
    QTest::qWait(flash + 100);
    QCOMPARE(w.count.ticks, 0);

    if (input == QLatin1String("key"))
        QTest::keyClick(f, Qt::Key_X);
    else
        QTest::mouseClick(field == QLatin1String("memo") ? w.memo->viewport() : f, Qt::LeftButton);
    // Checked without waiting: the rest must end while the input is being delivered.
    QVERIFY(!rest.isResting());
    QCOMPARE(hints->cursorFlashTime(), flash);
    QTRY_VERIFY(w.count.ticks > 0);
    // The key that ends the rest must also reach the field as typed text.
    if (input == QLatin1String("key"))
        QVERIFY(f == static_cast<QWidget *>(w.memo) ? w.memo->toPlainText().contains(u'x') : w.line->text().contains(u'x'));

    // And it rests again after the next quiet spell.
    QTRY_VERIFY(rest.isResting());
    QCOMPARE(hints->cursorFlashTime(), 0);
}

void TestCursorBlink::goneGivesTheBlinkBack()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    Window w(QStringLiteral("memo"));
    {
        // The inner scope destroys the rest object while it is resting, with no input to wake it.
        CursorBlinkRest rest(50ms);
        QTRY_VERIFY(rest.isResting());
        QCOMPARE(hints->cursorFlashTime(), 0);
    }
    QCOMPARE(hints->cursorFlashTime(), flash);
    // Drops ticks from before the rest, so only renewed blinking can pass.
    w.count.ticks = 0;
    QTRY_VERIFY(w.count.ticks > 0);
}

QTEST_MAIN(TestCursorBlink)
#include "test_cursorblink.moc"
