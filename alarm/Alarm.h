#pragma once

#include "shared/Settings.h"
#include "notes/NoteBook.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orvane {

// Sets, changes or removes the alarm of one note. Works on the slot's two
// alarm fields directly; "Set" and "Reset" write them and run the refresh,
// "Cancel" (and Esc) writes nothing.
class TfrmAlarm : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(orvane::TfrmAlarm)
public:
    TfrmAlarm(NoteEntry &slot, const QString &noteCaption, const Clock &clock,
              std::function<void()> refresh, QWidget *parent = nullptr);

    // Tool tips on or off, as the show-hints setting says.
    void setShowHints(bool show);
    QDate startDate() const { return m_startDate; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    // Beside the calendar, all within that width, where the screen is too short or too
    // narrow for the group below it; 0 places it below.
    void placeRepeatGroup(int besideWithin = 0);
    void placeCalendarColumn(int width);
    void FormCreate();
    void calDateChange();
    void btnYearBackClick(QPushButton *sender);
    void chkRepeatClick(bool checked);
    void btnSetClick();
    void btnResetClick();
    void btnCancelClick();

    NoteEntry &m_slot;
    const Clock &m_clock;
    std::function<void()> m_refresh;
    QDate m_startDate;
    bool m_twelveHour = true;

    QLabel *lblDate = nullptr;
    QCalendarWidget *calDate = nullptr;
    QPushButton *btnYearBack = nullptr;
    QPushButton *btnMonthBack = nullptr;
    QPushButton *btnToday = nullptr;
    QPushButton *btnMonthFore = nullptr;
    QPushButton *btnYearFore = nullptr;
    QLabel *lblTime = nullptr;
    QComboBox *cboHour = nullptr;
    QComboBox *cboMinute = nullptr;
    QComboBox *cboAMPM = nullptr;
    QGroupBox *grpRepeat = nullptr;
    QCheckBox *chkRepeat = nullptr;
    QListWidget *lstWeekdays = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The Set Alarm command of the main window: opens the dialog modally on the
// note of the selected list item (1-based). With no note selected it does
// nothing and returns false; no slot is read or written then.
bool RunAlarmCommand(NoteBook &table, int selectedIndex, const QString &noteCaption,
                     const Clock &clock, const SettingsRecord &settings,
                     const std::function<void(int slot)> &refresh, QWidget *parent = nullptr);

} // namespace orvane
