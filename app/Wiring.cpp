/*
 * Connects the main window's tools, tray icon and note windows, so that their signals end in the
 * main window's own handlers. Note signals mostly carry an id, which is turned into a slot when
 * the signal arrives; slots count from 1, and 0 means the note has none. A slot number is also the
 * position of the note's item in lstOnFile, so the handlers keep the list long enough before they
 * select or replace an item.
 */
#include "app/Primer.h"

#include "app/NoteSearch.h"
#include "app/MenuAccessibility.h"
#include "app/TrayIcon.h"
#include "alarm/AlarmRinging.h"
#include "notes/NoteWindows.h"
#include "notes/Note.h"
#include "notes/NoteList.h"
#include "shared/ProgramState.h"
#include "tools/FindReplace.h"
#include "tools/FontChoice.h"
#include "tools/Printing.h"

#include <QAction>
#include <QPushButton>

namespace orvane {

// The main window wires the text tools, and every note window as the factory makes it.

void TfrmMain::wireTextTools()
{
    // The search comes first because the find and replace controller is built on a reference to
    // it.
    m_searchNotes = std::make_unique<NoteTableSearch>(m_state, *this);
    m_findReplace = std::make_unique<FindReplaceController>(*m_searchNotes, m_state.prompter, this);
    m_printer = std::make_unique<NotePrinter>(m_state.prompter, this);
    m_fontAsker = std::make_unique<FontDialogAsker>(this);
    connect(mnuEditFind, &QAction::triggered, this, [this] { mnuEditFindClick(false); });
    connect(mnuEditReplace, &QAction::triggered, this, [this] { mnuEditFindClick(true); });
    connect(mnuPrintQuickNote, &QAction::triggered, this, &TfrmMain::btnPrnClick);
    connect(btnPrn, &QPushButton::clicked, this, &TfrmMain::btnPrnClick);
    connect(mnuFont, &QAction::triggered, this, &TfrmMain::mnuFontClick);
    connect(mnuColor, &QAction::triggered, this, &TfrmMain::mnuColorClick);
}

void TfrmMain::wireTray()
{
    m_tray = new TrayIcon(*this);
    connect(m_notes, &NoteWindows::listChanged, m_tray, &TrayIcon::refresh);
    // Notes made from here on get their caption connection in this handler; the loop below does
    // the same for windows that are already open. Without both, some captions would change without
    // a refresh of the tray.
    connect(m_notes, &NoteWindows::created, m_tray, [this](TfrmNote *note) {
        connect(note, &TfrmNote::captionChanged, m_tray, &TrayIcon::refresh);
    });
    for (int s = 1; s <= m_state.notes.count(); ++s)
        if (TfrmNote *note = noteWindow(s))
            connect(note, &TfrmNote::captionChanged, m_tray, &TrayIcon::refresh);
    m_ringer->setRang([this](int s) { m_tray->alarmRang(noteWindow(s)); });
    m_ringer->setMissedTold([this](const QList<MissedAlarm> &alarms) {
        for (const MissedAlarm &a : alarms)
            m_tray->alarmMissed(noteWindow(a.slot), a.when);
    });
}

void TfrmMain::wireNote(TfrmNote *note)
{
    ExposeCheckItems({note->popKeepOnTop, note->popAllWorkspaces});
    connect(note, &TfrmNote::captionChanged, this, [this](NoteId id, const QString &caption) {
        const int slot = m_state.notes.slotOf(id);
        if (!slot)
            return;
        // With 4 items, slot 5 is appended and becomes item 5, while slot 3 is replaced in place.
        // The append matches the slot only when the list is exactly one short.
        if (lstOnFile->itemCount() < slot)
            lstOnFile->append(caption);
        else
            lstOnFile->replace(slot, caption);
    });
    connect(note, &TfrmNote::activated, this, [this](NoteId id) {
        const int slot = m_state.notes.slotOf(id);
        if (!slot)
            return;
        // A note may be activated before its caption was ever reported. The empty item gives the
        // selection something to land on, and the next caption change replaces it.
        if (lstOnFile->itemCount() < slot)
            lstOnFile->append(QString());
        lstOnFile->select(slot);
    });
    connect(note, &TfrmNote::noteRequested, this, [this](int slot) {
        lstOnFile->select(slot);
        lstOnFileDblClick();
    });
    // The captured pointer stays valid here, since the connection ends with the note that sends
    // the signal.
    connect(note, &TfrmNote::commandChosen, this,
            [this, note](NoteCommand command) { runNoteCommand(*note, command); });
}

// Only Delete and Print use the note passed in; the other commands call handlers that take no
// note.
void TfrmMain::runNoteCommand(TfrmNote &note, NoteCommand command)
{
    switch (command) {
    case NoteCommand::MainWindow: showMainWindow(); break;
    case NoteCommand::NewNote: btnNewClick(); break;
    case NoteCommand::OpenFile: btnOpenClick(); break;
    case NoteCommand::Delete: {
        // The note's own pop-up deletes that note; its item shows selected while asked.
        m_state.notes.listKey = false;
        const int s = m_state.notes.slotOf(note.noteId());
        // This only moves the selection. The deletion below goes by id, so it is asked for even
        // when the slot is 0.
        if (s && lstOnFile->selectedIndex() != s)
            lstOnFile->select(s);
        deleteNote(note.noteId());
        break;
    }
    case NoteCommand::SetAlarm: mnuSetAlarmClick(); break;
    case NoteCommand::Find: mnuEditFindClick(false); break;
    case NoteCommand::Replace: mnuEditFindClick(true); break;
    case NoteCommand::HideAll: mnuHideAllClick(); break;
    case NoteCommand::ShowAll: mnuShowAllClick(); break;
    case NoteCommand::CascadeAll: mnuCascadeAllClick(); break;
    case NoteCommand::DeleteAll: mnuDeleteAllClick(); break;
    case NoteCommand::Exit: btnExitClick(); break;
    case NoteCommand::ExitByKey:
        activateWindow();
        btnExitClick();
        break;
    case NoteCommand::Print: {
        m_state.notes.listKey = false;
        // Activating the note selects its item; make sure of it before printing "the selected note".
        const int s = note.slotNumber();
        if (s && lstOnFile->selectedIndex() != s)
            lstOnFile->select(s);
        btnPrnClick();
        break;
    }
    }
}

} // namespace orvane
