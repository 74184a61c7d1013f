#include "app/NoteSearch.h"

#include "app/Primer.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"

namespace orvane {

int NoteTableSearch::noteCount() const
{
    return m_state.notes.count();
}

QPlainTextEdit *NoteTableSearch::memo(int slot) const
{
    // A run that shutdown interrupts ends there: the notes are saved and must stay as saved.
    if (m_main.hasShutDown() || !m_state.notes.inUse(slot))
        return nullptr;
    TfrmNote *w = m_main.noteWindow(slot);
    return w ? w->txtNote : nullptr;
}

int NoteTableSearch::currentSlot() const
{
    return m_state.notes.currentSlot;
}

void NoteTableSearch::setCurrentSlot(int slot)
{
    m_state.notes.currentSlot = slot;
}

void NoteTableSearch::bringToFront(int slot)
{
    if (m_main.hasShutDown() || !m_state.notes.inUse(slot))
        return;
    TfrmNote *w = m_main.noteWindow(slot);
    if (!w)
        return;
    w->showInFront();
}

} // namespace orvane
