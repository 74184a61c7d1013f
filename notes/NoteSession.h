#pragma once

#include "notes/NoteBook.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvane {

struct ProgramState;
struct SettingsRecord;
class DailyBackupRunner;
class JournalRecorder;
class LiveNoteWriter;
class NoteDirectoryWatcher;
class NoteJournal;
class NoteOptionsKeeper;
class NoteStore;

// The notes' life on the disk for one run: their files, the day's backup, the recovery
// journal, what other machines change in a shared notes directory, the live writes
// there, and the shutdown save. Nothing here shows anything: what went wrong comes back
// as values and signals for the windows to tell.
class NoteSession : public QObject
{
    Q_OBJECT
public:
    // memoryDir keeps this machine's own records (the day of the last backup).
    NoteSession(ProgramState &state, QString memoryDir, QObject *parent = nullptr);
    ~NoteSession() override;

    NoteStore &store() { return *m_store; }
    DailyBackupRunner &backup() { return *m_backup; }
    NoteJournal *journal() const { return m_journal.get(); }
    NoteDirectoryWatcher *directory() const { return m_directory.get(); }
    // The journal's writer while a journal is kept, else null.
    JournalRecorder *journalRecorder() const;
    // Puts what the journal is still to write on the disk now.
    void flushJournal() const;

    // Start-up, before the notes are read: what an interrupted save left is removed.
    void removeLeftovers();
    // After the notes are loaded: brings back what a run that did not end left in the
    // journal (telling the notes it showed), and keeps a journal from now on.
    void keepJournal(std::function<void(const QList<NoteId> &notes)> recovered);
    // What each note has of its own (on top, colours) from the side file: after the notes
    // are loaded, and again after the journal brought notes back.
    void takeOptions();
    NoteOptionsKeeper *options() const { return m_options.get(); }
    // Once the notes are where they can be seen: follows the directory for changes from
    // elsewhere, and where a synchroniser shares it, writes each changed note at once.
    NoteDirectoryWatcher *follow();
    // After start-up: the day's backup, on a thread of its own.
    void startBackup();

    // The shutdown, in this order. First: the live writes stop, what other machines
    // changed comes in, and the journal is on the disk, should the save fail part way.
    void beginSave();
    // The settings file, after the day's backup when it changes; false when not written.
    bool saveSettings(const SettingsRecord &settings);
    // Every note to its file. In a directory a synchroniser shares, the files it may have
    // retimed are written again a moment later, serving events while it waits rather
    // than sleeping. False when a note could not be saved: the journal stays then.
    bool saveNotes();
    // After the save: the journal's writer and the day's backup are done.
    void endThreads();

signals:
    void backupFailed(const QString &backupsDir);

private:
    ProgramState &m_state;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<DailyBackupRunner> m_backup;
    std::unique_ptr<NoteJournal> m_journal;
    std::unique_ptr<NoteOptionsKeeper> m_options;
    std::unique_ptr<NoteDirectoryWatcher> m_directory;
    std::unique_ptr<LiveNoteWriter> m_liveWriter;
};

} // namespace orvane
