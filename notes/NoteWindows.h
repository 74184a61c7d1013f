#pragma once

#include "shared/ViewValues.h"

#include <QIcon>
#include <QObject>

#include <optional>

namespace orvane {

struct ProgramState;
class NoteList;
class TfrmNote;
class NotePopup;

// Makes every note window, so that each one is wired alike: whoever composes the
// program connects `created` once, and observers follow `noteChanged` and
// `listChanged` rather than being called from the windows' handlers.
class NoteWindows : public QObject
{
    Q_OBJECT
public:
    // The owner is the main window: its icon goes to the notes, and dialogs come up over it.
    NoteWindows(ProgramState &state, NoteList &list, QWidget &owner);

    // A new note window in slot s: the slot names it, it is wired, not yet shown.
    TfrmNote *create(int slot);
    TfrmNote *window(int slot) const;

    NoteList &list() const { return m_list; }
    QWidget &owner() const { return m_owner; }

    // Takes the label height from the first note and returns the looks the settings ask for;
    // the note windows' memo margins follow it.
    LookValues currentLook();
    // Carries the settings record onto the note windows of slots first..last that are in use,
    // after telling the owner the look when its style changed (0, 0 touches no note).
    void applyViewSettings(int first, int last);

    // Told by the commands that changed the set of notes or their order.
    void announceListChange() { emit listChanged(); }
    // Told by whoever changed a note from outside its window (its bounds, say).
    void announceNoteChange(quint64 journalId) { emit noteChanged(journalId); }

signals:
    void created(orvane::TfrmNote *note);
    // A note's text, bounds, state or alarm changed.
    void noteChanged(quint64 journalId);
    // The set of notes, their order or the selected one may have changed.
    void listChanged();
    // The looks the settings ask for, as they are about to go onto the notes; told at the
    // first apply and whenever the style changed since the last one told.
    void lookApplied(const orvane::LookValues &look);

private:
    // The largest icon size a note window carries.
    static constexpr int NoteIconLargest = 64;

    QIcon noteIcon();
    void applyToNotes(const LookValues &look, int first, int last);

    ProgramState &m_state;
    NoteList &m_list;
    QWidget &m_owner;
    NotePopup *m_popup;
    QIcon m_noteIcon;
    qint64 m_noteIconOf = 0;
    QString m_familyOf;   // the stored font name m_family was found for
    QString m_family;
    bool m_familyKnown = false;
    std::optional<bool> m_toldStyle3D;   // the style of the look last told
};

} // namespace orvane
