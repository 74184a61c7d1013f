/*
 * Builds and runs the dialog that edits one note's alarm time and weekly repeat string. The
 * constructor creates the controls and then loads the slot into them; from there the controls
 * alone hold the user's edits, and the slot is written when Set or Reset is clicked. Both of these
 * write the slot first, then call the refresh, then close the dialog. Controls sit at fixed pixel
 * positions in one of two layouts: the repeat group below the calendar, or beside it when the
 * first show finds the screen too small. List positions carry meaning throughout: an item's index
 * is converted to and from hours, minutes and weekdays.
 */
#include "alarm/Alarm.h"

#include "alarm/AlarmRules.h"
#include "platform/Accessibility.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include <iterator>

namespace orvane {

namespace {
// The dynamic property under which a widget keeps its hint, so that setShowHints can take the tool
// tip away and later put the same text back.
const char *const HintProperty = "orvaneHint";

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// expression. An empty hint sets no property, and setShowHints then passes the widget over.
template<typename W>
W *named(W *widget, const char *name, const QString &hint = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setProperty(HintProperty, hint);
    return widget;
}
}

// The slot and the clock are held by reference, so both must outlive the dialog.
TfrmAlarm::TfrmAlarm(NoteEntry &slot, const QString &noteCaption, const Clock &clock,
                     std::function<void()> refresh, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_slot(slot), m_clock(clock), m_refresh(std::move(refresh))
{
    InstallAccessibleNames();
    setObjectName(QStringLiteral("frmAlarm"));
    setWindowTitle(tr("Alarm [") + noteCaption + QStringLiteral("]"));
    // The font has to be set before buildControls, because placing the repeat group there measures
    // text in the font the children inherit.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    setFont(font);
    buildControls();
    // Needs the filled lists: it selects items by index and dereferences the weekday rows.
    FormCreate();
    setShowHints(true);
}

// Creates, fills and connects the controls without reading the slot. Each one has the dialog or
// the group box as parent, which deletes it.
void TfrmAlarm::buildControls()
{
    lblDate = named(new QLabel(this), "lblDate");
    lblDate->setAlignment(Qt::AlignCenter);
    lblDate->setGeometry(8, 6, 334, 22);

    calDate = named(new QCalendarWidget(this), "calDate", tr("Click to select a date"));
    calDate->setFirstDayOfWeek(Qt::Sunday);
    // The same years as NavigateDate allows, so a step of the navigation buttons stays within what
    // the calendar can select.
    calDate->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    calDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calDate->setGeometry(8, 30, 334, 186);
    calDate->setAccessibleName(tr("Date"));
    PassEnterToDefaultButton(calDate);

    // The button is a reference to the member pointer, so the loop below fills in the members
    // themselves. The texts are only marked for translation in the table; tr() looks them up in
    // the loop.
    struct Nav { QPushButton *&button; const char *name; const char *text; const char *hint; int x; int w; };
    const Nav navs[] = {
        {btnYearBack, "btnYearBack", "<<", QT_TR_NOOP("Skip back a year"), 8, 50},
        {btnMonthBack, "btnMonthBack", "<", QT_TR_NOOP("Skip back a month"), 63, 50},
        {btnToday, "btnToday", QT_TR_NOOP("Today"), QT_TR_NOOP("Select today's date"), 118, 114},
        {btnMonthFore, "btnMonthFore", ">", QT_TR_NOOP("Skip a month forward"), 237, 50},
        {btnYearFore, "btnYearFore", ">>", QT_TR_NOOP("Skip a year forward"), 292, 50},
    };
    for (const Nav &n : navs) {
        n.button = named(new QPushButton(tr(n.text), this), n.name, tr(n.hint));
        // Buttons in a QDialog are auto-default: without this, a focused navigation button would
        // take Enter away from Set.
        n.button->setAutoDefault(false);
        n.button->setGeometry(n.x, 220, n.w, 26);
        // A plain pointer for the lambda to keep by value; the shared handler compares it with the
        // members to learn which button was clicked.
        QPushButton *button = n.button;
        connect(button, &QPushButton::clicked, this, [this, button] { btnYearBackClick(button); });
    }

    lblTime = named(new QLabel(tr("Time"), this), "lblTime");
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTime->setGeometry(8, 252, 80, 26);

    cboHour = named(new QComboBox(this), "cboHour", tr("Hour"));
    cboMinute = named(new QComboBox(this), "cboMinute", tr("Minute"));
    cboAMPM = named(new QComboBox(this), "cboAMPM", tr("AM / PM"));
    // On the user's clock: "00".."11" with AM/PM, or "00".."23" where the locale counts
    // the hours of the whole day.
    m_twelveHour = DisplayStyle::of(QLocale()).twelveHour;
    // The index has to equal the hour within its half day or day, as FormCreate and btnSetClick
    // convert by index and not by text.
    for (int i = 0; i < (m_twelveHour ? 12 : 24); ++i)
        cboHour->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    // Twelve items in steps of five, "00" to "55": index 7 is minute 35, which btnSetClick gets
    // back by multiplying.
    for (int i = 0; i < 12; ++i)
        cboMinute->addItem(QStringLiteral("%1").arg(i * 5, 2, 10, QLatin1Char('0')));
    cboAMPM->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
    // Hidden but still filled, so FormCreate can set its index on either clock;
    // placeCalendarColumn checks the hidden state to share out the row.
    if (!m_twelveHour)
        cboAMPM->hide();
    cboHour->setGeometry(96, 252, 74, 26);
    cboMinute->setGeometry(176, 252, 74, 26);
    cboAMPM->setGeometry(256, 252, 74, 26);
    lblTime->setBuddy(cboHour);
    // A list with no name of its own is read by its current item ("35"), which names
    // nothing; each says what it picks.
    cboHour->setAccessibleName(tr("Hour"));
    cboMinute->setAccessibleName(tr("Minute"));
    cboAMPM->setAccessibleName(tr("AM/PM"));

    // The leading spaces push the caption to the right of the check box, which is laid over the
    // start of the title.
    grpRepeat = named(new QGroupBox(tr("       Repeat Settings "), this), "grpRepeat",
                      tr("Repeat alarm on selected days"));
    chkRepeat = named(new QCheckBox(grpRepeat), "chkRepeat");
    chkRepeat->setGeometry(8, 0, 18, 18);
    // The box sits over the group's caption and has no text of its own.
    chkRepeat->setAccessibleName(tr("Repeat"));
    connect(chkRepeat, &QCheckBox::toggled, this, &TfrmAlarm::chkRepeatClick);
    lstWeekdays = named(new QListWidget(grpRepeat), "lstWeekdays");
    // In this mode a click toggles one day and leaves the others as they are.
    lstWeekdays->setSelectionMode(QAbstractItemView::MultiSelection);
    // Row 0 must be Sunday: row i is weekday i for RepeatsOn and character i + 1 of the repeat
    // string.
    lstWeekdays->addItems({tr("Sunday"), tr("Monday"), tr("Tuesday"),
                           tr("Wednesday"), tr("Thursday"),
                           tr("Friday"), tr("Saturday")});
    lstWeekdays->setAccessibleName(tr("Repeat days"));
    // Matches the box, which starts unticked; toggled is not emitted until its state changes.
    lstWeekdays->setEnabled(false);

    btnSet = named(new QPushButton(tr("&Set"), this), "btnSet",
                   tr("Set alarm to selected date/time"));
    btnReset = named(new QPushButton(tr("&Reset"), this), "btnReset",
                     tr("Reset (remove) alarm"));
    btnCancel = named(new QPushButton(tr("&Cancel"), this), "btnCancel",
                      tr("Cancel changes"));
    // Comes after the three buttons and the weekday rows exist, since it positions the former and
    // measures the latter.
    placeRepeatGroup();
    btnSet->setDefault(true);
    btnReset->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnSet, &QPushButton::clicked, this, &TfrmAlarm::btnSetClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmAlarm::btnResetClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAlarm::btnCancelClick);

    connect(calDate, &QCalendarWidget::selectionChanged, this, &TfrmAlarm::calDateChange);

    // Tab goes as the eye reads: calendar, the navigation row, the time row, the repeat
    // box and its days, then the buttons.
    QWidget *order[] = {calDate, btnYearBack, btnMonthBack, btnToday, btnMonthFore, btnYearFore,
                        cboHour, cboMinute, cboAMPM, chkRepeat, lstWeekdays, btnSet, btnReset,
                        btnCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The weekday list shows all seven days in the font the dialog got, so the group and
// the dialog grow to it; the designed 350 x 405 is the least they take. On a short
// screen (a large scale factor) the group and the buttons stand to the right of the
// calendar instead, and the calendar column gives up width until the whole dialog
// fits the screen's width.
void TfrmAlarm::placeRepeatGroup(int besideWithin)
{
    const bool besideCalendar = besideWithin > 0;
    const QFontMetrics fm(grpRepeat->font());
    // Leaves room for the group's title: 24 pixels, or more with a tall font, such as 36 for a
    // height of 30.
    const int listTop = qMax(24, fm.height() + 6);
    const int frame = 2 * lstWeekdays->frameWidth();
    int rows = 0;
    for (int i = 0; i < lstWeekdays->count(); ++i)
        rows += qMax(lstWeekdays->sizeHintForRow(i), fm.height());
    // The height at which every row shows without scrolling. Seven rows of 18 and a frame of 2
    // give 128.
    const int listHeight = qMax(82, rows + frame);
    int widest = 0;
    for (int i = 0; i < lstWeekdays->count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(lstWeekdays->item(i)->text()));
    const int titleWidth = fm.horizontalAdvance(grpRepeat->title()) + 16;
    const int listWidth = besideCalendar ? qMax(102, widest + frame + 12) : qMax(200, widest + frame + 12);
    lstWeekdays->setGeometry(10, listTop, listWidth, listHeight);
    // All rows fit, and a scroll bar would take width from the day names.
    lstWeekdays->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int groupHeight = qMax(114, listTop + listHeight + 8);
    // The list has 10 pixels of margin on both sides, hence the 20; a long translated title can
    // still make the group wider.
    const int groupWidth = besideCalendar ? qMax(titleWidth, listWidth + 20)
                                          : qMax(qMax(220, titleWidth), lstWeekdays->width() + 20);

    if (besideCalendar) {
        // The 24 is three gaps of 8: left of the calendar, between it and the group, and right of
        // the group. Within 472 and with a group of 150, the calendar gets 298, and the dialog
        // comes out at 8 + 298 + 8 + 150 + 8 = 472.
        const int room = besideWithin - groupWidth - 24;
        // Day names of one letter where the short ones leave the calendar too wide.
        if (room < calDate->minimumSizeHint().width())
            calDate->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        // The minimum is asked for again because the one-letter header may have lowered it. The
        // calendar never grows past its designed 334.
        const int column = qBound(calDate->minimumSizeHint().width(), room, 334);
        placeCalendarColumn(column);
        const int left = 8 + column + 8;
        const int top = 30;
        grpRepeat->setGeometry(left, top, groupWidth, groupHeight);
        const int bottom = top + groupHeight;
        // Set, Reset and Cancel under the group, at its right edge.
        const int x = left + groupWidth - 102;
        btnSet->setGeometry(x, bottom + 8, 102, 30);
        btnReset->setGeometry(x, bottom + 43, 102, 30);
        btnCancel->setGeometry(x, bottom + 78, 102, 30);
        lblDate->setGeometry(8, 6, left + groupWidth - 8, 22);
        // Whichever column reaches lower decides the height. This replaces the fixed size set by
        // the earlier placement below the calendar.
        setFixedSize(left + groupWidth + 8, qMax(cboHour->geometry().bottom() + 8, bottom + 78 + 30 + 7));
        return;
    }
    const int top = 284;
    grpRepeat->setGeometry(8, top, groupWidth, groupHeight);
    const int bottom = top + groupHeight;
    // With a list of 128 at 24 the group is 160 high and ends at 444, so the dialog becomes 451
    // high. The least list, 82, gives a group of 114 that ends at 398, and so exactly 405.
    setFixedSize(350, qMax(405, bottom + 7));
    // Set, Reset and Cancel stand at the bottom right, Cancel level with the group's foot.
    btnCancel->setGeometry(240, bottom - 32, 102, 30);
    btnReset->setGeometry(240, bottom - 67, 102, 30);
    btnSet->setGeometry(240, bottom - 104, 102, 30);
}

// The calendar, the navigation row and the time row in a column narrower than designed:
// the arrows keep what their text needs and "Today" and the lists share the rest.
void TfrmAlarm::placeCalendarColumn(int width)
{
    calDate->setGeometry(8, 30, width, 186);
    const int gap = 5;
    auto need = [](QPushButton *b) {
        return QFontMetrics(b->font()).horizontalAdvance(b->text()) + 16;
    };
    QPushButton *arrows[] = {btnYearBack, btnMonthBack, btnMonthFore, btnYearFore};
    int arrowWidth = 36;
    for (QPushButton *b : arrows)
        arrowWidth = qMax(arrowWidth, need(b));
    // Capped at the designed width, so a wide font cannot squeeze "Today" further.
    arrowWidth = qMin(arrowWidth, 50);
    // What four arrows and four gaps leave over: 334 - 200 - 20 = 114 as designed, or 134 in a
    // column of 298 with arrows of 36.
    const int todayWidth = width - 4 * arrowWidth - 4 * gap;
    int x = 8;
    for (QPushButton *b : {btnYearBack, btnMonthBack, btnToday, btnMonthFore, btnYearFore}) {
        const int w = b == btnToday ? todayWidth : arrowWidth;
        b->setGeometry(x, 220, w, 26);
        x += w + gap;
    }
    const int labelWidth = qMin(80, QFontMetrics(lblTime->font()).horizontalAdvance(lblTime->text()) + 8);
    lblTime->setGeometry(8, 252, labelWidth, 26);
    QComboBox *lists[] = {cboHour, cboMinute, cboAMPM};
    // isHidden tells an explicit hide() apart from a control that is merely not on screen yet,
    // which isVisible would not.
    const int shown = cboAMPM->isHidden() ? 2 : 3;
    // An equal share of what the label and the gaps leave, at most 74. For a width of 240, a label
    // of 40 and three lists: (240 - 40 - 8 - 12) / 3 = 60.
    const int listWidth = qMin(74, (width - labelWidth - 8 - (shown - 1) * 6) / shown);
    x = 8 + labelWidth + 8;
    for (int i = 0; i < shown; ++i) {
        lists[i]->setGeometry(x, 252, listWidth, 26);
        x += listWidth + 6;
    }
}

void TfrmAlarm::FormCreate()
{
    // A note without an alarm starts from the present moment, so the lists never open on the
    // no-alarm value.
    const DateTime start = m_slot.alarm.isNoAlarm() ? m_clock.now() : m_slot.alarm;
    m_startDate = start.date();
    calDate->setSelectedDate(m_startDate);
    // Called directly because setSelectedDate emits nothing when the date is already selected, as
    // today's is in a new calendar; the label would stay empty.
    calDateChange();

    const int hour = start.hour();
    cboAMPM->setCurrentIndex(AmPmFor(hour));
    cboMinute->setCurrentIndex(MinuteItemFor(start.minute()));
    // On a twelve-hour clock 15:07 becomes hour item 3, minute item 1 and PM; on the other clock
    // the hour item is 15 itself.
    cboHour->setCurrentIndex(m_twelveHour ? HourItemFor(hour) : hour);

    // Brought to full length first, so a short or empty stored string reads as no days.
    const QString repeat = NormalizeRepeat(m_slot.repeat);
    for (int i = 0; i < 7; ++i)
        lstWeekdays->item(i)->setSelected(RepeatsOn(repeat, i));
    // Ticking the box emits toggled, which enables the weekday list through chkRepeatClick.
    chkRepeat->setChecked(RepeatBox(repeat));
}

// Reaches nested children too, such as those in the repeat group, and may be called repeatedly as
// the hint text stays in the property.
void TfrmAlarm::setShowHints(bool show)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        const QVariant hint = w->property(HintProperty);
        if (hint.isValid())
            w->setToolTip(show ? hint.toString() : QString());
    }
}

void TfrmAlarm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first control, the calendar, has the focus when the dialog opens.
    if (!event->spontaneous())
        calDate->setFocus(Qt::ActiveWindowFocusReason);
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window, and must not lay the dialog out again.
    if (screen && !event->spontaneous()) {
        // The window manager's frame is not there yet: leave room for a title bar.
        const int title = QFontMetrics(font()).height() + 16;
        const QRect avail = screen->availableGeometry();
        // The frame's sides: a few pixels, the same as the title's allowance leaves.
        const int sides = 8;
        // The last condition tells the layouts apart: below the calendar the group is at 284
        // against the calendar's 30, beside it both are at 30, so a later show does not repeat the
        // move.
        if ((height() + title > avail.height() || width() + sides > avail.width())
            && grpRepeat->y() > calDate->y())
            placeRepeatGroup(avail.width() - sides);
    }
    if (screen) {
        // Taken after any new placement, so that the final size is what gets centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmAlarm::calDateChange()
{
    lblDate->setText(QLocale().toString(calDate->selectedDate(), QLocale::LongFormat));
}

void TfrmAlarm::btnYearBackClick(QPushButton *sender)
{
    if (sender == btnToday) {
        calDate->setSelectedDate(m_startDate);
        return;
    }
    // YearBack stands for the one button that the comparisons below leave over.
    DateStep step = DateStep::YearBack;
    if (sender == btnMonthBack)
        step = DateStep::MonthBack;
    else if (sender == btnMonthFore)
        step = DateStep::MonthFore;
    else if (sender == btnYearFore)
        step = DateStep::YearFore;
    // The label follows through selectionChanged. At the limits NavigateDate returns the same
    // date, no signal comes, and the label is already right.
    calDate->setSelectedDate(NavigateDate(calDate->selectedDate(), step));
}

void TfrmAlarm::chkRepeatClick(bool checked)
{
    lstWeekdays->setEnabled(checked);
}

void TfrmAlarm::btnSetClick()
{
    // Item 3 with PM gives 15 and item 0 with PM gives 12; on the whole-day clock the hidden AM/PM
    // list is ignored.
    const int hour = m_twelveHour ? HourFrom(cboHour->currentIndex(), cboAMPM->currentIndex() == 1)
                                  : cboHour->currentIndex();
    const int minute = cboMinute->currentIndex() * 5;
    const QDate d = calDate->selectedDate();
    // If the values make no valid moment, the slot keeps the alarm it had.
    if (const auto alarm = DateTime::encode(d.year(), d.month(), d.day(), hour, minute))
        m_slot.alarm = *alarm;
    // Character 0 is the box and 1 to 7 are Sunday to Saturday: a ticked box with Monday and
    // Friday gives "10100010".
    QString repeat(RepeatLength, QLatin1Char('0'));
    if (chkRepeat->isChecked())
        repeat[0] = QLatin1Char('1');
    for (int i = 0; i < 7; ++i) {
        if (lstWeekdays->item(i)->isSelected())
            repeat[i + 1] = QLatin1Char('1');
    }
    m_slot.repeat = repeat;
    // Runs after both fields are written, so the refresh sees the new alarm. An empty function
    // must not be called, as std::function would throw.
    if (m_refresh)
        m_refresh();
    accept();
}

void TfrmAlarm::btnResetClick()
{
    m_slot.alarm = DateTime::noAlarm();
    m_slot.repeat = EmptyRepeatPattern;
    if (m_refresh)
        m_refresh();
    accept();
}

void TfrmAlarm::btnCancelClick()
{
    reject();
}

} // namespace orvane
