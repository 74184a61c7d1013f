#pragma once

#include "notes/NoteBook.h"
#include "platform/FrameBounds.h"
#include "platform/FrameMemory.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace orvane {

struct ProgramState;
struct LookValues;
class NoteList;
class NoteStore;
class HelpViewer;
class TfrmNote;
class NoteWindows;
enum class NoteCommand;
class NoteCommands;
class NoteDirectoryWatcher;
class NoteSession;
class AlarmScanner;
class AlarmScanRecord;
class AlarmTimer;
class WindowAlarmRinger;
class DesktopNotifier;
class FindReplaceController;
class NotePrinter;
class FontDialogAsker;
class SearchNotes;
class DeletedNotesCommands;
class LostNotes;
class TrayIcon;

// Client layout of the main window for client width w and height h.
struct MainLayout
{
    QRect buttons[6];
    QRect lstOnFile;
    QRect lblOnFile;
    QRect lblTimer;
};
MainLayout MainLayoutFor(int w, int h);

// Outer bounds pulled onto the screen: no larger than it, and not past its right
// or bottom edge. A window left of or above the origin stays there.
QRect ClampToScreen(const QRect &bounds, const QRect &screen);

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The session holds the notes' files; the main window shows them and takes commands.
    TfrmMain(ProgramState &state, NoteSession &session, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Start-up. False when the program is to end at once: the installer ran in its
    // place (installationRequested), or the user chose not to go on.
    bool FormCreate(const QStringList &arguments);

    // Shutdown (the close query); every way of ending runs it once.
    void FormCloseQuery();
    bool hasShutDown() const { return m_shutDown; }

    void FormResize();
    void FormActivate();
    // Returns true when the key was consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers mods);

    void listStatusUpdate();
    void lstOnFileClick();
    void lstOnFileDblClick();
    void lstOnFileKeyUp(int key);

    void mnuFileClick();
    void mnuWindowsDefaultClick();
    void mnu3DStyleClick();
    // Serves the four scroll-bar items; the item's data is its mode.
    void mnuSBNoneClick(QAction *item);
    void mnuShowHintsClick();
    void mnuDateTimeClick();
    void mnuNotesInTaskBarClick();
    // The Setup menu reads whether the program starts at login from the autostart entry.
    void mnuSetupClick();
    void mnuStartAtLoginClick();
    // Spelling as you type in all notes: the item, its mark and its choice.
    void buildSpellingItem();
    void mnuSpellingClick();
    void mnuHelpIndexClick();
    void btnHelpClick();
    void btnExitClick();
    void mnuAboutClick();
    // "To Drive A:" (0) and "To Drive B:" (1).
    void mnuCopyToDriveAClick(int drive);

    // Note commands.
    void btnNewClick();
    void btnOpenClick();
    void btnDelClick();
    // Delete of this note, as the Delete button does for the selected one.
    void deleteNote(NoteId id);
    // The note the list has selected, 0 when none.
    NoteId selectedNote() const;
    void mnuHideAllClick();
    void mnuShowAllClick();
    void mnuCascadeAllClick();
    void mnuDeleteAllClick();
    // Every note cascaded onto the screen that holds the main window.
    void mnuBringAllHereClick();
    // "Restore from Backup...": a note of an earlier day back as a new note.
    void mnuRestoreBackupClick();

    // Text tools: Find (false) and Replace (true), Print, Font and Color.
    void mnuEditFindClick(bool replace);
    void btnPrnClick();
    void mnuFontClick();
    void mnuColorClick();
    FindReplaceController &findReplace() { return *m_findReplace; }
    NotePrinter &notePrinter() { return *m_printer; }

    // The timer's work: the clock line and the alarm scan.
    void tmrMainTimer();
    void mnuSetAlarmClick();

    // Brings the program forward, as a second start asks.
    void activateFromSecondStart();
    // "&Main Window": normal state, in front, active.
    void showMainWindow();

    void applyLook(const LookValues &look);
    void setHintsShown(bool on);
    TfrmNote *noteWindow(int slot) const;
    NoteSession &session() { return m_session; }
    NoteStore &store();
    NoteWindows &noteWindows() { return *m_notes; }
    NoteCommands &commands() { return *m_commands; }
    NoteDirectoryWatcher *directoryWatcher() const;
    HelpViewer *helpViewer() const { return m_help; }
    DeletedNotesCommands &deletedNotes() { return *m_deletedNotes; }
    // The icon in the system tray; made when start-up has finished.
    TrayIcon *trayIcon() const { return m_tray; }

    ProgramState &state() { return m_state; }


    // Hints switch, the client area's layout and the main window's key preview.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Started with "SETUP": the installer is to run in place of the notes program.
    void installationRequested();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The controls, named as their objects are: tests find them with findChild.
    QWidget *clientArea = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnPrn = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;
    NoteList *lstOnFile = nullptr;
    QLabel *lblOnFile = nullptr;
    QLabel *lblTimer = nullptr;
    AlarmTimer *tmrMain = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuNewQuickNote = nullptr;
    QAction *mnuOpenQuickNote = nullptr;
    QAction *mnuDelQuickNote = nullptr;
    QAction *mnuPrintQuickNote = nullptr;
    QAction *mnuSetAlarm = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditFind = nullptr;
    QAction *mnuEditReplace = nullptr;
    QAction *mnuHideAll = nullptr;
    QAction *mnuShowAll = nullptr;
    QAction *mnuCascadeAll = nullptr;
    QAction *mnuDeleteAll = nullptr;
    QAction *mnuBringAllHere = nullptr;
    QAction *mnuRestoreBackup = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuSetup = nullptr;
    QMenu *mnuUserInterface = nullptr;
    QAction *mnuWindowsDefault = nullptr;
    QAction *mnu3DStyle = nullptr;
    QMenu *mnuScrollbars = nullptr;
    QAction *mnuSBNone = nullptr;
    QAction *mnuSBVertical = nullptr;
    QAction *mnuSBHorizontal = nullptr;
    QAction *mnuSBBoth = nullptr;
    QAction *mnuShowHints = nullptr;
    QAction *mnuDateTime = nullptr;
    QAction *mnuNotesInTaskBar = nullptr;
    QAction *mnuStartAtLogin = nullptr;
    QAction *mnuSpelling = nullptr;
    QAction *mnuColor = nullptr;
    QAction *mnuFont = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpIndex = nullptr;
    QMenu *mnuCopyProgram = nullptr;
    QAction *mnuCopyToDriveA = nullptr;
    QAction *mnuCopyToDriveB = nullptr;
    QAction *mnuAbout = nullptr;

    void buildControls();
    void buildMenu();
    void loadNotes();
    // The day's backup could not be made: said once a day, after the change that
    // asked for it (at once during the shutdown).
    void backupFailed(const QString &backupsDir);
    void tellBackupFailed(const QString &backupsDir);
    void setMenuMarks();
    void showHelpTopic(const QString &context);
    void wireTextTools();
    void wireTray();
    // Connects a new note window's signals to the list and the commands; every note
    // window, however made, passes here once.
    void wireNote(TfrmNote *note);
    void runNoteCommand(TfrmNote &note, NoteCommand command);
    QPushButton *makeButton(const char *name, int picture, const QString &hint);
    QAction *item(QMenu *menu, const char *name, const QString &caption,
                  const QKeySequence &shortcut = QKeySequence());

    ProgramState &m_state;
    // The notes' files, backup, journal and synchronisation.
    NoteSession &m_session;
    NoteWindows *m_notes = nullptr;
    std::unique_ptr<NoteCommands> m_commands;
    std::unique_ptr<LostNotes> m_lostNotes;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<WindowAlarmRinger> m_ringer;
    std::unique_ptr<AlarmScanner> m_scanner;
    std::unique_ptr<AlarmScanRecord> m_scanRecord;
    std::unique_ptr<SearchNotes> m_searchNotes;
    std::unique_ptr<FindReplaceController> m_findReplace;
    std::unique_ptr<NotePrinter> m_printer;
    std::unique_ptr<FontDialogAsker> m_fontAsker;
    HelpViewer *m_help = nullptr;
    DeletedNotesCommands *m_deletedNotes = nullptr;
    TrayIcon *m_tray = nullptr;
    FrameBounds m_bounds{this, QSize(250, 200)};
    FrameMemory m_frameMemory;
    bool m_shutDown = false;
    bool m_started = false;
};

} // namespace orvane
