#include "app/Primer.h"

#include "install/AutostartEntry.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QCoreApplication>

namespace orvane {

// Whether the program starts at login lives in the autostart entry alone, not in the
// settings file: the mark is read from it each time the menu opens.

void TfrmMain::mnuSetupClick()
{
    mnuStartAtLogin->setChecked(AutostartEntry(QCoreApplication::applicationFilePath()).isEnabled());
}

void TfrmMain::mnuStartAtLoginClick()
{
    const AutostartEntry entry(QCoreApplication::applicationFilePath());
    const bool wanted = !entry.isEnabled();
    if (!(wanted ? entry.enable() : entry.disable())) {
        qCWarning(lcNotes, "cannot %s the autostart entry %s", wanted ? "write" : "remove",
                  qUtf8Printable(entry.file()));
        m_state.prompter.message(MessageKind::Error,
                                 (wanted ? tr("The entry to start at login could not be written:\n")
                                         : tr("The entry to start at login could not be removed:\n"))
                                     + entry.file());
    }
    mnuStartAtLogin->setChecked(entry.isEnabled());
}

} // namespace orvane
