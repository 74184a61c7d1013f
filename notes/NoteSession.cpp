#include "notes/NoteSession.h"

#include "notes/DailyBackupRunner.h"
#include "notes/DirectorySync.h"
#include "notes/LiveNoteWriter.h"
#include "notes/NoteDirectoryWatcher.h"
#include "notes/NoteJournal.h"
#include "notes/NoteOptionsKeeper.h"
#include "notes/NoteStore.h"
#include "platform/Clock.h"
#include "shared/ProgramState.h"
#include "shared/Settings.h"

#include <QEventLoop>
#include <QTimer>

namespace orvane {

NoteSession::NoteSession(ProgramState &state, QString memoryDir, QObject *parent)
    : QObject(parent), m_state(state),
      m_store(std::make_unique<NoteStore>(state.notesDir, state.readOnlyMedium)),
      m_backup(std::make_unique<DailyBackupRunner>(state.notesDir, std::move(memoryDir),
                                                   [&state] { return state.clock.now().date(); }))
{
    connect(m_backup.get(), &DailyBackupRunner::failed, this, &NoteSession::backupFailed);
    m_store->setBeforeChange([this] { m_backup->ensureMade(); });
}

NoteSession::~NoteSession() = default;

void NoteSession::removeLeftovers()
{
    if (m_state.readOnlyMedium)
        return;
    m_store->removeLeftovers();
    RemoveSettingsLeftovers(m_state.notesDir);
}

void NoteSession::keepJournal(std::function<void(const QList<NoteId> &)> recovered)
{
    m_journal = std::make_unique<NoteJournal>(m_state, *m_store);
    m_journal->recovered = std::move(recovered);
    m_journal->startAfterLoad();
}

void NoteSession::takeOptions()
{
    if (!m_options)
        m_options = std::make_unique<NoteOptionsKeeper>(m_state.notes, m_state.notesDir, m_state.readOnlyMedium);
    m_options->takeFromDisk();
}

NoteDirectoryWatcher *NoteSession::follow()
{
    m_directory = std::make_unique<NoteDirectoryWatcher>(m_state, *m_store);
    m_directory->flushJournal = [this] { flushJournal(); };
    if (!m_state.readOnlyMedium && LiveNoteWriter::wanted(m_state.notesDir)) {
        m_liveWriter = std::make_unique<LiveNoteWriter>(m_state, *m_store);
        connect(m_liveWriter.get(), &LiveNoteWriter::written, m_directory.get(), &NoteDirectoryWatcher::noteWritten);
        connect(m_liveWriter.get(), &LiveNoteWriter::written, this, [this](int slot) {
            if (m_options)
                m_options->noteSaved(m_state.notes.idAt(slot));
        });
    }
    return m_directory.get();
}

JournalRecorder *NoteSession::journalRecorder() const
{
    return m_journal ? m_journal->recorder() : nullptr;
}

void NoteSession::flushJournal() const
{
    if (m_journal)
        m_journal->flush();
}

void NoteSession::startBackup()
{
    // Nothing is changed on the disk before it is there; neither the start nor the quit
    // waits for it.
    if (!m_state.readOnlyMedium)
        m_backup->startInBackground();
}

void NoteSession::beginSave()
{
    // A backup still being taken since the start is waited for; a failure is told now.
    m_backup->finishBackground();
    if (m_state.readOnlyMedium)
        return;
    if (m_liveWriter)
        m_liveWriter->stop();
    // What other machines changed since the last reading comes in before it is saved over.
    if (m_directory)
        m_directory->takeInNow();
    // Should saving fail part way, the journal holds every note for the next start.
    if (m_journal)
        m_journal->flush();
}

bool NoteSession::saveSettings(const SettingsRecord &settings)
{
    if (m_state.readOnlyMedium)
        return true;
    // The day's backup holds the settings as they were, too.
    if (!SettingsFileHolds(m_state.notesDir, settings))
        m_backup->ensureMade();
    return SaveSettings(m_state.notesDir, settings);
}

bool NoteSession::saveNotes()
{
    if (m_state.readOnlyMedium)
        return true;
    NoteBook &t = m_state.notes;
    t.nextFileNumber = 1;
    t.saving = true;
    if (!m_store->saveAll(t))
        return false;
    if (m_options)
        m_options->notesSaved();
    // Once for all files, and only where Syncthing may be bringing a file in.
    if (IsSynchronisedDirectory(m_state.notesDir)) {
        QEventLoop wait;
        QTimer::singleShot(m_state.syncTimings.retimeWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        m_store->rewriteRetimed(t);
    }
    if (m_journal)
        m_journal->finish();
    return true;
}

void NoteSession::endThreads()
{
    m_journal.reset();
    m_backup->finishBackground();
}

} // namespace orvane
