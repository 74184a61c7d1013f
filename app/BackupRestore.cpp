#include "app/Primer.h"

#include "notes/BackupDialog.h"
#include "notes/DailyBackup.h"
#include "notes/Note.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QApplication>
#include <QDir>

namespace orvane {

// The daily backup at the shutdown save, and the File menu's way back into it.

void TfrmMain::makeDailyBackup()
{
    DailyBackup backup(m_state.notesDir, UserStateDirectory());
    const QDate today = m_state.clock.now().date();
    if (backup.makeIfDue(today) != DailyBackup::Outcome::Failed)
        return;
    qCWarning(lcNotes, "cannot make the daily backup in %s", qUtf8Printable(backup.backupsDir()));
    // Said once a day; the save goes on as it would without a backup.
    if (!backup.firstFailureToday(today))
        return;
    QApplication::restoreOverrideCursor();
    m_state.prompter.message(MessageKind::Warning,
                             tr("An error occurred while trying to make the daily backup of the notes in \"%1\". "
                                "The disk is either full or write-protected.")
                                 .arg(QDir::toNativeSeparators(backup.backupsDir())));
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TfrmMain::mnuRestoreBackupClick()
{
    const DailyBackup backup(m_state.notesDir, QString());
    auto currentTexts = [this] {
        QStringList texts;
        for (int s = 1; s <= m_state.table.count; ++s)
            if (TfrmNote *w = noteWindow(s); w && m_state.table.inUse(s))
                texts << w->noteText();
        return texts;
    };
    auto restore = [this](const NoteRecord &note) -> QWidget * { return RestoreBackedUpNote(*m_commands, note); };
    RunBackupDialog(backup, m_state.clock.now(), currentTexts, restore, this);
}

} // namespace orvane
