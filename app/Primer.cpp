/*
 * Builds the program's main window, with its toolbar, note list, menus and alarm timer, and passes
 * the user's commands on to the objects that carry them out. The note book is the shared state:
 * its signals add and remove list items, and listStatusUpdate derives from it which commands are
 * enabled. View commands change a setting first and then have NoteWindows apply the settings,
 * which comes back here through applyLook. An event filter on the application handles tool tips,
 * context help and the keys that walk through the notes. Construction order matters, since later
 * helpers take references to controls, menus and objects made earlier.
 */
#include "app/Primer.h"

#include "platform/Log.h"
#include "alarm/Alarm.h"
#include "alarm/AlarmRinging.h"
#include "alarm/AlarmScanRecord.h"
#include "alarm/AlarmTimer.h"
#include "alarm/DesktopNotifier.h"

#include "app/About.h"
#include "app/DeletedNotesCommands.h"
#include "app/LostNotes.h"
#include "app/MenuAccessibility.h"
#include "notes/NoteDirectoryWatcher.h"
#include "notes/LiveNoteWriter.h"
#include "shared/Pictures.h"
#include "shared/ProgramState.h"
#include "install/FileUtils.h"
#include "install/FloppyCopy.h"
#include "notes/DailyBackupRunner.h"
#include "notes/Note.h"
#include "notes/NoteBook.h"
#include "notes/NoteSession.h"
#include "notes/NoteCommands.h"
#include "notes/NoteJournal.h"
#include "notes/NoteList.h"
#include "notes/NoteOptionsKeeper.h"
#include "notes/NoteStore.h"
#include "notes/NoteWindows.h"
#include "notes/ScreenRescue.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/HelpViewer.h"
#include "translations/Translations.h"
#include "platform/Look.h"
#include "platform/Prompter.h"
#include "app/NoteSearch.h"
#include "tools/Color.h"
#include "tools/FindReplace.h"
#include "tools/FontChoice.h"
#include "tools/Printing.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QWhatsThis>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace orvane {

// Integer division leaves a remainder, which the sixth button takes up. At 281 by 361 five buttons
// are 46 wide and the last is 281 - 230 = 51; the list is 269 by 284 and ends at 334. The labels
// start at 340 and are 25 high, so they reach 4 pixels below the client area.
MainLayout MainLayoutFor(int w, int h)
{
    MainLayout l;
    const int s = w / 6;
    for (int i = 0; i < 5; ++i)
        l.buttons[i] = QRect(i * s, 0, s, 42);
    l.buttons[5] = QRect(5 * s, 0, w - 5 * s, 42);
    l.lstOnFile = QRect(6, 50, w - 12, h - 77);
    l.lblOnFile = QRect(6, h - 21, 150, 25);
    l.lblTimer = QRect(w - 187, h - 21, 181, 25);
    return l;
}

// The size is cut first, because the move depends on the final width and height. On a screen of
// 1920 by 1080 at the origin, a window 300 wide at x 1800 would end at 2100 and is moved to 1620.
// Only the right and bottom edges are tested. The edges are computed as position plus size, since
// QRect::right() and bottom() give one less.
QRect ClampToScreen(const QRect &bounds, const QRect &screen)
{
    QRect r = bounds;
    const int W = screen.x() + screen.width();
    const int H = screen.y() + screen.height();
    r.setWidth(qMin(r.width(), screen.width()));
    r.setHeight(qMin(r.height(), screen.height()));
    if (r.x() + r.width() > W)
        r.moveLeft(W - r.width());
    if (r.y() + r.height() > H)
        r.moveTop(H - r.height());
    return r;
}

TfrmMain::TfrmMain(ProgramState &state, NoteSession &session, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_session(session)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    connect(&m_session, &NoteSession::backupFailed, this, &TfrmMain::backupFailed);
    // The list has to exist before NoteWindows, which takes a reference to it.
    buildControls();
    m_notes = new NoteWindows(state, *lstOnFile, *this);
    connect(m_notes, &NoteWindows::created, this, &TfrmMain::wireNote);
    // The list shows the book: an item for each note, in its order.
    connect(&state.notes, &NoteBook::added, lstOnFile, [this](NoteId id) {
        // The loader gives the list an item per note file before it adds the notes, so only
        // missing items are appended. With 2 items a note in slot 3 appends one; with 10 items
        // already there it appends none.
        while (lstOnFile->itemCount() < m_state.notes.slotOf(id))
            lstOnFile->append(QString());
    });
    connect(&state.notes, &NoteBook::removed, lstOnFile, [this](NoteId, int formerSlot) {
        // Slots count from 1, as the list's items do. The check passes over a slot for which the
        // list holds no item.
        if (formerSlot <= lstOnFile->itemCount())
            lstOnFile->remove(formerSlot);
    });
    connect(m_notes, &NoteWindows::listChanged, this, &TfrmMain::listStatusUpdate);
    connect(m_notes, &NoteWindows::lookApplied, this, &TfrmMain::applyLook);
    m_commands = std::make_unique<NoteCommands>(state, *m_notes, m_session.store());
    // These callbacks let the commands move the focus to the list and hold back its painting
    // without knowing the main window.
    m_commands->focusList = [this] { lstOnFile->setFocus(); };
    m_commands->holdListPainting = [this](bool held) { lstOnFile->suspendRepaint(held); };
    buildMenu();
    // Comes after buildMenu and the making of m_commands, because it is handed the File menu and
    // the commands by reference.
    m_deletedNotes = new DeletedNotesCommands(state, m_session, *m_notes, *m_commands, *mnuFile, *lstOnFile);
    wireTextTools();
    // The client area becomes 281 by 361, with the menu bar's height on top. The menus are already
    // built, so the bar's size hint takes them into account.
    resize(281, 361 + menuBar()->sizeHint().height());
    // Installed on the application, so that events for note windows and dialogs pass through
    // eventFilter too, not just those of this window.
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain()
{
    // The filter goes first, so that events sent while the windows are being deleted no longer
    // reach a main window that is being taken apart.
    qApp->removeEventFilter(this);
    // The note windows are deleted here, while the list and the other members they may still
    // signal to exist.
    m_notes->deleteWindows();
    // The viewer is created without a parent, so no other object deletes it.
    delete m_help;
}

// Without a focus policy a click on the button leaves the keyboard focus where it was, so the
// arrow keys keep working in the list. The object name is what tests and style lookups can find
// the button by.
QPushButton *TfrmMain::makeButton(const char *name, int picture, const QString &hint)
{
    auto *b = new QPushButton(clientArea);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(ToolbarPicture(ToolPicture(picture))));
    b->setIconSize(QSize(32, 32));
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(hint);
    return b;
}

// Makes the client area's controls without placing them; their positions come from FormResize when
// the client area gets its size. The alarm objects are made here too, after the list and the clock
// label that their callbacks use.
void TfrmMain::buildControls()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(15);
    f.setBold(true);
    setFont(f);

    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->setAutoFillBackground(true);
    setCentralWidget(clientArea);
    clientArea->installEventFilter(this);

    btnNew = makeButton("btnNew", int(ToolPicture::New), tr("Click to add a new note. Shortcut: Ctrl-N"));
    btnOpen = makeButton("btnOpen", int(ToolPicture::Open), tr("Click to open a file. Shortcut: Ctrl-O"));
    btnDel = makeButton("btnDel", int(ToolPicture::Delete), tr("Click to delete selected note. Shortcut: Ctrl-D"));
    btnPrn = makeButton("btnPrn", int(ToolPicture::Print), tr("Click to print selected note. Shortcut: Ctrl-P"));
    btnHelp = makeButton("btnHelp", int(ToolPicture::Help), tr("Click for help. Shortcut: F1"));
    btnExit = makeButton("btnExit", int(ToolPicture::Exit), tr("Click to exit Orvane Notes. Shortcut: Ctrl-Q or ALT-F4."));
    // The buttons show pictures only: a screen reader reads their commands.
    btnNew->setAccessibleName(tr("New Note"));
    btnOpen->setAccessibleName(tr("Open a File"));
    btnDel->setAccessibleName(tr("Delete"));
    btnPrn->setAccessibleName(tr("Print"));
    btnHelp->setAccessibleName(tr("Help"));
    btnExit->setAccessibleName(tr("Exit"));
    // Nothing is selected yet. listStatusUpdate enables both buttons once the list has an item,
    // and Print only if the selected note has text.
    btnDel->setEnabled(false);
    btnPrn->setEnabled(false);
    connect(btnNew, &QPushButton::clicked, this, &TfrmMain::btnNewClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmMain::btnOpenClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmMain::btnDelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);

    lstOnFile = new NoteList(clientArea);
    lstOnFile->setObjectName(QStringLiteral("lstOnFile"));
    lstOnFile->setToolTip(tr("Click to select. Double-click to show this note."));
    lstOnFile->setAccessibleName(tr("Notes"));
    connect(lstOnFile, &QListWidget::itemClicked, this, &TfrmMain::lstOnFileClick);
    connect(lstOnFile, &QListWidget::itemDoubleClicked, this, &TfrmMain::lstOnFileDblClick);
    connect(lstOnFile, &NoteList::keyReleased, this, &TfrmMain::lstOnFileKeyUp);
    // A selection made with the keys counts as one made with the mouse.
    connect(lstOnFile, &NoteList::selectionMovedByKey, this, &TfrmMain::lstOnFileClick);

    lblOnFile = new QLabel(clientArea);
    lblOnFile->setObjectName(QStringLiteral("lblOnFile"));
    // On the clock's line: both labels reach below the client area, so centring would drop it.
    lblOnFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTimer = new QLabel(clientArea);
    lblTimer->setObjectName(QStringLiteral("lblTimer"));
    lblTimer->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblTimer->setAttribute(Qt::WA_TranslucentBackground);
    lblTimer->hide();

    tmrMain = new AlarmTimer(m_state.clock, [this] { tmrMainTimer(); }, this);
    tmrMain->setObjectName(QStringLiteral("tmrMain"));

    // A slot can be without a window, so the pointer is tested before use.
    auto refresh = [this](int s) { if (TfrmNote *w = noteWindow(s)) w->hintAndAlarmRefresh(); };
    m_notifier = std::make_unique<DesktopNotifier>();
    // The ringer is made before the scanner, which keeps using it by reference. Its callbacks look
    // up the window and the caption by slot when they are called, so they see the list as it is at
    // that moment.
    m_ringer = std::make_unique<WindowAlarmRinger>(
        m_state.notes, this, [this](int s) -> QWidget * { return noteWindow(s); },
        [this](int s) { return lstOnFile->itemText(s); },
        [this](const QString &summary, const QString &body) { m_notifier->notify(summary, body); });
    m_scanner = std::make_unique<AlarmScanner>(
        m_state.notes, m_state.clock, *m_ringer,
        [this](const QString &text) { lblTimer->setText(text); }, refresh);
    m_scanRecord = std::make_unique<AlarmScanRecord>(m_state.alarmScanFile, m_state.notesDir);
    // The scanner hands over the time of a scan and this callback puts it on the disk. When the
    // write fails, the scanner is made to forget that it was remembered.
    m_scanner->setRemember([this](DateTime scanned) {
        // Not on the disk: the quit tries again.
        if (!m_scanRecord->write(scanned))
            m_scanner->forgetRemembered();
    });

    lstOnFile->setFocus();
}

// Every menu item gets an object name, which the layout probe's "trigger NAME" command uses to
// find it; renaming one breaks such commands. A shortcut works while this window is the active
// one, not in the note windows.
QAction *TfrmMain::item(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

// Builds the three menus and connects the items handled in this class. The marks of checkable
// items are not set here, since they depend on the settings.
void TfrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    mnuFile = bar->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Refreshes the items for all notes just before the menu is seen, so they agree with the book
    // even if no list signal came in between.
    connect(mnuFile, &QMenu::aboutToShow, this, &TfrmMain::mnuFileClick);
    mnuNewQuickNote = item(mnuFile, "mnuNewQuickNote", tr("&New Note"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpenQuickNote = item(mnuFile, "mnuOpenQuickNote", tr("&Open a File"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuDelQuickNote = item(mnuFile, "mnuDelQuickNote", tr("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuPrintQuickNote = item(mnuFile, "mnuPrintQuickNote", tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuSetAlarm = item(mnuFile, "mnuSetAlarm", tr("&Set Alarm"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(mnuSetAlarm, &QAction::triggered, this, &TfrmMain::mnuSetAlarmClick);
    mnuDelQuickNote->setEnabled(false);
    mnuPrintQuickNote->setEnabled(false);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N4"));
    mnuEdit = mnuFile->addMenu(tr("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditFind = item(mnuEdit, "mnuEditFind", tr("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuEditReplace = item(mnuEdit, "mnuEditReplace", tr("&Replace"), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuHideAll = item(mnuFile, "mnuHideAll", tr("&Hide All"));
    mnuShowAll = item(mnuFile, "mnuShowAll", tr("&Show All"));
    mnuCascadeAll = item(mnuFile, "mnuCascadeAll", tr("&Cascade All"));
    mnuBringAllHere = item(mnuFile, "mnuBringAllHere", tr("&Bring All Notes Here"));
    // This item follows the enabled state of Cascade All, so the places that enable or disable the
    // group need not name it. An item moved out of that group would break the link.
    connect(mnuCascadeAll, &QAction::enabledChanged, mnuBringAllHere, &QAction::setEnabled);
    mnuDeleteAll = item(mnuFile, "mnuDeleteAll", tr("De&lete All"));
    mnuRestoreBackup = item(mnuFile, "mnuRestoreBackup", tr("Restore from Bac&kup..."));
    connect(mnuRestoreBackup, &QAction::triggered, this, &TfrmMain::mnuRestoreBackupClick);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("N3"));
    // Ctrl+Q as in every program of the desktop; Alt+F4 ends the program as well.
    mnuExit = item(mnuFile, "mnuExit", tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(mnuExit, &QAction::triggered, this, &TfrmMain::btnExitClick);
    connect(mnuNewQuickNote, &QAction::triggered, this, &TfrmMain::btnNewClick);
    connect(mnuOpenQuickNote, &QAction::triggered, this, &TfrmMain::btnOpenClick);
    connect(mnuDelQuickNote, &QAction::triggered, this, &TfrmMain::btnDelClick);
    connect(mnuHideAll, &QAction::triggered, this, &TfrmMain::mnuHideAllClick);
    connect(mnuShowAll, &QAction::triggered, this, &TfrmMain::mnuShowAllClick);
    connect(mnuCascadeAll, &QAction::triggered, this, &TfrmMain::mnuCascadeAllClick);
    connect(mnuBringAllHere, &QAction::triggered, this, &TfrmMain::mnuBringAllHereClick);
    connect(mnuDeleteAll, &QAction::triggered, this, &TfrmMain::mnuDeleteAllClick);

    mnuSetup = bar->addMenu(tr("&Setup"));
    mnuSetup->setObjectName(QStringLiteral("mnuSetup"));
    mnuUserInterface = mnuSetup->addMenu(tr("&User Interface"));
    mnuUserInterface->setObjectName(QStringLiteral("mnuUserInterface"));
    mnuWindowsDefault = item(mnuUserInterface, "mnuWindowsDefault", tr("&Windows Default"));
    mnu3DStyle = item(mnuUserInterface, "mnu3DStyle", tr("&3D Style"));
    // The items are in no QActionGroup, so nothing clears the other mark automatically; the click
    // handlers set both.
    for (QAction *a : {mnuWindowsDefault, mnu3DStyle})
        a->setCheckable(true);
    connect(mnuWindowsDefault, &QAction::triggered, this, &TfrmMain::mnuWindowsDefaultClick);
    connect(mnu3DStyle, &QAction::triggered, this, &TfrmMain::mnu3DStyleClick);
    mnuScrollbars = mnuSetup->addMenu(tr("&Scrollbars"));
    mnuScrollbars->setObjectName(QStringLiteral("mnuScrollbars"));
    mnuSBNone = item(mnuScrollbars, "mnuSBNone", tr("&None"));
    mnuSBVertical = item(mnuScrollbars, "mnuSBVertical", tr("&Vertical Only"));
    mnuSBHorizontal = item(mnuScrollbars, "mnuSBHorizontal", tr("&Horizontal Only"));
    mnuSBBoth = item(mnuScrollbars, "mnuSBBoth", tr("&Both"));
    // The position in this list is the value stored in the settings: 0 none, 1 vertical, 2
    // horizontal, 3 both. Reordering the list would change what a stored value means.
    int tag = 0;
    for (QAction *a : {mnuSBNone, mnuSBVertical, mnuSBHorizontal, mnuSBBoth}) {
        a->setCheckable(true);
        a->setData(tag++);
        connect(a, &QAction::triggered, this, [this, a] { mnuSBNoneClick(a); });
    }
    mnuShowHints = item(mnuSetup, "mnuShowHints", tr("Show &Hints"));
    mnuShowHints->setCheckable(true);
    connect(mnuShowHints, &QAction::triggered, this, &TfrmMain::mnuShowHintsClick);
    mnuDateTime = item(mnuSetup, "mnuDateTime", tr("Show &Date/Time/Alarm"));
    mnuDateTime->setCheckable(true);
    connect(mnuDateTime, &QAction::triggered, this, &TfrmMain::mnuDateTimeClick);
    mnuNotesInTaskBar = item(mnuSetup, "mnuNotesInTaskBar", tr("Notes in the &Task Bar"));
    mnuNotesInTaskBar->setCheckable(true);
    connect(mnuNotesInTaskBar, &QAction::triggered, this, &TfrmMain::mnuNotesInTaskBarClick);
    // The mark is taken from the setting whenever the menu opens, so it is right even if the
    // setting was changed elsewhere.
    connect(mnuSetup, &QMenu::aboutToShow, this,
            [this] { mnuNotesInTaskBar->setChecked(m_state.settings.notesInTaskBar); });
    // The marks must be exposed before the menus are first read by a screen reader, so this is
    // done while the menu is built.
    ExposeRadioItems({mnuWindowsDefault, mnu3DStyle});
    ExposeRadioItems({mnuSBNone, mnuSBVertical, mnuSBHorizontal, mnuSBBoth});
    mnuStartAtLogin = item(mnuSetup, "mnuStartAtLogin", tr("Start at &Login"));
    connect(mnuStartAtLogin, &QAction::triggered, this, &TfrmMain::mnuStartAtLoginClick);
    buildSpellingItem();
    connect(mnuSetup, &QMenu::aboutToShow, this, &TfrmMain::mnuSetupClick);
    ExposeCheckItems({mnuShowHints, mnuDateTime, mnuNotesInTaskBar, mnuStartAtLogin});
    mnuSetup->addSeparator()->setObjectName(QStringLiteral("N7"));
    mnuColor = item(mnuSetup, "mnuColor", tr("&Color ..."));
    mnuFont = item(mnuSetup, "mnuFont", tr("&Font ..."));

    mnuHelp = bar->addMenu(tr("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpIndex = item(mnuHelp, "mnuHelpIndex", tr("&Help Contents"), QKeySequence(Qt::Key_F1));
    connect(mnuHelpIndex, &QAction::triggered, this, &TfrmMain::mnuHelpIndexClick);
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("N5"));
    mnuCopyProgram = mnuHelp->addMenu(tr("Copy &Program for a Friend"));
    mnuCopyProgram->setObjectName(QStringLiteral("mnuCopyProgram"));
    mnuCopyToDriveA = item(mnuCopyProgram, "mnuCopyToDriveA", tr("To Drive &A:"));
    mnuCopyToDriveB = item(mnuCopyProgram, "mnuCopyToDriveB", tr("To Drive &B:"));
    // Both items share one handler; the argument is the drive, 0 for A: and 1 for B:.
    connect(mnuCopyToDriveA, &QAction::triggered, this, [this] { mnuCopyToDriveAClick(0); });
    connect(mnuCopyToDriveB, &QAction::triggered, this, [this] { mnuCopyToDriveAClick(1); });
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("N2"));
    mnuAbout = item(mnuHelp, "mnuAbout", tr("&About Orvane Notes"));
    connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);

    // Context help: F1 on a highlighted menu item, and Shift+F1 then a click on a
    // control, open the topic of its help context.
    for (QMenu *m : {mnuFile, mnuEdit, mnuSetup, mnuUserInterface, mnuScrollbars, mnuHelp, mnuCopyProgram})
        m->installEventFilter(this);
    QAction *whatsThis = QWhatsThis::createAction(this);
    whatsThis->setObjectName(QStringLiteral("actContextHelp"));
    // The action is in no menu, so it has to be added to the window for its Shift+F1 shortcut to
    // work.
    addAction(whatsThis);
    btnHelp->installEventFilter(this);
}

// ---- layout and screen ---------------------------------------------------------

void TfrmMain::FormResize()
{
    // The client area's size is used, not the window's, because the menu bar takes part of the
    // window's height.
    const MainLayout l = MainLayoutFor(clientArea->width(), clientArea->height());
    QPushButton *b[] = {btnNew, btnOpen, btnDel, btnPrn, btnHelp, btnExit};
    for (int i = 0; i < 6; ++i)
        b[i]->setGeometry(l.buttons[i]);
    lstOnFile->setGeometry(l.lstOnFile);
    lblOnFile->setGeometry(l.lblOnFile);
    lblTimer->setGeometry(l.lblTimer);
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A WindowStateChange also comes for restoring and maximising; only the change into the
    // minimised state matters here.
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimising the main window never takes the notes off the screen.
    for (int s = 1; s <= m_state.notes.count(); ++s) {
        if (!m_state.notes.inUse(s))
            continue;
        TfrmNote *w = noteWindow(s);
        // Clears just the minimised bit, so a maximised note stays maximised. The notes are raised
        // but not activated.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
    }
}

// Runs whenever the window becomes active and pulls it back if it reaches past the right or bottom
// of the desktop. A minimised or maximised window is left alone, as its place is then the window
// manager's affair.
void TfrmMain::FormActivate()
{
    if (isMinimized() || isMaximized())
        return;
    // The virtual geometry spans all the screens of the desktop, so a window on a second monitor
    // is not dragged back to the first.
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect now = m_bounds.restored();
    const QRect clamped = ClampToScreen(now, screen);
    if (clamped != now)
        m_bounds.apply(clamped);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
}

// ---- keys -------------------------------------------------------------------------

bool TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers mods)
{
    NoteBook &t = m_state.notes;
    // Other modifier bits are dropped. Arrow keys on the numeric pad carry KeypadModifier, for
    // instance, and would otherwise fail the exact comparison with Ctrl below.
    mods &= (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // This runs before the modifier test, so a plain key press also selects the first note when
    // none is selected.
    if (t.count() > 0 && lstOnFile->selectedIndex() == 0)
        lstOnFile->select(1);
    const int c = lstOnFile->selectedIndex();
    if (mods != Qt::ControlModifier || t.count() <= 0)
        return false;
    // Pressing Ctrl itself can arrive here with the Ctrl modifier set; it is no command yet.
    if (key == Qt::Key_Control)
        return false;
    // With the flag set, lstOnFileKeyUp acts on the next key release instead of passing over it.
    t.listKey = true;
    if (key == Qt::Key_Down) {
        // The selection wraps round: with 5 notes, Down on 5 goes to 1 and Up on 1 goes to 5.
        // Returning true keeps the list from moving the selection a second time for the same key.
        lstOnFile->select(c >= t.count() ? 1 : c + 1);
        lstOnFileDblClick();
        return true;
    }
    if (key == Qt::Key_Up) {
        lstOnFile->select(c <= 1 ? t.count() : c - 1);
        lstOnFileDblClick();
        return true;
    }
    return false;
}

// Returning true ends the event's delivery. The filter sits on the application and also on the
// client area, the menus and the help button, so an event for one of those that is let through
// here can come by a second time; what is done before returning false must bear repeating.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // Swallowing the event suppresses tool tips in the whole program, note windows included.
        // The setting is read at each tip, so a change takes effect at once.
        if (!m_state.settings.showHints)
            return true;
        break;
    case QEvent::QueryWhatsThis:
        // Answers that the help button has context help, although no What's This text is set on
        // it.
        if (watched == btnHelp)
            return true;
        break;
    case QEvent::WhatsThis:
        if (watched == btnHelp) {
            // A handled WhatsThis event does not end the mode by itself; without this the next
            // click would again be taken as a question.
            QWhatsThis::leaveWhatsThisMode();
            showHelpTopic(QStringLiteral("20"));
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == clientArea)
            FormResize();
        break;
    case QEvent::KeyPress:
        if (auto *menu = qobject_cast<QMenu *>(watched);
            menu && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
            // Read before the popups are closed, because a closed menu no longer has a highlighted
            // item.
            const bool index = menu->activeAction() == mnuHelpIndex;
            // Submenus are popups of their own, so F1 in Scrollbars closes that menu and then
            // Setup. An open popup holds the mouse and keyboard, which would keep the help window
            // from being used.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            showHelpTopic(index ? QStringLiteral("10") : QStringLiteral("HLP_MAIN"));
            return true;
        }
        // The main window sees its keys before its controls do.
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() == this
            && (w == QApplication::focusWidget() || (!QApplication::focusWidget() && w == this))) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (FormKeyDown(k->key(), k->modifiers()))
                return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

// ---- note list --------------------------------------------------------------------

NoteStore &TfrmMain::store()
{
    return m_session.store();
}

NoteDirectoryWatcher *TfrmMain::directoryWatcher() const
{
    return m_session.directory();
}

TfrmNote *TfrmMain::noteWindow(int slot) const
{
    return m_notes->window(slot);
}

// Sets the count label and enables commands for the current list and selection. Deleting needs a
// selected note, while printing also needs that note to have text, so this has to run after a
// change of the selection as well as of the list.
void TfrmMain::listStatusUpdate()
{
    const NoteBook &t = m_state.notes;
    lblOnFile->setText(tr("%n Notes", nullptr, t.count()));
    const bool any = lstOnFile->itemCount() > 0;
    if (!any) {
        for (QAction *a : {mnuDelQuickNote, mnuPrintQuickNote, mnuHideAll, mnuShowAll, mnuCascadeAll, mnuDeleteAll})
            a->setEnabled(false);
        btnDel->setEnabled(false);
        btnPrn->setEnabled(false);
        return;
    }
    // With notes in the list, one is always selected after this, so Delete and Print have a note
    // to act on and the text test below has a valid slot.
    if (lstOnFile->selectedIndex() == 0)
        lstOnFile->select(1);
    const bool hasText = !t.isEmpty(lstOnFile->selectedIndex());
    mnuDelQuickNote->setEnabled(true);
    btnDel->setEnabled(true);
    mnuPrintQuickNote->setEnabled(hasText);
    btnPrn->setEnabled(hasText);
    for (QAction *a : {mnuHideAll, mnuShowAll, mnuCascadeAll, mnuDeleteAll})
        a->setEnabled(true);
}

// Another note may be empty where the last one was not, so Print has to be judged again.
void TfrmMain::lstOnFileClick()
{
    listStatusUpdate();
}

// Also the common way to bring up the selected note from the keyboard: Ctrl+Up, Ctrl+Down, Enter
// and Space end here. It goes by the list's selection, so callers select first.
void TfrmMain::lstOnFileDblClick()
{
    if (lstOnFile->itemCount() == 0)
        return;
    const int s = lstOnFile->selectedIndex();
    // The list can hold items before their notes are loaded, so an item alone does not prove that
    // the slot is in use.
    if (!m_state.notes.inUse(s))
        return;
    TfrmNote *w = noteWindow(s);
    if (!w)
        return;
    w->showInFront();
}

void TfrmMain::lstOnFileKeyUp(int key)
{
    NoteBook &t = m_state.notes;
    // A cleared flag makes one release pass without effect and is then set again, so a key
    // released after that counts as usual.
    if (!t.listKey) {
        t.listKey = true;
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        lstOnFileDblClick();
}

// ---- view settings ------------------------------------------------------------------

void TfrmMain::applyLook(const LookValues &look)
{
    ApplyLook(this, m_state.settings.style3D);
    // These three helpers are used without a test, so they must exist before NoteWindows first
    // sends lookApplied.
    m_findReplace->setStyle3D(m_state.settings.style3D);
    m_printer->setStyle3D(m_state.settings.style3D);
    m_fontAsker->setStyle3D(m_state.settings.style3D);
    // The palette is copied, changed in one role and set back; the colour comes from the
    // application's palette, so the client area follows the desktop's colours in either look.
    QPalette p = clientArea->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(look.mainButtonFace ? QPalette::Button
                                                                                   : QPalette::Base));
    clientArea->setPalette(p);
}

void TfrmMain::setHintsShown(bool on)
{
    m_state.settings.showHints = on;
}

void TfrmMain::mnuFileClick()
{
    // Counts slots in use rather than list items, since the list may already hold items for notes
    // that are not loaded.
    int used = 0;
    for (int s = 1; s <= MaxNotes; ++s)
        if (m_state.notes.inUse(s))
            ++used;
    for (QAction *a : {mnuHideAll, mnuShowAll, mnuCascadeAll, mnuDeleteAll})
        a->setEnabled(used > 0);
}

void TfrmMain::mnuWindowsDefaultClick()
{
    // A click on an item that is already marked would clear its mark, as checkable actions toggle
    // themselves. Setting both marks outright keeps exactly one of them chosen.
    mnuWindowsDefault->setChecked(true);
    mnu3DStyle->setChecked(false);
    m_state.settings.style3D = false;
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnu3DStyleClick()
{
    mnu3DStyle->setChecked(true);
    mnuWindowsDefault->setChecked(false);
    m_state.settings.style3D = true;
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnuSBNoneClick(QAction *chosen)
{
    // Clearing all four and then marking the chosen one also restores the mark when the current
    // choice is clicked again.
    for (QAction *a : {mnuSBNone, mnuSBVertical, mnuSBHorizontal, mnuSBBoth})
        a->setChecked(false);
    chosen->setChecked(true);
    m_state.settings.scrollBarMode = quint8(chosen->data().toInt());
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnuShowHintsClick()
{
    // The setting decides and the mark is made to follow, whatever the action's own toggling has
    // left it at.
    const bool on = !m_state.settings.showHints;
    mnuShowHints->setChecked(on);
    setHintsShown(on);
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnuNotesInTaskBarClick()
{
    m_state.settings.notesInTaskBar = !m_state.settings.notesInTaskBar;
    mnuNotesInTaskBar->setChecked(m_state.settings.notesInTaskBar);
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnuDateTimeClick()
{
    m_state.settings.dateTime = !m_state.settings.dateTime;
    mnuDateTime->setChecked(m_state.settings.dateTime);
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

// ---- help and about -------------------------------------------------------------------

void TfrmMain::mnuHelpIndexClick()
{
    showHelpTopic(QStringLiteral("HLP_MAIN"));
}

void TfrmMain::showHelpTopic(const QString &context)
{
    // Made at the first request and kept for later ones. Having no parent, it is a window of its
    // own that does not have to stay above this one; the destructor deletes it.
    if (!m_help)
        m_help = new HelpViewer(nullptr);
    const QString file = HelpFileFor(m_state.dataDir, InstalledLanguage());
    if (!m_help->showTopic(file, context)) {
        qCWarning(lcNotes, "cannot open the help file %s", qUtf8Printable(file));
        m_state.prompter.message(MessageKind::Error,
                                 tr("The help file could not be opened:\n") + file);
    }
}

void TfrmMain::btnHelpClick()
{
    lstOnFile->setFocus();
    mnuHelpIndexClick();
}

void TfrmMain::mnuCopyToDriveAClick(int drive)
{
    CopyProgramForAFriend(this, drive);
}

void TfrmMain::mnuAboutClick()
{
    // White with its red line in either look, as the splash.
    TfrmAbout about(this);
    about.showNotesDirectory(m_state.notesDir);
    about.exec();
}

// ---- timer and note commands ------------------------------------------------------------

void TfrmMain::tmrMainTimer()
{
    // The scan runs before the shutdown test, so a timer that fires during the shutdown still
    // checks the alarms once.
    m_scanner->tick();
    // A tick that comes while the shutdown runs is the last one.
    if (m_shutDown)
        tmrMain->stop();
}

void TfrmMain::btnNewClick() { m_commands->newNote(); }
void TfrmMain::btnOpenClick() { m_commands->importFile(); }
void TfrmMain::btnDelClick() { deleteNote(selectedNote()); }

// Takes an id and not a slot, because slots can shift when a note is removed. The main window and
// its list get the focus first, so that it does not rest in the window about to go.
void TfrmMain::deleteNote(NoteId id)
{
    activateWindow();
    lstOnFile->setFocus();
    m_commands->deleteNote(id);
}

NoteId TfrmMain::selectedNote() const
{
    return m_state.notes.idAt(lstOnFile->selectedIndex());
}
void TfrmMain::mnuHideAllClick() { m_commands->hideAll(); }
void TfrmMain::mnuShowAllClick() { m_commands->showAll(); }
void TfrmMain::mnuCascadeAllClick() { m_commands->cascadeAll(); }
void TfrmMain::mnuDeleteAllClick() { m_commands->deleteAll(); }
void TfrmMain::mnuBringAllHereClick()
{
    const QList<QRect> areas = ScreenAreas();
    // Finds which screen area holds this window. A negative index means that none does, and the
    // screen Qt assigns to the window is used instead.
    const int here = AreaHolding(frameGeometry(), areas);
    m_commands->bringAllHere(here >= 0 ? areas[here] : screen()->availableGeometry());
}
void TfrmMain::mnuSetAlarmClick()
{
    const int selected = lstOnFile->selectedIndex();
    RunAlarmCommand(m_state.notes, selected, lstOnFile->itemText(selected), m_state.clock, m_state.settings,
                    [this](int s) { if (TfrmNote *w = noteWindow(s)) w->hintAndAlarmRefresh(); }, this);
}


// ---- text tools: find and replace, print, font and colour ---------------------------------

void TfrmMain::mnuEditFindClick(bool replace)
{
    m_findReplace->mnuEditFindClick(replace);
}

void TfrmMain::btnPrnClick()
{
    lstOnFile->setFocus();
    const int s = lstOnFile->selectedIndex();
    // The slot is tested before the window is asked for, so an empty selection ends here too.
    TfrmNote *w = m_state.notes.inUse(s) ? noteWindow(s) : nullptr;
    if (!w)
        return;
    // The note becomes the current one even if it turns out to have no text and nothing is
    // printed.
    m_state.notes.currentSlot = s;
    if (m_state.notes.isEmpty(s))
        return;
    NoteToPrint note;
    note.text = m_state.notes.text(s);
    // Qt separates the lines of selectedText() with U+2029 instead of a newline, and the selection
    // is passed on in that form.
    note.selectedText = w->txtNote->textCursor().selectedText();
    note.windowFont = w->font();
    note.dateTimeText = w->lblDateTime->text();
    note.alarmText = w->lblAlarm->text();
    m_printer->btnPrnClick(m_state.settings, note);
}

void TfrmMain::mnuFontClick()
{
    m_fontAsker->setStyle3D(m_state.settings.style3D);
    // The namespace has to be named: inside the class the member of the same name hides the free
    // function. The settings are applied afterwards whatever the outcome of the dialog.
    orvane::mnuFontClick(m_state.settings, *m_fontAsker, m_state.prompter);
    m_notes->ApplyViewSettings(1, m_state.notes.count());
}

void TfrmMain::mnuColorClick()
{
    // Here the view is refreshed through a callback, so the colour code decides when to apply the
    // changed settings.
    orvane::mnuColorClick(m_state.settings,
                          [this] { m_notes->ApplyViewSettings(1, m_state.notes.count()); }, this);
}

// ---- bringing the program forward ---------------------------------------------------------

void TfrmMain::showMainWindow()
{
    // Clears only the minimised bit, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::activateFromSecondStart()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Where the window manager refuses to hand over the focus, ask for attention.
    QPointer<TfrmMain> self(this);
    // Activation is a request that the window manager answers later, so asking isActiveWindow() at
    // once would tell nothing. With this as the context, the call is dropped if the window is
    // destroyed within the 300 ms.
    QTimer::singleShot(300, this, [self] {
        if (self && !self->isActiveWindow())
            QApplication::alert(self);
    });
}

} // namespace orvane
