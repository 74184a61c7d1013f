#include "app/Primer.h"


#include "alarm/AlarmScanRecord.h"
#include "alarm/AlarmTimer.h"
#include "notes/Note.h"
#include "notes/NoteSession.h"
#include "notes/NoteList.h"
#include "platform/HelpViewer.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"
#include "tools/FindReplace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

namespace orvane {

namespace {

// Once the shutdown has hidden the notes, the window manager lets go of their windows
// and moves them back to the root window. Those moves are not the user's: kept from the
// notes, they cost no round trip to the display each for the frame, and the save writes
// the places the user left the notes at.
class HiddenNoteMoves : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::Move || event->type() == QEvent::Resize;
    }
};

} // namespace

void TfrmMain::btnExitClick()
{
    lstOnFile->setFocus();
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The event is accepted whatever the shutdown made of it, so a failed save doesn't keep the
    // window open.
    FormCloseQuery();
    event->accept();
    QApplication::quit();
}

void TfrmMain::FormCloseQuery()
{
    if (m_shutDown || !m_started)
        return;
    m_shutDown = true;
    NoteBook &t = m_state.notes;

    m_findReplace->closeDialogs();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lstOnFile->suspendRepaint(true);
    auto *moves = new HiddenNoteMoves(this);
    for (int s = 1; s <= t.count(); ++s) {
        if (!t.inUse(s))
            continue;
        TfrmNote *note = noteWindow(s);
        if (QWindow *window = note->windowHandle())
            window->installEventFilter(moves);
        note->hide();
    }
    QApplication::processEvents();
    m_session.beginSave();

    // Alarms set in the past during this run are no news at the next start. Where
    // there are none the record already says all the next start needs: not rewritten.
    if (const auto moment = m_scanner->momentToKeepAtEnd())
        m_scanRecord->write(*moment);

    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect b = m_bounds.restored();
        m_state.settings.mainLeft = qint16(b.x());
        m_state.settings.mainTop = qint16(b.y());
        m_state.settings.mainWidth = qint16(b.width());
        m_state.settings.mainHeight = qint16(b.height());
    }

    if (!m_session.saveSettings(m_state.settings)) {
        qCWarning(lcNotes, "cannot save the settings in %s", qUtf8Printable(m_state.notesDir));
        // The notes are worth more than the settings: tell, then save them anyway.
        m_state.prompter.message(MessageKind::Error,
            tr("An error occurred while trying to save the notes. "
                           "The disk is either full or write-protected."));
        QApplication::processEvents();
    }
    if (!m_session.saveNotes()) {
        qCWarning(lcNotes, "cannot save the notes in %s", qUtf8Printable(m_state.notesDir));
        QApplication::restoreOverrideCursor();
        m_state.prompter.message(MessageKind::Error,
                                 tr("Error writing to disk. Remaining Notes can not be saved."));
        return;
    }

    QApplication::processEvents();
    if (m_help)
        m_help->quit();
    QApplication::restoreOverrideCursor();
}

} // namespace orvane
