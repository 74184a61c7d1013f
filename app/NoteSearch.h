#pragma once

#include "tools/FindReplace.h"

namespace orvane {

struct ProgramState;
class TfrmMain;

// The notes as find and replace see them: the note table's slots and their windows' memos.
class NoteTableSearch final : public SearchNotes
{
public:
    NoteTableSearch(ProgramState &state, TfrmMain &main) : m_state(state), m_main(main) {}

    int noteCount() const override;
    QPlainTextEdit *memo(int slot) const override;
    int currentSlot() const override;
    void setCurrentSlot(int slot) override;
    // A hidden or minimised note comes back in its normal state, in front and active.
    void bringToFront(int slot) override;

private:
    ProgramState &m_state;
    TfrmMain &m_main;
};

} // namespace orvane
