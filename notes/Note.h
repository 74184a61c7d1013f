#pragma once

#include "platform/DesktopReach.h"
#include "platform/FrameBounds.h"
#include "notes/NoteBook.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <optional>

class QLabel;
class QMenu;
class QAction;

namespace orvane {

struct ProgramState;
struct LookValues;
class NotePopup;
class NoteTextActions;

// The pop-up items that act on the program rather than on the note's own text.
enum class NoteCommand {
    MainWindow, NewNote, OpenFile, Delete, Print, SetAlarm, Find, Replace,
    HideAll, ShowAll, CascadeAll, DeleteAll, Exit,
    ExitByKey,   // Alt+F4 in the note: the main window comes forward, then the program ends
};

// The memo of a note: refuses text beyond the limit, Tab types a tab, and takes in text
// only as a note holds it (lines end with LF, no control characters but tabs).
class NoteMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit NoteMemo(QWidget *parent = nullptr);
    int maxLength() const { return NoteTextLimit; }
    // Gives a hidden memo the resize it would get when first shown. Set before a long
    // text, it lays nothing out: the resize at show time makes a layout object for every
    // line of the text, a quarter of a big note's memory, only to clear it.
    void takeSizeBeforeShown();

signals:
    // A paste or drop brought more text than the note has room for: only what fits went
    // in. Pasted from a clipboard, the rest is on that clipboard now.
    void insertedInPart(bool restOnClipboard);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int room() const;
};

class TfrmNote : public QWidget, public NoteView
{
    Q_OBJECT
public:
    // The pop-up menu is shared by the notes; it shows this note's items when opened here.
    TfrmNote(ProgramState &state, NotePopup &popup, NoteId id);
    ~TfrmNote() override;

    // The note this window shows, and its place in the book now.
    NoteId noteId() const { return m_id; }
    int slotNumber() const;

    // NoteView
    QString noteText() const override;
    bool isTextEmpty() const override;
    QRect restoredBounds() const override;
    int windowStateDigit() const override;
    quint64 textMark() const override;
    void showRecord(const NoteRecord &record) override;
    void takeMergedText(const QString &text) override;

    void setOuterBounds(const QRect &bounds);
    // 0 normal, 1 minimized, 2 maximized; takes effect when shown.
    void setStateDigit(int digit);
    void showInState();
    // Restored when minimised, shown, in front and active.
    void showInFront();

    // Gives a hidden note's controls the places and sizes its bounds call for, so that
    // a text set next is not laid out again when the note is shown.
    void placeBeforeShown();

    void hintAndAlarmRefresh();
    void setUpdateLabel(DateTime moment);
    void applyColours(const LookValues &look, const QColor &text, const QColor &note);
    // Told to the window manager now and at every show.
    void setDesktopReach(const DesktopReach &reach);
    DesktopReach desktopReach() const { return m_reach; }
    // Keep on Top, On All Workspaces, Use Default Colors.
    void popOptionClick(QAction *item);
    // Colour: the colour dialog for this note alone.
    void popColorClick();
    // A note brought back from a backup takes what it had of its own then.
    void setOptionsOfRestored(const NoteOptions &options);

    void txtNoteChange();
    // Counts every change of the memo's text, typed or set.
    quint64 textChanges() const { return m_textChanges; }
    void FormResize();
    void FormActivate();
    bool FormKeyDown(int key, Qt::KeyboardModifiers mods);
    void popMainPopup();
    // Serves every pop-up item that acts on the program: it tells which one was chosen.
    void popNewQuickNoteClick(QAction *item);
    // Serves Cut, Copy, Paste and Select All of the memo.
    void popEditCutClick(QAction *item);
    void openPopup();
    // An item that another part of the program adds to this note's pop-up menu; it
    // stands after the commands on all notes.
    void addPopupItem(QAction *item) { popExtra.append(item); }

    NoteMemo *txtNote = nullptr;
    QLabel *lblDateTime = nullptr;
    QLabel *lblAlarm = nullptr;
    QMenu *popMain = nullptr;
    QMenu *popEdit = nullptr;
    QAction *popMainWindow = nullptr;
    QAction *popNewQuickNote = nullptr;
    QAction *popOpenQuickNote = nullptr;
    QAction *popDelQuickNote = nullptr;
    QAction *popPrintQuickNote = nullptr;
    QAction *popSetAlarm = nullptr;
    QAction *popKeepOnTop = nullptr;
    QAction *popAllWorkspaces = nullptr;
    QAction *popColor = nullptr;
    QAction *popDefaultColors = nullptr;
    QAction *popEditCut = nullptr;
    QAction *popEditCopy = nullptr;
    QAction *popEditPaste = nullptr;
    QAction *popEditSelectAll = nullptr;
    QAction *popEditFind = nullptr;
    QAction *popEditReplace = nullptr;
    QAction *popHideAll = nullptr;
    QAction *popShowAll = nullptr;
    QAction *popCascadeAll = nullptr;
    QAction *popDeleteAll = nullptr;
    QAction *popExit = nullptr;
    QList<QAction *> popExtra;
    // Open Link and the spelling items, at the top where they apply.
    NoteTextActions *popText = nullptr;

signals:
    void captionChanged(orvane::NoteId id, const QString &caption);
    void activated(orvane::NoteId id);
    void commandChosen(orvane::NoteCommand command);
    // Ctrl+Down and Ctrl+Up: the note of that slot is to come forward.
    void noteRequested(int slot);
    // The main window's list and its commands may need a refresh.
    void listStatusChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                     void (TfrmNote::*handler)(QAction *));
    QRect screenRect() const;
    void placeControls();
    void placeLabels();
    void showHintAndAlarm();
    void tellInsertedInPart(bool restOnClipboard);
    NoteCommand commandOf(const QAction *item) const;
    // Tells the book what the user changed here.
    void tellChanged(NoteAspects what);

    ProgramState &m_state;
    QPointer<NotePopup> m_popup;
    const NoteId m_id;
    quint64 m_textChanges = 0;
    // What the caption was read from: a change after m_captionReach, with the text's
    // length class kept, leaves it as it is.
    bool m_captionStale = true;
    int m_captionReach = INT_MAX;
    int m_captionLengthClass = -1;
    bool m_showingRecord = false;   // a text set by showRecord is no edit of the user's
    int m_emptyShown = -1;   // whether the list was last told the note is empty
    std::optional<DateTime> m_labelMoment;   // what the update label shows
    int m_stateDigit = 0;
    bool m_hints = true;
    bool m_alarmOwnLine = false;   // the alarm label on a line above the update time
    FrameBounds m_bounds{this, QSize(200, 100)};
    DesktopReach m_reach;
};

} // namespace orvane
