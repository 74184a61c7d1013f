#include "app/Primer.h"

#include "notes/NoteDirectoryWatcher.h"
#include "notes/LiveNoteWriter.h"

#include "alarm/AlarmScanRecord.h"
#include "alarm/AlarmTimer.h"
#include "notes/DailyBackupRunner.h"
#include "notes/DirectorySync.h"
#include "notes/Note.h"
#include "notes/NoteJournal.h"
#include "notes/NoteOptionsKeeper.h"
#include "notes/NoteList.h"
#include "notes/NoteStore.h"
#include "platform/HelpViewer.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"
#include "shared/Settings.h"
#include "tools/FindReplace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QThread>

namespace orvane {

void TfrmMain::endThreads()
{
    m_journal.reset();
    m_backup->finishBackground();
}

void TfrmMain::btnExitClick()
{
    lstOnFile->setFocus();
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
    QApplication::quit();
}

void TfrmMain::FormCloseQuery()
{
    if (m_shutDown || !m_started)
        return;
    m_shutDown = true;
    NoteBook &t = m_state.notes;

    m_findReplace->closeDialogs();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstOnFile->suspendRepaint(true);
    for (int s = 1; s <= t.count(); ++s)
        if (t.inUse(s))
            noteWindow(s)->hide();
    QApplication::processEvents();
    // A backup still being taken since the start is waited for; a failure is told now.
    m_backup->finishBackground();

    // Alarms set in the past during this run are no news at the next start.
    if (m_scanner->hasScanned())
        m_scanRecord->write(m_scanner->lastScanMinute());

    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect b = m_bounds.restored();
        m_state.settings.mainLeft = qint16(b.x());
        m_state.settings.mainTop = qint16(b.y());
        m_state.settings.mainWidth = qint16(b.width());
        m_state.settings.mainHeight = qint16(b.height());
    }

    if (!m_state.readOnlyMedium) {
        if (m_liveWriter)
            m_liveWriter->stop();
        // What other machines changed since the last reading comes in before it is saved over.
        if (m_directory)
            m_directory->takeInNow();
        // Should saving fail part way, the journal holds every note for the next start.
        if (m_journal)
            m_journal->flush();
        // The day's backup holds the settings as they were, too.
        if (!SettingsFileHolds(m_state.notesDir, m_state.settings))
            m_backup->ensureMade();
        if (!SaveSettings(m_state.notesDir, m_state.settings)) {
            qCWarning(lcNotes, "cannot save the settings in %s", qUtf8Printable(m_state.notesDir));
            // The notes are worth more than the settings: tell, then save them anyway.
            QApplication::restoreOverrideCursor();
            m_state.prompter.message(MessageKind::Error,
                tr("An error occurred while trying to save the notes. "
                               "The disk is either full or write-protected."));
            QApplication::processEvents();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }

        t.nextFileNumber = 1;
        t.saving = true;
        if (!m_store->saveAll(t)) {
            qCWarning(lcNotes, "cannot save the notes in %s", qUtf8Printable(m_state.notesDir));
            QApplication::restoreOverrideCursor();
            m_state.prompter.message(MessageKind::Error,
                                     tr("Error writing to disk. Remaining Notes can not be saved."));
            return;
        }
        if (m_noteOptions)
            m_noteOptions->notesSaved();
        // Once for all files, and only where Syncthing may be bringing a file in.
        if (IsSynchronisedDirectory(m_state.notesDir)) {
            QThread::msleep(m_state.syncTimings.retimeWaitMs);
            m_store->rewriteRetimed(t);
        }
        if (m_journal)
            m_journal->finish();
    }

    QApplication::processEvents();
    if (m_help)
        m_help->quit();
    QApplication::restoreOverrideCursor();
}

} // namespace orvane
