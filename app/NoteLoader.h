#pragma once

namespace orvane {

struct ProgramState;
class NoteStore;
class NoteWindows;

// Start-up's loading of the note files 1.JTN, 2.JTN ... into note windows.
class NoteLoader
{
public:
    NoteLoader(ProgramState &state, NoteWindows &windows, NoteStore &store);

    // Gives the list an item per note file, then reads the files into hidden note windows;
    // stops at the first one that cannot be read, after telling the user. Returns the count.
    int load();
    // Ends the loading and shows the loaded notes in their stored states.
    void showLoaded();
    // What each note's activation does, for notes shown without taking the focus.
    static void takeActivations(ProgramState &state, NoteWindows &windows);

private:
    ProgramState &m_state;
    NoteWindows &m_windows;
    NoteStore &m_store;
};

} // namespace orvane
