#include "app/NoteLoader.h"

#include "notes/Note.h"
#include "notes/NoteList.h"
#include "notes/NoteStore.h"
#include "notes/NoteWindows.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QApplication>
#include <QCoreApplication>

namespace orvane {

NoteLoader::NoteLoader(ProgramState &state, NoteWindows &windows, NoteStore &store)
    : m_state(state), m_windows(windows), m_store(store)
{
}

int NoteLoader::load()
{
    NoteBook &t = m_state.notes;
    const int files = m_store.countNoteFiles();
    for (int n = 1; n <= files; ++n)
        m_windows.list().append(QString());
    QApplication::processEvents();

    bool failed = false;
    for (int s = 1; s <= files && s <= MaxNotes; ++s) {
        t.layout = false;
        NoteParse parsed = m_store.load(s, m_state.clock.now());
        if (!parsed.ok) {
            qCWarning(lcNotes, "note %d could not be loaded: %s", s, qUtf8Printable(parsed.error));
            QApplication::restoreOverrideCursor();
            m_state.prompter.message(MessageKind::Error, parsed.error);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            failed = true;
            break;
        }
        t.add(parsed.note, ChangeSource::Loaded);
        m_store.noteShown(t, t.count(), s);
    }
    if (failed) {
        // The list holds exactly the notes that were loaded.
        while (m_windows.list().itemCount() > t.count())
            m_windows.list().remove(m_windows.list().itemCount());
        QApplication::restoreOverrideCursor();
        m_state.prompter.message(MessageKind::Error,
                                 QCoreApplication::translate("orvane::NoteLoader", "Out of memory. Some notes could not be loaded."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    return t.count();
}

void NoteLoader::showLoaded()
{
    NoteBook &t = m_state.notes;
    t.loading = false;
    t.layout = true;
    for (int s = 1; s <= t.count(); ++s) {
        TfrmNote *w = m_windows.window(s);
        // The main window, up first, stays the active one: a window manager that gave each
        // note the focus in turn would make a hundred activations of it, the slowest part of
        // bringing a hundred notes up. Later shows of the note activate it as usual; what the
        // activations did at start is done by takeActivations.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->showInState();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        w->FormResize();
    }
}

void NoteLoader::takeActivations(ProgramState &state, NoteWindows &windows)
{
    // In slot order, as the notes came up: the current note, the place of the next new
    // note and the list's selection follow the last one.
    const NoteBook &t = state.notes;
    for (int s = 1; s <= t.count(); ++s)
        if (TfrmNote *w = t.inUse(s) ? windows.window(s) : nullptr)
            w->FormActivate();
}

} // namespace orvane
