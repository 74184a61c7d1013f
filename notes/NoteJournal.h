#pragma once

#include "notes/JournalRecorder.h"
#include "notes/NoteBook.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvane {

struct ProgramState;
class NoteStore;

// The recovery journal of the running notes: at start-up it brings back the
// changes of a run that ended without its shutdown, then keeps a journal until
// the next normal shutdown has put the note files in place.
class NoteJournal final : public JournalSource
{
public:
    // Follows the note book's changes while a journal is kept.
    NoteJournal(ProgramState &state, NoteStore &store);
    ~NoteJournal() override;

    // Told after a recovery with the notes it brought back or made, to be shown.
    std::function<void(const QList<NoteId> &notes)> recovered;

    // After the note files are loaded.
    void startAfterLoad();
    // Before the shutdown writes the note files: everything is on the disk.
    void flush();
    // After the shutdown has put the note files in place.
    void finish();

    QList<quint64> noteOrder() const override;
    JournalNote journalNote(quint64 id) const override;
    JournalMark journalMark(quint64 id) const override;
    std::optional<JournalFileRef> loadedFile(quint64 id) const override;

    QString path() const;
    // The journal's writer while a journal is kept, else null.
    JournalRecorder *recorder() const { return m_active ? m_recorder.get() : nullptr; }

private:
    void fingerprintLoadedFiles();
    // Reads the notes the journal names by file; false when one cannot be found.
    bool resolveFiles(JournalState &journalled) const;
    bool recover(const JournalState &journalled);
    QString keepAside();
    void reportUnwritable();

    ProgramState &m_state;
    NoteStore &m_store;
    std::unique_ptr<JournalRecorder> m_recorder;
    QMetaObject::Connection m_noteChanges;
    QMetaObject::Connection m_added;
    QMetaObject::Connection m_removed;
    // The note files of this start by journal id, as loaded.
    QHash<quint64, JournalFileRef> m_loadedFiles;
    bool m_toldUnwritable = false;
    bool m_active = false;
};

} // namespace orvane
