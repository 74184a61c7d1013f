/*
 * Finds notes whose remembered bounds lie off the present screens and moves them back. Signals
 * about the screens all lead to screensChanging, which records the notes' bounds once and restarts
 * a short timer. When the signals have stopped, the timer runs rescue on those recorded bounds and
 * then forgets them, so that the next change records afresh. A direct call of rescue outside a
 * change works from the present bounds.
 */
#include "app/LostNotes.h"

#include "notes/Note.h"
#include "notes/NoteWindows.h"
#include "notes/ScreenRescue.h"
#include "platform/Log.h"
#include "shared/ProgramState.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvane {

QList<QRect> ScreenAreas()
{
    QList<QRect> out;
    for (const QScreen *s : QGuiApplication::screens())
        out.append(s->availableGeometry());
    return out;
}

LostNotes::LostNotes(ProgramState &state, NoteWindows &windows, QObject *parent)
    : QObject(parent), m_state(state), m_windows(windows)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        rescue();
        m_before.clear();
    });
}

// Falls back to the present bounds when nothing was recorded: outside a screen change, or for a
// note created after the recording.
QRect LostNotes::boundsBefore(quint64 journalId, const QRect &now) const
{
    return m_before.value(journalId, now);
}

int LostNotes::rescue()
{
    const NoteBook &t = m_state.notes;
    // The shutdown is writing the notes as they are.
    if (t.saving)
        return 0;
    const QList<QRect> to = areas();
    int moved = 0;
    for (int s = 1; s <= t.count(); ++s) {
        TfrmNote *w = t.inUse(s) ? m_windows.window(s) : nullptr;
        if (!w)
            continue;
        const QRect before = boundsBefore(w->noteId(), w->restoredBounds());
        const std::optional<QRect> back = RescuedBounds(before, to);
        if (!back)
            continue;
        qCInfo(lcNotes, "note %d off every screen at %d,%d: brought to %d,%d", s, before.x(),
               before.y(), back->x(), back->y());
        w->setOuterBounds(*back);
        // The note's bounds were changed by the program, not by a drag, so the book has to be told
        // for the move to be taken as the note's own.
        m_state.notes.tellChanged(w->noteId(), NoteAspect::Bounds, ChangeSource::Command);
        ++moved;
    }
    return moved;
}

void LostNotes::followScreens()
{
    auto *app = qGuiApp;
    for (QScreen *s : QGuiApplication::screens())
        watch(s);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *s) {
        watch(s);
        screensChanging();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &LostNotes::screensChanging);
}

void LostNotes::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &LostNotes::screensChanging);
    connect(screen, &QScreen::availableGeometryChanged, this, &LostNotes::screensChanging);
}

void LostNotes::screensChanging()
{
    // The first signal of a change comes before the window manager has had a chance
    // to move anything: the bounds now are the bounds before.
    if (!m_settle.isActive() && m_before.isEmpty()) {
        const NoteBook &t = m_state.notes;
        for (int s = 1; s <= t.count(); ++s)
            if (TfrmNote *w = t.inUse(s) ? m_windows.window(s) : nullptr)
                m_before.insert(w->noteId(), w->restoredBounds());
    }
    // Starting a running timer begins its 150 ms again: signals at 0 and 100 ms give one rescue at
    // about 250 ms.
    m_settle.start();
}

} // namespace orvane
