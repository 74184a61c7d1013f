#pragma once

#include "notes/NoteBook.h"

#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace orvane {

struct ProgramState;
class NoteStore;
class NoteWindows;
class TfrmNote;

inline constexpr qint64 ImportSizeLimit = 32767;

// "Text Files (TXT)|*.TXT|ASCII Files (ASC)|*.ASC|All Files|*.*" in the dialog's
// form, each pattern matched without regard to case.
QStringList ImportNameFilters();
// Confirmation text of Delete, cut to 255 characters.
QString DeleteQuestion(const QString &itemText);

// New, import, delete and the arrangement of all notes. The file chooser is
// injected so that tests can answer it.
class NoteCommands
{
public:
    NoteCommands(ProgramState &state, NoteWindows &windows, NoteStore &store);

    // Empty when the user cancels.
    std::function<std::optional<QString>()> chooseFile;
    // Brings the main window's list the focus, as the commands begin there.
    std::function<void()> focusList;
    // Stops (true) and resumes the list's painting while every window changes.
    std::function<void(bool)> holdListPainting;
    // Keeps the notes of these slots before Delete or Delete All takes them away;
    // false stops the command with nothing taken (it has told the user why).
    std::function<bool(const QList<int> &numbers)> keepDeleted;

    NoteBook &book() const;

    // The created window, or nullptr when none was created.
    TfrmNote *newNote();
    void importFile();
    // Delete: asks first when the note holds text.
    void deleteNote(NoteId id);
    // Takes the note out of the book, and its file out of the numbering, as Delete does
    // once the user has confirmed. A note deleted on another machine passes here too; its
    // file is gone already and the files left are numbered by that machine.
    enum class Removal { Here, Elsewhere };
    void removeNote(NoteId id, Removal removal);
    void hideAll();
    void showAll();
    void cascadeAll();
    // Every note, hidden ones too, cascaded over area and shrunk where larger than it.
    void bringAllHere(const QRect &area);
    void deleteAll();

private:
    std::optional<QString> runOpenDialog();
    void takeFocus() const;
    void holdPainting(bool held) const;
    void setMemosVisible(bool visible);
    void cascadeOnto(const QRect &area, bool fit);

    ProgramState &m_state;
    NoteWindows &m_windows;
    NoteStore &m_store;
};

} // namespace orvane
