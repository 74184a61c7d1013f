#pragma once

#include <QHash>
#include <QObject>

class QTimer;

namespace orvane {

struct ProgramState;
class NoteStore;

// In a notes directory that a synchroniser keeps in step with other machines, puts
// each changed note in its file once it has been quiet a moment, so that the other
// machines see it while this one runs. Elsewhere the shutdown save stays the only
// writer and this is never made.
class LiveNoteWriter : public QObject
{
    Q_OBJECT
public:
    LiveNoteWriter(ProgramState &state, NoteStore &store, QObject *parent = nullptr);

    // Whether the directory is one a synchroniser shares.
    static bool wanted(const QString &notesDir);

    // Before the shutdown save, which writes whatever is still waiting.
    void stop();

signals:
    // The note of a slot is in its file as it is now.
    void written(int slot);

private:
    void noteChanged(quint64 id);
    void write(quint64 id);

    ProgramState &m_state;
    NoteStore &m_store;
    QHash<quint64, QTimer *> m_waiting;
    bool m_stopped = false;
    bool m_failureLogged = false;
};

} // namespace orvane
