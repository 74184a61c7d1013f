/*
 * Hands the slot range on to the note windows, which apply the settings themselves.
 */
#include "app/ViewSettings.h"

#include "app/Primer.h"
#include "notes/NoteWindows.h"

namespace orvane {

void ApplyViewSettings(ProgramState &state, TfrmMain &main, int first, int last)
{
    Q_UNUSED(state);
    main.noteWindows().applyViewSettings(first, last);
}

} // namespace orvane
