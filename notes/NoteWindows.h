#pragma once

#include "notes/NoteBook.h"
#include "shared/ViewValues.h"

#include <QHash>
#include <QIcon>
#include <QObject>

#include <optional>

namespace orvane {

struct ProgramState;
class NoteList;
class TfrmNote;
class NotePopup;

// The note windows as views of the note book: a window is made for every note the book
// adds and taken away when the book removes it, so that each one is wired alike. Whoever
// composes the program connects `created` once; observers follow the book's `changed`
// and `listChanged` here rather than being called from the windows' handlers.
class NoteWindows : public QObject
{
    Q_OBJECT
public:
    // The owner is the main window: its icon goes to the notes, and dialogs come up over it.
    NoteWindows(ProgramState &state, NoteList &list, QWidget &owner);
    ~NoteWindows() override;

    // The window of the note in slot s, or of the note with that id; null when none.
    TfrmNote *window(int slot) const;
    TfrmNote *windowOf(NoteId id) const { return m_windows.value(id); }
    // Takes every window down now, before their owner goes.
    void deleteWindows();
    // A note that came in from elsewhere: shown where it is, without the focus, behind
    // the window the user is in.
    void showArrived(NoteId id);

    NoteList &list() const { return m_list; }
    QWidget &owner() const { return m_owner; }

    // Takes the label height from the first note and returns the looks the settings ask for;
    // the note windows' memo margins follow it.
    LookValues currentLook();
    // Carries the settings record onto the note windows of slots first..last that are in use,
    // after telling the owner the look when its style changed (0, 0 touches no note).
    void ApplyViewSettings(int first, int last);

    // Told by the commands that changed the set of notes or their order.
    void announceListChange() { emit listChanged(); }

signals:
    // A new note's window, not yet shown.
    void created(orvane::TfrmNote *note);
    // The set of notes, their order or the selected one may have changed.
    void listChanged();
    // The looks the settings ask for, as they are about to go onto the notes; told at the
    // first apply and whenever the style changed since the last one told.
    void lookApplied(const orvane::LookValues &look);

private:
    // The largest icon size a note window carries.
    static constexpr int NoteIconLargest = 64;

    void makeWindow(NoteId id);
    void dropWindow(NoteId id);
    QIcon noteIcon();
    void applyToNotes(const LookValues &look, int first, int last);

    ProgramState &m_state;
    NoteList &m_list;
    QWidget &m_owner;
    NotePopup *m_popup;
    QHash<NoteId, TfrmNote *> m_windows;
    QIcon m_noteIcon;
    qint64 m_noteIconOf = 0;
    QString m_familyOf;   // the stored font name m_family was found for
    QString m_family;
    bool m_familyKnown = false;
    std::optional<bool> m_toldStyle3D;   // the style of the look last told
};

} // namespace orvane
