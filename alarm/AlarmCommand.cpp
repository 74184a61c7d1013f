#include "alarm/Alarm.h"

#include "platform/Look.h"

namespace orvane {

bool RunAlarmCommand(NoteTable &table, int selectedIndex, const QString &noteCaption,
                     const Clock &clock, const SettingsRecord &settings,
                     const std::function<void(int slot)> &refresh, QWidget *parent)
{
    if (selectedIndex < 1 || selectedIndex > table.count || selectedIndex > MaxNotes)
        return false;
    const int slot = selectedIndex;
    table.currentSlot = slot;
    TfrmAlarm dialog(table.slot(slot), noteCaption, clock,
                     [&refresh, slot] { if (refresh) refresh(slot); }, parent);
    ApplyLook(&dialog, settings.style3D);
    dialog.setShowHints(settings.showHints);
    dialog.exec();
    return true;
}

} // namespace orvane
