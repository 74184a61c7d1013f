#include "app/Primer.h"

#include "alarm/DesktopNotifier.h"
#include "app/TrayIcon.h"

#include "app/CommandLine.h"
#include "app/NoteLoader.h"
#include "notes/NoteDirectoryWatcher.h"
#include "notes/NoteSession.h"
#include "notes/Note.h"
#include "notes/NoteCommands.h"
#include "notes/NoteWindows.h"
#include "alarm/AlarmScanRecord.h"
#include "alarm/AlarmTimer.h"
#include "app/About.h"
#include "app/DeletedNotesCommands.h"
#include "app/LostNotes.h"
#include "notes/NoteStore.h"
#include "notes/SpellChecker.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

namespace orvane {

bool TfrmMain::FormCreate(const QStringList &arguments)
{
    if (IsInstallationMode(arguments)) {
        emit installationRequested();
        return false;
    }

    // The splash stays in front while the program starts.
    auto *splash = new TfrmAbout(nullptr);
    splash->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    splash->btnClose->hide();
    splash->show();

    // Started from a CD-ROM: nothing can be saved, so the user decides whether to go on.
    if (m_state.readOnlyMedium) {
        const MessageAnswer a = m_state.prompter.message(
            MessageKind::Confirmation,
            tr("You are running this application from a CD-ROM drive.\n"
                           "Therefore, any changes you make cannot be saved.\n"
                           "We recommend that you run SETUP.EXE and install this application on your harddisk.\n"
                           "Do you want to continue?"),
            MessageButtons::YesNo);
        if (a != MessageAnswer::Yes) {
            QApplication::processEvents();
            delete splash;
            return false;
        }
    }

    // The caption, and the cascade step derived from the frame and the menu bar.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(tr("Orvane Notes Pro"));
    {
        // Outer height minus client height: frame and menu bar. The frame is not
        // known before the window manager has framed a window; the style's title
        // bar stands in for it until then.
        QMargins frame = FrameBounds::learned();
        if (frame.isNull()) {
            const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
            frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
        }
        m_state.cascadeStep = quint8((frame.top() + frame.bottom() + menuBar()->sizeHint().height()) / 2);
    }
    // The hint delay is the style's tool tip wake-up, 700 ms in the program's looks.
    QApplication::processEvents();

    // The settings file: the main window's bounds, the menu marks and the looks.
    m_state.settings = LoadSettings(m_state.notesDir);
    const SettingsRecord &rec = m_state.settings;
    m_bounds.apply(QRect(rec.mainLeft, rec.mainTop, rec.mainWidth, rec.mainHeight));
    setMenuMarks();
    m_notes->ApplyViewSettings(0, 0);

    // Notes, and what a run that ended unexpectedly left in the recovery journal.
    if (!m_state.readOnlyMedium) {
        m_session.removeLeftovers();
        m_deletedNotes->removeExpired();
    }
    // The main window comes up first, so it is never waiting behind the notes.
    show();
    // The notes' frame is the main window's: with it they get their final size before
    // their texts. Waiting for it is bounded, a window manager may be slow or missing;
    // the frame of the last run spares the wait.
    m_bounds.rememberFrameIn(&m_frameMemory);
    FrameBounds::learnFrom(this, 500, &m_frameMemory);
    loadNotes();
    m_session.keepJournal([this](const QList<NoteId> &notes) {
        for (NoteId id : notes)
            if (TfrmNote *w = m_notes->windowOf(id))
                w->showInState();
        m_notes->announceListChange();
    });
    // The notes the journal brought back are known by their texts now.
    m_session.takeOptions();
    // After the journal, so that it follows the notes brought back and any it restored
    // are judged too.
    m_lostNotes = std::make_unique<LostNotes>(m_state, *m_notes);
    m_lostNotes->rescue();
    m_lostNotes->followScreens();
    // Once the notes are where they can be seen.
    NoteLoader::takeActivations(m_state, *m_notes);
    // Changes that other machines make to the notes directory come in while the program runs.
    NoteDirectoryWatcher *directory = m_session.follow();
    directory->removeGone = [this](NoteId id) { m_commands->removeNote(id, NoteCommands::Removal::Elsewhere); };
    directory->screenAreas = &ScreenAreas;
    connect(directory, &NoteDirectoryWatcher::arrived, m_notes, &NoteWindows::showArrived);
    connect(directory, &NoteDirectoryWatcher::listChanged, m_notes, &NoteWindows::announceListChange);
    // Said where it takes none of the keys the user may be typing: the tray's mark, a
    // desktop notification and the mark the kept note begins with.
    connect(directory, &NoteDirectoryWatcher::conflictKept, this, [this](NoteId id) {
        if (m_tray)
            m_tray->noteFromElsewhere(m_notes->windowOf(id), true);
        m_notifier->notify(tr("Notes from another machine"), NoteDirectoryWatcher::conflictMessage());
    });
    connect(directory, &NoteDirectoryWatcher::merged, this, [this, toldMerged = false](NoteId id) mutable {
        if (m_tray)
            m_tray->noteFromElsewhere(m_notes->windowOf(id), false);
        if (!std::exchange(toldMerged, true))
            m_notifier->notify(tr("Notes from another machine"), NoteDirectoryWatcher::mergedMessage());
    });
    directory->start();

    // Splash away.
    QApplication::processEvents();
    splash->hide();
    QApplication::processEvents();
    delete splash;

    // The clock line and its timer. The first scan tells what fell due since the last run's.
    lblTimer->show();
    m_scanner->setScannedBefore(m_scanRecord->read());
    tmrMain->start();
    QApplication::restoreOverrideCursor();
    m_started = true;
    m_session.startBackup();
    wireTray();
    // Start-up's buffers are freed by the time the notes are painted and the notes
    // directory first read; their pages go back then.
    return true;
}

void TfrmMain::setMenuMarks()
{
    const SettingsRecord &rec = m_state.settings;
    mnu3DStyle->setChecked(rec.style3D);
    mnuWindowsDefault->setChecked(!rec.style3D);
    const QAction *sb[] = {mnuSBNone, mnuSBVertical, mnuSBHorizontal, mnuSBBoth};
    for (int i = 0; i < 4; ++i)
        const_cast<QAction *>(sb[i])->setChecked(i == rec.scrollBarMode);
    mnuShowHints->setChecked(rec.showHints);
    setHintsShown(rec.showHints);
    mnuDateTime->setChecked(rec.dateTime);
    SpellChecker::forUser().setWanted(rec.spelling);
}

void TfrmMain::loadNotes()
{
    NoteLoader loader(m_state, *m_notes, m_session.store());
    loader.load();
    // Before the notes are shown: on top and their colours from the first moment.
    m_session.takeOptions();
    lblOnFile->setText(tr("%n Notes", nullptr, m_state.notes.count()));
    loader.showLoaded();
}

} // namespace orvane
