/*
 * Drives the alarm dialog TfrmAlarm, and RunAlarmCommand which opens it for a note, by working the
 * real controls and checking what reaches the NoteEntry or NoteBook behind them. Cases on the
 * dialog alone build a Fixture, which ties a slot, a settable clock and a refresh counter to one
 * dialog, then click and read controls by object name. Cases on RunAlarmCommand queue a zero timer
 * before the call, because a dialog opened there is modal and the call does not return until it
 * closes. Date texts and the hour list follow the default locale, which is set to US English
 * before the first case and changed for one case at a time.
 */
#include "alarm/Alarm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QAccessible>
#include <QScreen>
#include <QTimer>
#include <QScrollBar>
#include <QtTest>

using namespace orvane;

// Lets DateTime serve as a column type for QTest::addColumn and QFETCH. The macro must stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(orvane::DateTime)

namespace {
// Gives a moment in whole minutes. The result of encode is dereferenced unchecked, so callers must
// pass a date and time that exist.
DateTime at(int y, int mo, int d, int h, int mi)
{
    return *DateTime::encode(y, mo, d, h, mi);
}

// One dialog on one slot, with the refresh calls counted.
struct Fixture
{
    // By default the slot has no alarm and no repeat, and the clock stands at 15:42 on 22 December
    // 2026, so a case names only what it depends on.
    explicit Fixture(DateTime alarm = DateTime::noAlarm(), const QString &repeat = EmptyRepeatPattern,
                     DateTime now = at(2026, 12, 22, 15, 42))
        : clock(now)
    {
        // The slot is filled before the dialog is built, because the dialog takes its opening
        // date, time and weekdays from it.
        slot.alarm = alarm;
        slot.repeat = repeat;
        // The callback keeps a pointer to this fixture, so a Fixture has to stay where it was
        // built for as long as its dialog lives.
        dialog = std::make_unique<TfrmAlarm>(slot, QStringLiteral("Buy milk"), clock,
                                             [this] { ++refreshes; });
    }
    // Looks a control up by type and object name. A wrong name or type ends the whole run through
    // qFatal, so callers use the pointer without a null check.
    template<typename W> W *get(const char *name)
    {
        W *w = dialog->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QDate calendar() { return get<QCalendarWidget>("calDate")->selectedDate(); }
    // Sends the click straight to the button; cases that only look at the result use it without
    // ever showing the dialog.
    void click(const char *name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    QString combo(const char *name) { return get<QComboBox>(name)->currentText(); }

    // The dialog writes into this very slot when Set or Reset is pressed. Members are destroyed in
    // reverse order, so with dialog declared last it goes before the slot, clock and counter it
    // was given.
    NoteEntry slot;
    ManualClock clock;
    int refreshes = 0;
    std::unique_ptr<TfrmAlarm> dialog;
};

// The program's dates follow the default locale; a case that names one puts it back after.
struct LocaleFor
{
    explicit LocaleFor(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on every way out of the scope, including the early return of a failed QCOMPARE, so one
    // failing row does not leave its locale to the next.
    ~LocaleFor() { QLocale::setDefault(previous); }
    // A default-constructed QLocale is a copy of the current default. As a member it is
    // initialised before the constructor's body runs, so it holds the old locale, not the one just
    // being set.
    QLocale previous;
};
}

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending, and initTestCase runs once
// before them all.
class TestAlarmDialog : public QObject
{
    Q_OBJECT
private slots:
    // The cases speak the US clock, whatever the desktop running them says.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void controls();
    void hintsFollowSetting();
    void centredOnScreen();
    void opensOnStoredAlarm_data();
    void opensOnStoredAlarm();
    void noAlarmOpensOnToday();
    void todayReturnsToStartDate();
    void navigationButtons_data();
    void navigationButtons();
    void weekdaysEnabledOnlyWhileChecked();
    void setWrites_data();
    void setWrites();
    void repeatWrittenWhenUnchecked();
    void enterSets();
    void resetRemoves();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void commandRefusesWithoutSelection_data();
    void commandRefusesWithoutSelection();
    void commandOpensOnSelectedNote();
    void focusReturnsToTheNote_data();
    void focusReturnsToTheNote();
    void everyWeekdayShown_data();
    void everyWeekdayShown();
    void listsNamedByWhatTheyPick();
    void tabFollowsTheEye();
    void timeFieldsOnTheLocalesClock_data();
    void timeFieldsOnTheLocalesClock();
};

// Checks the dialog as its constructor leaves it. It is never shown here, so sizes and positions
// must be settled before the first show.
void TestAlarmDialog::controls()
{
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Alarm [Buy milk]"));
    // The designed 350 x 405 at least; taller where the font needs it for all seven days.
    QCOMPARE(f.dialog->width(), 350);
    QVERIFY(f.dialog->height() >= 405);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(f.dialog->minimumSize(), f.dialog->maximumSize());
    QVERIFY(!(f.dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(f.dialog->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(f.dialog->windowType(), Qt::Dialog);
    QCOMPARE(f.dialog->font().pixelSize(), 15);
    QVERIFY(f.dialog->font().bold());
    // Sunday comes first here as in the weekday list below, whose item 0 is Sunday; the repeat
    // pattern's day digits use the same order.
    QCOMPARE(f.get<QCalendarWidget>("calDate")->firstDayOfWeek(), Qt::Sunday);

    // On the 12-hour clock the list runs from 00 to 11, so twelve o'clock appears as 00: noon is
    // 00 PM and midnight 00 AM.
    const QStringList hours{"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11"};
    // Minutes come in steps of five, so item 6 means 30, and a time between two steps has no item
    // of its own.
    const QStringList minutes{"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"};
    const struct { const char *name; QStringList items; } lists[] = {
        {"cboHour", hours}, {"cboMinute", minutes}, {"cboAMPM", {"AM", "PM"}}};
    for (const auto &l : lists) {
        auto *box = f.get<QComboBox>(l.name);
        QVERIFY2(!box->isEditable(), l.name);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, l.items);
    }
    auto *days = f.get<QListWidget>("lstWeekdays");
    QCOMPARE(days->count(), 7);
    QCOMPARE(days->item(0)->text(), QStringLiteral("Sunday"));
    QCOMPARE(days->item(6)->text(), QStringLiteral("Saturday"));
    QCOMPARE(days->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(f.get<QGroupBox>("grpRepeat")->title(), QStringLiteral("       Repeat Settings "));
    QVERIFY(f.get<QCheckBox>("chkRepeat")->text().isEmpty());
    QCOMPARE(f.get<QLabel>("lblTime")->text(), QStringLiteral("Time"));

    const struct { const char *name; const char *text; } buttons[] = {
        {"btnYearBack", "<<"}, {"btnMonthBack", "<"}, {"btnToday", "Today"}, {"btnMonthFore", ">"},
        {"btnYearFore", ">>"}, {"btnSet", "&Set"}, {"btnReset", "&Reset"}, {"btnCancel", "&Cancel"}};
    // Lower than any x inside the dialog, so the first button of the row passes even at the left
    // edge.
    int lastX = -1;
    for (const auto &b : buttons) {
        auto *button = f.get<QPushButton>(b.name);
        QCOMPARE(button->text(), QLatin1String(b.text));
        // Set alone is the default button; enterSets relies on this when it presses Return in a
        // drop-down list.
        QCOMPARE(button->isDefault(), QByteArray(b.name) == "btnSet");
        if (QByteArray(b.name).startsWith("btnYear") || QByteArray(b.name).startsWith("btnMonth")
            || QByteArray(b.name) == "btnToday") {
            QVERIFY2(button->x() > lastX, b.name);   // one row, in this order
            lastX = button->x();
        }
    }
    QVERIFY(f.get<QPushButton>("btnSet")->y() < f.get<QPushButton>("btnReset")->y());
    QVERIFY(f.get<QPushButton>("btnReset")->y() < f.get<QPushButton>("btnCancel")->y());
    // Only direct children are checked, because their geometry is in the dialog's own coordinates.
    // Deeper widgets are placed relative to their parents and could not be compared with this
    // rectangle.
    for (QWidget *w : f.dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(f.dialog->rect().contains(w->geometry()), qPrintable(w->objectName()));
}

// Hints are on from the start. They are switched off and on again on the same dialog, so the texts
// must come back after having been cleared.
void TestAlarmDialog::hintsFollowSetting()
{
    Fixture f;
    QCOMPARE(f.get<QCalendarWidget>("calDate")->toolTip(), QStringLiteral("Click to select a date"));
    QCOMPARE(f.get<QPushButton>("btnToday")->toolTip(), QStringLiteral("Select today's date"));
    QCOMPARE(f.get<QGroupBox>("grpRepeat")->toolTip(), QStringLiteral("Repeat alarm on selected days"));
    QCOMPARE(f.get<QComboBox>("cboAMPM")->toolTip(), QStringLiteral("AM / PM"));
    f.dialog->setShowHints(false);
    // Walks children at every depth, so a hint left on a control inside the repeat group or the
    // calendar fails too.
    for (QWidget *w : f.dialog->findChildren<QWidget *>())
        QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
    f.dialog->setShowHints(true);
    QCOMPARE(f.get<QPushButton>("btnReset")->toolTip(), QStringLiteral("Reset (remove) alarm"));
}

void TestAlarmDialog::centredOnScreen()
{
    Fixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The available geometry leaves out space taken by task bars and docks, and the frame geometry
    // below counts the title bar, so the window as seen is centred in the usable area.
    const QPoint screenCentre = f.dialog->screen()->availableGeometry().center();
    const QPoint delta = f.dialog->frameGeometry().center() - screenCentre;
    // Horizontal and vertical errors are added up and may reach 2 pixels, which leaves room for
    // the rounding when odd sizes are halved.
    QVERIFY2(delta.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(delta.x()).arg(delta.y())));
}

// The first character of a repeat pattern is the check box and the next seven are Sunday to
// Saturday. In "10100010" the leading 1 checks the box, and the 1s at positions 2 and 6 select
// items 1 and 5, Monday and Friday.
void TestAlarmDialog::opensOnStoredAlarm_data()
{
    QTest::addColumn<DateTime>("alarm");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("ampm");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QList<int>>("days");
    QTest::newRow("12:30") << at(1996, 3, 3, 12, 30) << "10100010" << "00" << "30" << "PM" << true
                           << QList<int>{1, 5};
    QTest::newRow("00:05") << at(1996, 3, 3, 0, 5) << "00000000" << "00" << "05" << "AM" << false
                           << QList<int>{};
    // Minutes are cut to the step below, not rounded to the nearest: 10:07 shows 05, and 23:59
    // shows 55 without moving into the next day.
    QTest::newRow("10:07 rounds down") << at(1996, 3, 3, 10, 7) << "01000001" << "10" << "05" << "AM"
                                       << false << QList<int>{0, 6};
    // A pattern may be shorter than eight characters. This one has only the check box digit, so
    // the box is checked and no day is selected.
    QTest::newRow("23:59") << at(1996, 3, 3, 23, 59) << "1" << "11" << "55" << "PM" << true << QList<int>{};
    // Here x is not 1, so the box stays unchecked, while the 1 at position 2 still selects Monday;
    // the days beyond the end stay unselected.
    QTest::newRow("damaged pattern") << at(1996, 3, 3, 9, 0) << "x01" << "09" << "00" << "AM" << false
                                     << QList<int>{1};
}

void TestAlarmDialog::opensOnStoredAlarm()
{
    QFETCH(DateTime, alarm);
    QFETCH(QString, repeat);
    Fixture f(alarm, repeat);
    QCOMPARE(f.calendar(), QDate(1996, 3, 3));
    // The expected text is built from the default locale with the same long format, so the case
    // does not depend on the wording of any one Qt release.
    QCOMPARE(f.get<QLabel>("lblDate")->text(), QLocale().toString(QDate(1996, 3, 3), QLocale::LongFormat));
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, ampm);
    QCOMPARE(f.combo("cboHour"), hour);
    QCOMPARE(f.combo("cboMinute"), minute);
    QCOMPARE(f.combo("cboAMPM"), ampm);
    QFETCH(bool, checked);
    QFETCH(QList<int>, days);
    QCOMPARE(f.get<QCheckBox>("chkRepeat")->isChecked(), checked);
    auto *list = f.get<QListWidget>("lstWeekdays");
    // The list is enabled by the check box alone. Days stored in an unchecked pattern are still
    // shown as selected in the disabled list, as the 10:07 row requires.
    QCOMPARE(list->isEnabled(), checked);
    QList<int> selected;
    for (int i = 0; i < 7; ++i)
        if (list->item(i)->isSelected())
            selected << i;
    QCOMPARE(selected, days);
}

// Without a stored alarm the clock supplies both date and time, under the same rules as a stored
// one: 15:42 becomes 03, 40 and PM.
void TestAlarmDialog::noAlarmOpensOnToday()
{
    Fixture f(DateTime::noAlarm(), EmptyRepeatPattern, at(2026, 12, 22, 15, 42));
    QCOMPARE(f.dialog->startDate(), QDate(2026, 12, 22));
    QCOMPARE(f.calendar(), QDate(2026, 12, 22));
    QCOMPARE(f.combo("cboHour"), QStringLiteral("03"));
    QCOMPARE(f.combo("cboMinute"), QStringLiteral("40"));
    QCOMPARE(f.combo("cboAMPM"), QStringLiteral("PM"));
    QVERIFY(!f.get<QListWidget>("lstWeekdays")->isEnabled());
    f.click("btnToday");
    QCOMPARE(f.calendar(), QDate(2026, 12, 22));
}

// The start date is the stored alarm's, not the clock's. One month and two years on from 3 March
// 1996 is 3 April 1998, and Today goes back to 1996 although the clock stands in 2026.
void TestAlarmDialog::todayReturnsToStartDate()
{
    Fixture f(at(1996, 3, 3, 9, 0), EmptyRepeatPattern, at(2026, 12, 22, 15, 42));
    f.click("btnMonthFore");
    f.click("btnYearFore");
    f.click("btnYearFore");
    QCOMPARE(f.calendar(), QDate(1998, 4, 3));
    // The page shown is checked apart from the selected date, since a calendar widget can show a
    // month other than the one its selection lies in.
    QCOMPARE(f.get<QCalendarWidget>("calDate")->monthShown(), 4);
    QCOMPARE(f.get<QCalendarWidget>("calDate")->yearShown(), 1998);
    f.click("btnToday");
    QCOMPARE(f.calendar(), QDate(1996, 3, 3));
    QCOMPARE(f.get<QLabel>("lblDate")->text(), QLocale().toString(QDate(1996, 3, 3), QLocale::LongFormat));
    QCOMPARE(f.get<QCalendarWidget>("calDate")->yearShown(), 1996);
    // Moving through the calendar stores nothing, so no refresh is asked for.
    QCOMPARE(f.refreshes, 0);
}

// A day the target month lacks becomes that month's last day: 31 March goes back to 29 February
// 1996, and 29 February 1996 goes back to 28 February 1995.
void TestAlarmDialog::navigationButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("<") << "btnMonthBack" << QDate(1996, 3, 31) << QDate(1996, 2, 29);
    QTest::newRow(">") << "btnMonthFore" << QDate(1996, 3, 31) << QDate(1996, 4, 30);
    QTest::newRow("<<") << "btnYearBack" << QDate(1996, 2, 29) << QDate(1995, 2, 28);
    QTest::newRow(">>") << "btnYearFore" << QDate(1996, 3, 31) << QDate(1997, 3, 31);
    // At either end of the range, year 9999 here and year 1 below, a year step leaves the date as
    // it is.
    QTest::newRow(">> in 9999") << "btnYearFore" << QDate(9999, 3, 31) << QDate(9999, 3, 31);
    QTest::newRow("<< in year 1") << "btnYearBack" << QDate(1, 3, 31) << QDate(1, 3, 31);
}

void TestAlarmDialog::navigationButtons()
{
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // The starting date reaches the dialog as a stored alarm at 08:00; the time plays no part in
    // this case.
    Fixture f(*DateTime::encode(from.year(), from.month(), from.day(), 8, 0));
    // The temporary byte array lives until the end of the full statement, so the pointer stays
    // valid throughout the click.
    f.click(button.toLatin1().constData());
    QCOMPARE(f.calendar(), to);
    QCOMPARE(f.get<QLabel>("lblDate")->text(), QLocale().toString(to, QLocale::LongFormat));
}

// Clearing the check box disables the list but keeps its selection, so checking it again brings
// the same days back.
void TestAlarmDialog::weekdaysEnabledOnlyWhileChecked()
{
    Fixture f;
    auto *box = f.get<QCheckBox>("chkRepeat");
    auto *list = f.get<QListWidget>("lstWeekdays");
    QVERIFY(!list->isEnabled());
    box->click();
    QVERIFY(list->isEnabled());
    list->item(3)->setSelected(true);
    box->click();
    QVERIFY(!list->isEnabled());
    QVERIFY(list->item(3)->isSelected());
}

// The stored hour is the hour item plus 12 for PM, and the minute is the item times five. Items 0,
// 6 and PM give 12:30; items 11, 11 and PM give 23:55.
void TestAlarmDialog::setWrites_data()
{
    QTest::addColumn<int>("hourItem");
    QTest::addColumn<int>("minuteItem");
    QTest::addColumn<int>("ampm");
    QTest::addColumn<DateTime>("stored");
    QTest::newRow("00 AM") << 0 << 0 << 0 << at(1996, 3, 3, 0, 0);
    QTest::newRow("00 PM") << 0 << 6 << 1 << at(1996, 3, 3, 12, 30);
    QTest::newRow("11 PM") << 11 << 11 << 1 << at(1996, 3, 3, 23, 55);
    QTest::newRow("07 AM") << 7 << 1 << 0 << at(1996, 3, 3, 7, 5);
}

void TestAlarmDialog::setWrites()
{
    QFETCH(int, hourItem);
    QFETCH(int, minuteItem);
    QFETCH(int, ampm);
    QFETCH(DateTime, stored);
    // Opened on an alarm with seconds: Set stores whole minutes.
    Fixture f(*DateTime::encode(1996, 3, 3, 10, 7, 33, 500), QStringLiteral("01111111"));
    f.get<QComboBox>("cboHour")->setCurrentIndex(hourItem);
    f.get<QComboBox>("cboMinute")->setCurrentIndex(minuteItem);
    f.get<QComboBox>("cboAMPM")->setCurrentIndex(ampm);
    f.click("btnSet");
    QCOMPARE(f.slot.alarm, stored);
    // The pattern comes back unchanged: the leading 0 keeps the repeat off, and the seven selected
    // days survive although their list was disabled.
    QCOMPARE(f.slot.repeat, QStringLiteral("01111111"));
    // One press of Set asks for one refresh, not one for each field written.
    QCOMPARE(f.refreshes, 1);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
}

// Set writes the selected days even when the repeat is off. The box is checked only long enough to
// pick Monday, then cleared, which leaves 0 in front and 1 at position 2: "00100000".
void TestAlarmDialog::repeatWrittenWhenUnchecked()
{
    Fixture f(DateTime::noAlarm(), EmptyRepeatPattern, at(2026, 12, 22, 15, 42));
    f.get<QCheckBox>("chkRepeat")->click();
    f.get<QListWidget>("lstWeekdays")->item(1)->setSelected(true);
    f.get<QCheckBox>("chkRepeat")->click();
    f.click("btnMonthFore");
    f.click("btnSet");
    QCOMPARE(f.slot.repeat, QStringLiteral("00100000"));
    // One month on from 22 December crosses into the next year, and the clock's 15:42 is stored as
    // the 15:40 that the lists show.
    QCOMPARE(f.slot.alarm, at(2027, 1, 22, 15, 40));
}

void TestAlarmDialog::enterSets()
{
    Fixture f(at(1996, 3, 3, 9, 0));
    // The dialog has to be on screen here, since focus and the later check that it closed mean
    // nothing for a window never shown.
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.get<QComboBox>("cboAMPM")->setFocus();
    f.get<QComboBox>("cboAMPM")->setCurrentIndex(1);
    // Return goes to the focused list, not to the button, so the case fails if the list keeps the
    // key from the default button. With PM chosen, 9:00 is stored as 21:00.
    QTest::keyClick(f.get<QComboBox>("cboAMPM"), Qt::Key_Return);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.slot.alarm, at(1996, 3, 3, 21, 0));
    QCOMPARE(f.refreshes, 1);
}

// Reset writes at once and closes like Set: the slot loses its alarm, all eight pattern digits
// become 0, and one refresh follows.
void TestAlarmDialog::resetRemoves()
{
    Fixture f(at(1996, 3, 3, 9, 0), QStringLiteral("10100010"));
    f.click("btnReset");
    QCOMPARE(f.slot.alarm, DateTime::noAlarm());
    QCOMPARE(f.slot.repeat, QStringLiteral("00000000"));
    QCOMPARE(f.refreshes, 1);
    // A second dialog on the same slot shows that the removal holds: it opens on the clock's date,
    // no longer on the old alarm's.
    TfrmAlarm again(f.slot, QStringLiteral("Buy milk"), f.clock, {});
    QCOMPARE(again.startDate(), f.clock.now().date());
}

void TestAlarmDialog::cancelWritesNothing_data()
{
    QTest::addColumn<int>("how");   // 0 Cancel, 1 Esc, 2 closed by the window manager
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("window closed") << 2;
}

void TestAlarmDialog::cancelWritesNothing()
{
    QFETCH(int, how);
    // Neither 9:02 nor the 17 seconds can be expressed in the lists. A write-back of the dialog's
    // fields would therefore change the slot even if nothing had been edited.
    const DateTime alarm = *DateTime::encode(1996, 3, 3, 9, 2, 17);
    Fixture f(alarm, QStringLiteral("10100010"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // Date, time, check box and weekdays are all altered first, so a leak from any of them into
    // the slot would show up below.
    f.click("btnYearFore");
    f.get<QComboBox>("cboHour")->setCurrentIndex(4);
    f.get<QCheckBox>("chkRepeat")->click();
    f.get<QListWidget>("lstWeekdays")->item(0)->setSelected(true);
    if (how == 1)
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    else if (how == 2)
        f.dialog->close();
    else
        f.click("btnCancel");
    QVERIFY(!f.dialog->isVisible());
    // All three ways out end as Rejected, so a caller cannot tell Cancel from Esc or from a closed
    // window.
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(f.slot.alarm, alarm);
    QCOMPARE(f.slot.repeat, QStringLiteral("10100010"));
    QCOMPARE(f.refreshes, 0);
}

// Slots are numbered from 1, so 0 means no selection; with two notes, 3 and -1 name no slot
// either.
void TestAlarmDialog::commandRefusesWithoutSelection_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::newRow("empty list") << 0 << 0;
    QTest::newRow("nothing selected") << 2 << 0;
    QTest::newRow("past the count") << 2 << 3;
    QTest::newRow("negative") << 2 << -1;
}

void TestAlarmDialog::commandRefusesWithoutSelection()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    NoteBook table;
    for (int i = 0; i < count; ++i)
        table.add({});
    // Seven digits, not the eight that Set and Reset write, so a pattern rewritten by the command
    // would differ even if it held only zeros.
    for (int s = 1; s <= table.count(); ++s)
        table.slot(s).repeat = QStringLiteral("0000000");
    // An arbitrary mark that matches none of the selections tried, to show that a refused command
    // leaves the current slot alone.
    table.currentSlot = 7;
    ManualClock clock(at(2026, 12, 22, 15, 42));
    bool opened = false;
    // Should a dialog open after all, this closes it from inside its modal loop; the case then
    // fails on the flag instead of hanging.
    QTimer::singleShot(0, [&opened] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    int refreshes = 0;
    QVERIFY(!RunAlarmCommand(table, selected, QStringLiteral("x"), clock, SettingsRecord{},
                             [&refreshes](int) { ++refreshes; }));
    // A refused command runs no event loop, so the timer is still waiting. It has to fire here,
    // before the flag is tested and while the variable it refers to exists.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(refreshes, 0);
    QCOMPARE(table.currentSlot, 7);
    for (int s = 1; s <= table.count(); ++s) {
        QCOMPARE(table.slot(s).repeat, QStringLiteral("0000000"));
        QVERIFY(table.slot(s).alarm.isNoAlarm());
    }
}

void TestAlarmDialog::commandOpensOnSelectedNote()
{
    NoteBook table;
    for (int i = 0; i < 3; ++i)
        table.add({});
    table.slot(2).alarm = at(1996, 3, 3, 9, 0);
    ManualClock clock(at(2026, 12, 22, 15, 42));
    SettingsRecord settings;
    settings.showHints = false;
    QString caption;
    // Starts non-empty so that the later check for an empty hint passes only if the timer ran and
    // read the button.
    QString hint = QStringLiteral("unset");
    // Runs once the command's modal loop is going, because the call below returns only after the
    // dialog closes. The caption and hint are copied out here, while the dialog still exists.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        caption = w->windowTitle();
        hint = w->findChild<QPushButton *>(QStringLiteral("btnSet"))->toolTip();
        w->findChild<QComboBox *>(QStringLiteral("cboAMPM"))->setCurrentIndex(1);
        w->findChild<QPushButton *>(QStringLiteral("btnSet"))->click();
    });
    QList<int> refreshed;
    QVERIFY(RunAlarmCommand(table, 2, QStringLiteral("Second note ..."), clock, settings,
                            [&refreshed](int s) { refreshed << s; }));
    // The caption text is passed in by the caller; the command does not take it from the note.
    QCOMPARE(caption, QStringLiteral("Alarm [Second note ...]"));
    QVERIFY(hint.isEmpty());
    // The command makes the chosen slot current, and the refresh callback receives that same slot
    // number.
    QCOMPARE(table.currentSlot, 2);
    QCOMPARE(refreshed, QList<int>{2});
    QCOMPARE(table.slot(2).alarm, at(1996, 3, 3, 21, 0));
    // The neighbours on both sides are checked, so a slot number off by one in either direction
    // would be noticed.
    QVERIFY(table.slot(1).alarm.isNoAlarm());
    QVERIFY(table.slot(3).alarm.isNoAlarm());
}

// Each row holds the name of the button to press; the empty one stands for the Esc key.
void TestAlarmDialog::focusReturnsToTheNote_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Set") << "btnSet";
    QTest::newRow("Reset") << "btnReset";
    QTest::newRow("Cancel") << "btnCancel";
    QTest::newRow("Esc") << "";
}

// Opened from a note's pop-up menu, the dialog belongs to the main window; closing it gives
// the focus back to the note, not to the main window.
void TestAlarmDialog::focusReturnsToTheNote()
{
    QFETCH(QString, way);
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("main"));
    mainWindow.show();
    QWidget note;
    note.setWindowTitle(QStringLiteral("note"));
    note.show();
    note.activateWindow();
    // The note has to be the active window before the command starts, or there would be no focus
    // to give back to it.
    QVERIFY(QTest::qWaitForWindowActive(&note));
    NoteBook table;
    for (int i = 0; i < 1; ++i)
        table.add({});
    table.slot(1).alarm = at(2099, 1, 1, 12, 0);
    ManualClock clock(at(2026, 12, 22, 15, 42));
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        if (way.isEmpty())
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->findChild<QPushButton *>(way)->click();
    });
    // True means that the dialog was opened, not that an alarm was stored: the Cancel and Esc rows
    // expect it as well.
    QVERIFY(RunAlarmCommand(table, 1, QStringLiteral("note"), clock, SettingsRecord{}, {}, &mainWindow));
    // Window activation arrives asynchronously, so this waits up to two seconds. The second check
    // 100 ms later catches a main window that takes the focus after the note has had it.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &note, 2000);
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &note);
}

// The weekday list shows all seven days without scrolling, inside a group whose whole
// frame lies in the dialog; whatever font the dialog is given.
void TestAlarmDialog::everyWeekdayShown_data()
{
    QTest::addColumn<int>("pixelSize");
    // The size that the controls case expects of the dialog; the next row tries a larger one.
    QTest::newRow("designed font") << 15;
    QTest::newRow("larger font") << 19;
}

// Tests a second dialog, built below on an owner with the chosen font. The fixture only lends its
// font, so family and weight match the real ones and just the size differs.
void TestAlarmDialog::everyWeekdayShown()
{
    QFETCH(int, pixelSize);
    Fixture f;
    QFont font = f.dialog->font();
    font.setPixelSize(pixelSize);
    NoteEntry slot;
    ManualClock clock(at(2026, 12, 22, 15, 42));
    // The font reaches the dialog before its controls are laid out, as the look's does.
    QWidget owner;
    owner.setFont(font);
    TfrmAlarm dialog(slot, QStringLiteral("Buy milk"), clock, {}, &owner);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *days = dialog.findChild<QListWidget *>(QStringLiteral("lstWeekdays"));
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("grpRepeat"));
    const QRect viewport = days->viewport()->rect();
    for (int i = 0; i < days->count(); ++i) {
        const QRect r = days->visualItemRect(days->item(i));
        // Item rectangles are in viewport coordinates. Requiring the whole rectangle inside means
        // that a half-hidden Saturday fails, and the next check does the same for names wider than
        // their row.
        QVERIFY2(viewport.contains(r), qPrintable(days->item(i)->text()));
        QVERIFY2(QFontMetrics(days->font()).horizontalAdvance(days->item(i)->text()) <= r.width(),
                 qPrintable(days->item(i)->text()));
    }
    // A maximum of 0 means the list has nothing left to scroll to.
    QCOMPARE(days->verticalScrollBar()->maximum(), 0);
    QVERIFY(group->contentsRect().contains(days->geometry()));
    QVERIFY(dialog.rect().contains(group->geometry()));
    for (QWidget *w : dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
        // The ampersand marks the shortcut letter and is not drawn as a character, so it is
        // removed from a copy of the text before measuring.
        if (auto *b = qobject_cast<QPushButton *>(w))
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text().remove(u'&')) < b->width(),
                     qPrintable(b->objectName()));
    }
}

// A drop-down list is read by what it picks, never by its current item.
void TestAlarmDialog::listsNamedByWhatTheyPick()
{
    // At 9:35 the lists stand on 09, 35 and AM, which differ from all three spoken names, so a
    // name taken from the current item cannot pass.
    Fixture f(at(1996, 3, 3, 9, 35));
    const struct { const char *name; const char *spoken; } lists[] = {
        {"cboHour", "Hour"}, {"cboMinute", "Minute"}, {"cboAMPM", "AM/PM"}};
    for (const auto &l : lists) {
        auto *box = f.get<QComboBox>(l.name);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QLatin1String(l.spoken));
        // The current item is still read out, but as the value, apart from the name.
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
    }
}

void TestAlarmDialog::tabFollowsTheEye()
{
    Fixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
    auto *calendar = f.get<QCalendarWidget>("calDate");
    QWidget *first = QApplication::focusWidget();
    // The focus may lie on the calendar itself or on one of its inner widgets; either counts as
    // starting there.
    QVERIFY2(first == calendar || calendar->isAncestorOf(first),
             first ? first->metaObject()->className() : "none");
    // The weekday list is missing because this dialog opens without a repeat, which leaves the
    // list disabled.
    const QStringList expected{"btnYearBack", "btnMonthBack", "btnToday", "btnMonthFore", "btnYearFore",
                               "cboHour", "cboMinute", "cboAMPM", "chkRepeat", "btnSet", "btnReset",
                               "btnCancel"};
    QStringList reached;
    // Twelve stops are expected. Six spare key presses allow for steps inside the calendar, and
    // the limit ends the loop if Tab gets stuck.
    for (int i = 0; i < expected.size() + 6 && reached.size() < expected.size(); ++i) {
        // The focus is looked up afresh for each key, since every Tab may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        // The calendar's inner parts and the disabled day list are no stops of their own.
        if (w && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
            && (reached.isEmpty() || reached.last() != w->objectName()))
            reached << w->objectName();
    }
    QCOMPARE(reached, expected);
}

QTEST_MAIN(TestAlarmDialog)
void TestAlarmDialog::timeFieldsOnTheLocalesClock_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<DateTime>("alarm");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<bool>("ampmShown");
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The same evening hour is entry 18 of 24 here, but entry 06 of 12 with PM in the US row.
    QTest::newRow("German, evening") << de << at(2026, 12, 31, 18, 5) << 24 << "18" << false;
    QTest::newRow("German, midnight hour") << de << at(2026, 12, 31, 0, 5) << 24 << "00" << false;
    QTest::newRow("German, noon") << de << at(2026, 12, 31, 12, 30) << 24 << "12" << false;
    QTest::newRow("US, evening") << us << at(2026, 12, 31, 18, 5) << 12 << "06" << true;
    // The C locale counts in twelve hours too, so noon appears as 00 with the AM/PM list shown.
    QTest::newRow("C, noon") << QLocale::c() << at(2026, 12, 31, 12, 30) << 12 << "00" << true;
}

// The hour list counts the hours as the user's clock does, and Set stores what it shows.
void TestAlarmDialog::timeFieldsOnTheLocalesClock()
{
    QFETCH(QLocale, locale);
    QFETCH(DateTime, alarm);
    QFETCH(int, hours);
    QFETCH(QString, hour);
    QFETCH(bool, ampmShown);
    // Must come before the fixtures, because the dialog picks its hour list while it is being
    // built. Declared first, it is also destroyed last, after both dialogs.
    LocaleFor chosen(locale);
    Fixture f(alarm, EmptyRepeatPattern);
    auto *box = f.get<QComboBox>("cboHour");
    QCOMPARE(box->count(), hours);
    QCOMPARE(box->itemText(hours - 1), QStringLiteral("%1").arg(hours - 1, 2, 10, QLatin1Char('0')));
    QCOMPARE(f.combo("cboHour"), hour);
    // isHidden tells whether the list itself was hidden. isVisible would be false in every row, as
    // the dialog is never shown.
    QCOMPARE(!f.get<QComboBox>("cboAMPM")->isHidden(), ampmShown);
    f.click("btnSet");
    // Every row's minutes are a multiple of five, so setting without an edit must give back
    // exactly the alarm that was loaded.
    QCOMPARE(f.slot.alarm, alarm);

    // The last hour of the day, picked in the list, is stored as 23:00.
    Fixture g(alarm, EmptyRepeatPattern);
    // The last item is 23 on the 24-hour clock and 11 on the 12-hour one, where PM is then needed
    // to reach 23:00.
    g.get<QComboBox>("cboHour")->setCurrentIndex(hours - 1);
    g.get<QComboBox>("cboMinute")->setCurrentIndex(0);
    if (ampmShown)
        g.get<QComboBox>("cboAMPM")->setCurrentIndex(1);
    g.click("btnSet");
    QCOMPARE(g.slot.alarm, at(2026, 12, 31, 23, 0));
}

#include "test_alarmdialog.moc"
