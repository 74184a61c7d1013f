#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>

class QScreen;

namespace orvane {

struct ProgramState;
class NoteWindows;

// The available areas of all screens, as the window system tells them now.
QList<QRect> ScreenAreas();

// Brings back note windows that no screen shows any more: at start, and after the
// screens were added, removed or rearranged. It judges a note by the bounds the
// program keeps for it as they were before the change, never by where the window
// manager has put the window since: one that pulls an off-screen window back to a
// sliver at the edge leaves the note just as lost to the user.
class LostNotes : public QObject
{
public:
    LostNotes(ProgramState &state, NoteWindows &windows, QObject *parent = nullptr);

    // Tests set other areas; the real screens otherwise.
    std::function<QList<QRect>()> areas = ScreenAreas;

    // Moves every lost note into the nearest area; their new bounds are their own from
    // then on, saved and journalled as any move. Returns how many moved.
    int rescue();
    // From now on, a change of the screens is followed by a rescue.
    void followScreens();

private:
    void watch(QScreen *screen);
    void screensChanging();
    QRect boundsBefore(quint64 journalId, const QRect &now) const;

    ProgramState &m_state;
    NoteWindows &m_windows;
    // Bounds by journal id as they were when a change of the screens began.
    QHash<quint64, QRect> m_before;
    // One change comes as several signals (a screen away, the others rearranged):
    // the rescue waits for the last one.
    QTimer m_settle;
};

} // namespace orvane
