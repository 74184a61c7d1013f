/*
 * Writes changed notes to their files while the program runs, each after a pause in its changes.
 * The note book's changed signal starts a single-shot timer for the note's id; when it runs out,
 * write() finds the note's slot and passes it to NoteStore::writeLive, whose answer decides
 * between telling listeners, waiting once more and logging. stop() drops the timers and turns
 * later changes away.
 */
#include "notes/LiveNoteWriter.h"

#include "notes/DirectorySync.h"
#include "notes/NoteBook.h"
#include "notes/NoteStore.h"
#include "platform/Log.h"
#include "shared/ProgramState.h"

#include <QTimer>

namespace orvane {

LiveNoteWriter::LiveNoteWriter(ProgramState &state, NoteStore &store, QObject *parent)
    : QObject(parent), m_state(state), m_store(store)
{
    connect(&m_state.notes, &NoteBook::changed, this, [this](NoteId id) { noteChanged(id); });
}

bool LiveNoteWriter::wanted(const QString &notesDir)
{
    return IsSynchronisedDirectory(notesDir);
}

void LiveNoteWriter::stop()
{
    m_stopped = true;
    qDeleteAll(m_waiting);
    m_waiting.clear();
}

void LiveNoteWriter::noteChanged(quint64 id)
{
    if (m_stopped)
        return;
    // A reference into the hash: a new id gets a null entry here, and the timer made below is
    // stored through it.
    QTimer *&timer = m_waiting[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(m_state.syncTimings.quietMs);
        connect(timer, &QTimer::timeout, this, [this, id] { write(id); });
    }
    // Restarts a timer already running, so a further change begins the wait anew.
    timer->start();
}

void LiveNoteWriter::write(quint64 id)
{
    if (m_stopped)
        return;
    NoteBook &t = m_state.notes;
    const int slot = t.slotOf(id);
    if (!slot) {
        // Deleted meanwhile.
        if (QTimer *timer = m_waiting.take(id))
            timer->deleteLater();
        return;
    }
    if (t.saving)
        return;
    switch (m_store.writeLive(t, slot)) {
    case NoteStore::LiveWrite::Written:
        m_failureLogged = false;
        emit written(slot);
        break;
    case NoteStore::LiveWrite::Unchanged:
        emit written(slot);
        break;
    case NoteStore::LiveWrite::ChangedElsewhere:
        // The watcher takes the other machine's change in first; then this note is
        // written again if it still differs.
        if (QTimer *timer = m_waiting.value(id))
            timer->start();
        break;
    case NoteStore::LiveWrite::Skipped:
        break;
    case NoteStore::LiveWrite::Failed:
        // The shutdown save writes it; the journal holds it until then.
        if (!m_failureLogged)
            qCWarning(lcNotes, "cannot write a note to its file in %s while the program runs",
                      qUtf8Printable(m_state.notesDir));
        // Cleared by the next write that succeeds, so a run of failures is logged once.
        m_failureLogged = true;
        break;
    }
}

} // namespace orvane
