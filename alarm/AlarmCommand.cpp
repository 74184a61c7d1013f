#include "alarm/Alarm.h"
#include "platform/FocusReturn.h"

#include "platform/Look.h"

#include <QApplication>
#include <QPointer>

namespace orvane {

bool RunAlarmCommand(NoteBook &table, int selectedIndex, const QString &noteCaption,
                     const Clock &clock, const SettingsRecord &settings,
                     const std::function<void(int slot)> &refresh, QWidget *parent)
{
    if (selectedIndex < 1 || selectedIndex > table.count() || selectedIndex > MaxNotes)
        return false;
    const int slot = selectedIndex;
    table.currentSlot = slot;
    TfrmAlarm dialog(table.slot(slot), noteCaption, clock,
                     [&refresh, slot] { if (refresh) refresh(slot); }, parent);
    ApplyLook(&dialog, settings.style3D);
    dialog.setShowHints(settings.showHints);
    // Closing the dialog hands the focus to its parent, the main window; give it back to
    // the window the command came from (the note, when chosen from its pop-up menu).
    QPointer<QWidget> before = QApplication::activeWindow();
    dialog.exec();
    ReturnFocusTo(before);
    return true;
}

} // namespace orvane
