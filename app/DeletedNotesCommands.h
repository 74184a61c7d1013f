#pragma once

#include "notes/DeletedNotes.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace orvane {

struct ProgramState;
class NoteCommands;
class NoteSession;
class NoteWindows;
class DeletedNotesDialog;
class TfrmNote;

// Keeps every deleted note in the folder "Deleted" before Delete or Delete All takes it
// from the numbering, and brings kept notes back: from the list of deleted notes in the
// File menu and the note pop-up, and with Ctrl+Z in the note list.
//
// Ctrl+Z restores the notes of the last Delete or Delete All of this run, as long as no
// note has been made, imported or restored since: after that it does nothing, so that
// it never undoes an older delete behind the user's last command.
class DeletedNotesCommands : public QObject
{
    Q_OBJECT
public:
    // Adds "Deleted No&tes..." to the File menu and to every note's pop-up, and Ctrl+Z
    // to the note list.
    DeletedNotesCommands(ProgramState &state, NoteSession &session, NoteWindows &windows, NoteCommands &commands,
                         QMenu &fileMenu, QWidget &noteList);

    // At a start: removes the notes kept longer than their days.
    void removeExpired();

    // The list of deleted notes, opened from origin; the focus goes back there on Close.
    void mnuDeletedNotesClick(QWidget *origin);
    // Brings a kept note back as a new note; its file goes from the folder once the note
    // is in the recovery journal. False when no note was made (at the limit).
    bool restore(const DeletedNote &note);
    // Ctrl+Z in the note list; false when there was nothing to restore.
    bool undoLastDelete();

    // Runs the dialog; tests answer it in its place.
    std::function<void(DeletedNotesDialog &)> runDialog;

    QAction *menuItem() const { return m_menuItem; }
    DeletedNotes &deleted() { return m_deleted; }

private:
    bool keep(const QList<int> &noteSlots);
    void addPopupItem(TfrmNote *note);
    void flushJournal();

    ProgramState &m_state;
    NoteSession &m_session;
    NoteWindows &m_windows;
    NoteCommands &m_commands;
    DeletedNotes m_deleted;
    QAction *m_menuItem = nullptr;
    // What Ctrl+Z brings back: the kept files of the last Delete or Delete All.
    QStringList m_lastDeleted;
};

} // namespace orvane
