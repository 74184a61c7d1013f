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
#include <QTimer>

namespace orvane {

// A failed daily backup told, and the File menu's way back into the backups.

void TfrmMain::backupFailed(const QString &backupsDir)
{
    if (m_shutDown) {
        tellBackupFailed(backupsDir);
        return;
    }
    // Not inside the delete or the write that asked for the backup: that goes on first.
    QTimer::singleShot(0, this, [this, backupsDir] { tellBackupFailed(backupsDir); });
}

void TfrmMain::tellBackupFailed(const QString &backupsDir)
{
    DailyBackup backup(m_state.notesDir, UserStateDirectory());
    // Said once a day; the notes are saved as they would be without a backup.
    if (!backup.firstFailureToday(m_state.clock.now().date()))
        return;
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::restoreOverrideCursor();
    m_state.prompter.message(MessageKind::Warning,
                             tr("An error occurred while trying to make the daily backup of the notes in \"%1\". "
                                "The disk is either full or write-protected.")
                                 .arg(QDir::toNativeSeparators(backupsDir)));
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TfrmMain::mnuRestoreBackupClick()
{
    const DailyBackup backup(m_state.notesDir, QString());
    auto currentTexts = [this] {
        QStringList texts;
        for (int s = 1; s <= m_state.notes.count(); ++s)
            texts << m_state.notes.text(s);
        return texts;
    };
    auto restore = [this](const NoteRecord &note) -> QWidget * { return RestoreBackedUpNote(*m_commands, note); };
    RunBackupDialog(backup, m_state.clock.now(), currentTexts, restore, this);
}

} // namespace orvane
