#include "app/DeletedNotesCommands.h"

#include "notes/DeletedNotesDialog.h"
#include "notes/JournalRecorder.h"
#include "notes/NoteSession.h"
#include "notes/Note.h"
#include "notes/NoteCaption.h"
#include "notes/NoteCommands.h"
#include "notes/NoteList.h"
#include "notes/NoteOptionsKeeper.h"
#include "notes/NoteWindows.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/FocusReturn.h"
#include "platform/Log.h"
#include "platform/Look.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace orvane {

DeletedNotesCommands::DeletedNotesCommands(ProgramState &state, NoteSession &session, NoteWindows &windows, NoteCommands &commands,
                                           QMenu &fileMenu, QWidget &noteList)
    : QObject(&fileMenu), m_state(state), m_session(session), m_windows(windows), m_commands(commands), m_deleted(state.notesDir)
{
    m_commands.keepDeleted = [this](const QList<int> &noteSlots) { return keep(noteSlots); };

    // In the File menu after the commands on all notes, before Exit.
    m_menuItem = new QAction(tr("Deleted No&tes..."), &fileMenu);
    m_menuItem->setObjectName(QStringLiteral("mnuDeletedNotes"));
    QAction *before = fileMenu.findChild<QAction *>(QStringLiteral("N3"));
    fileMenu.insertAction(before && fileMenu.actions().contains(before) ? before : nullptr, m_menuItem);
    connect(m_menuItem, &QAction::triggered, this, [this] { mnuDeletedNotesClick(&m_windows.owner()); });

    auto *undo = new QAction(tr("Undo Delete"), &noteList);
    undo->setObjectName(QStringLiteral("actUndoDelete"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetShortcut);
    noteList.addAction(undo);
    connect(undo, &QAction::triggered, this, &DeletedNotesCommands::undoLastDelete);

    connect(&m_windows, &NoteWindows::created, this, [this](TfrmNote *note) {
        addPopupItem(note);
        // Anything made after the delete: Ctrl+Z is no longer "right after" it.
        m_lastDeleted.clear();
    });
}

void DeletedNotesCommands::addPopupItem(TfrmNote *note)
{
    auto *item = new QAction(tr("Deleted No&tes..."), note);
    item->setObjectName(QStringLiteral("popDeletedNotes"));
    note->addPopupItem(item);
    QPointer<TfrmNote> origin(note);
    connect(item, &QAction::triggered, this, [this, origin] {
        m_state.notes.listKey = false;
        mnuDeletedNotesClick(origin);
    });
}

void DeletedNotesCommands::removeExpired()
{
    if (m_state.readOnlyMedium)
        return;
    if (const int n = m_deleted.removeExpired(m_state.clock.now())) {
        qCInfo(lcNotes, "removed %d deleted notes kept longer than %d days", n, DeletedKeepDays);
        QStringList texts;
        for (const DeletedNote &kept : m_deleted.list())
            texts.append(kept.note.text);
        PruneOptionsIn(m_deleted.folder(), texts);
    }
}

bool DeletedNotesCommands::keep(const QList<int> &noteSlots)
{
    // Nothing is deleted from a read-only medium, so nothing needs keeping.
    if (m_state.readOnlyMedium) {
        m_lastDeleted.clear();
        return true;
    }
    QStringList kept;
    for (int s : noteSlots) {
        const NoteRecord note = m_state.notes.record(s);
        if (note.text.isEmpty())
            continue;   // an empty note leaves nothing to bring back
        const FileAccess access =
            AccessOf(ResolveCaseBlind(m_state.notesDir, NoteFileName(s))).value_or(PrivateAccess());
        const QString path = m_deleted.keep(note, NoteCaption(note.text), m_state.clock.now(), access);
        if (path.isEmpty()) {
            // All or nothing: a Delete All that stops keeps no half of its notes.
            for (const QString &k : std::as_const(kept))
                DeletedNotes::remove(k);
            const QString folder = QDir::toNativeSeparators(m_deleted.folder());
            QApplication::restoreOverrideCursor();
            m_state.prompter.message(
                MessageKind::Error,
                noteSlots.size() == 1
                    ? tr("The Note could not be kept in the folder \"%1\".\nThe Note has not been deleted.").arg(folder)
                    : tr("The Notes could not be kept in the folder \"%1\".\nNo Note has been deleted.").arg(folder));
            return false;
        }
        kept.append(path);
        if (!KeepOptionsIn(m_deleted.folder(), note.text, m_state.notes.slot(s).options))
            qCWarning(lcNotes, "the on-top state and colours of the note kept in %s are not kept", qUtf8Printable(path));
    }
    m_lastDeleted = kept;
    // Once the delete is done, the journal hears of it at once, not after its quiet interval.
    QMetaObject::invokeMethod(this, &DeletedNotesCommands::flushJournal, Qt::QueuedConnection);
    return true;
}

void DeletedNotesCommands::flushJournal()
{
    m_session.flushJournal();
}

void DeletedNotesCommands::mnuDeletedNotesClick(QWidget *origin)
{
    QStringList present;
    for (int s = 1; s <= m_state.notes.count(); ++s)
        present.append(m_state.notes.text(s));
    DeletedNotesDialog dlg(m_deleted.list(), present, &m_windows.owner());
    ApplyLook(&dlg, m_state.settings.style3D);
    if (runDialog)
        runDialog(dlg);
    else
        dlg.exec();
    if (const DeletedNote *chosen = dlg.chosen())
        restore(*chosen);
    else
        ReturnFocusTo(origin);
}

bool DeletedNotesCommands::restore(const DeletedNote &kept)
{
    TfrmNote *w = m_commands.newNote();
    if (!w)
        return false;
    // As it was: the restore is no change of the note.
    m_state.notes.apply(w->noteId(), kept.note, ChangeSource::Command);
    if (const auto options = OptionsKeptIn(m_deleted.folder(), kept.note.text))
        m_state.notes.setOptions(w->noteId(), *options, ChangeSource::Command);
    w->showInState();
    m_windows.announceListChange();

    JournalRecorder *journal = m_session.journalRecorder();
    if (!journal || !journal->isActive()) {
        // Without a recovery copy the kept file is the only one until the next save:
        // it stays, and the list marks it as among the notes.
        qCInfo(lcNotes, "restored note kept in %s: no recovery journal", qUtf8Printable(kept.path));
        return true;
    }
    // The book told the journal of the new note; it is on the disk before the kept file goes.
    journal->flush();
    if (!journal->isActive() || !DeletedNotes::remove(kept.path))
        qCWarning(lcNotes, "the restored note stays in %s", qUtf8Printable(kept.path));
    return true;
}

bool DeletedNotesCommands::undoLastDelete()
{
    if (m_lastDeleted.isEmpty())
        return false;
    // The loop needs its own copy: the handler for created windows empties the member, and restore
    // makes a window for each note.
    const QStringList paths = m_lastDeleted;
    m_lastDeleted.clear();
    const QList<DeletedNote> kept = m_deleted.list();
    bool any = false;
    for (const QString &path : paths) {
        // Paths are matched against the folder as it is now, so a kept file that has gone since is
        // passed over.
        for (const DeletedNote &n : kept) {
            if (n.path != path)
                continue;
            // Stops at the first note that cannot be made, for instance at the limit of notes. The
            // result then tells whether an earlier one came back; the rest remain in the folder
            // and can be restored from the dialog.
            if (!restore(n))
                return any;
            any = true;
        }
    }
    return any;
}

} // namespace orvane
