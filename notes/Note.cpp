/*
 * Implements a note's window: a text memo held to a length limit, the update time and alarm below
 * it, and the actions the shared pop-up menu shows. An edit passes the memo's input handlers,
 * reaches txtNoteChange through the document's signals and is told to the note book from there;
 * m_showingRecord marks text the program puts in, so that it does not count as typing. Commands
 * leave as signals, while options and colours go straight to the book. Resizing runs through
 * FormResize, placeControls and placeLabels, and waits for the book's layout flag, which
 * FormActivate sets.
 */
#include "notes/Note.h"
#include "notes/TextMerge.h"
#include "notes/JournalRecorder.h"

#include "shared/ProgramState.h"
#include "shared/ViewValues.h"
#include "platform/WindowCaption.h"
#include "notes/DocumentCaption.h"
#include "notes/NoteCaption.h"
#include "notes/NotePopup.h"
#include "tools/Color.h"
#include "shared/Settings.h"
#include "notes/NoteTextAccessible.h"
#include "notes/NoteTextActions.h"
#include "shared/NoteText.h"
#include "platform/Prompter.h"
#include "platform/Clock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

namespace orvane {

namespace {

// A label of the date/time line: when the window is too narrow for its text, it shows the
// text cut with an ellipsis; its text, and what a screen reader reads, stay whole.
class NoteLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        // Drawn in the label's foreground role, which applyColours sets to WindowText along with
        // that role's colour.
        style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// A note window reads as a window named by its caption, as the main window does.
class NoteWindowAccessible : public QAccessibleWidget
{
public:
    explicit NoteWindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // A window without a caption would be announced without a name. The translation context is
        // spelled out because this class is no QObject and has no tr() of its own.
        if (t == QAccessible::Name && s.trimmed().isEmpty())
            s = QCoreApplication::translate("orvane::TfrmNote", "Empty note");
        return s;
    }
};

// Qt asks installed factories in turn, and a null answer passes the object on to the next. The
// widget test has to come before the cast.
QAccessibleInterface *noteWindowFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(TfrmNote::staticMetaObject.className()) && object && object->isWidgetType())
        return new NoteWindowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

NoteMemo::NoteMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    ExposeSpellingToReaders();   // before anything asks how the memo reads
    // Tab types a tab character instead of moving the focus; keyPressEvent counts it as inserted
    // text.
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The selection stays visible when the memo loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

// Gives a hidden memo the size it will be shown at, so that text set next is laid out once for
// that size. A visible memo has had its resize events already.
void NoteMemo::takeSizeBeforeShown()
{
    if (isVisible())
        return;
    ensurePolished();
    // As the toolkit sends them when the widget is shown; the flag keeps them from coming
    // twice. The memo's resize places the viewport, and the viewport's resize reaches the
    // memo's own handler too.
    for (QWidget *w : {static_cast<QWidget *>(this), viewport()}) {
        if (!w->testAttribute(Qt::WA_PendingResizeEvent))
            continue;
        // The empty old size is what a widget gets with its first resize.
        QResizeEvent resize(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resize);
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}

// How many characters an insertion may bring. The document counts one closing separator that is
// not part of the text, hence the minus one. Selected text is added because the insertion replaces
// it: with 10 characters free and 4 selected, 14 fit. The result is negative when the note already
// holds more than the limit, since text set by the program is not checked here, so callers that
// need a length clamp it to 0.
int NoteMemo::room() const
{
    const int length = document()->characterCount() - 1;
    const QTextCursor c = textCursor();
    return NoteTextLimit - length + (c.selectionEnd() - c.selectionStart());
}

// Checks keys that insert text against room() before the editor sees them. Arrow keys, Backspace
// and Delete bring no printable text and go straight to the editor, so a full note can still be
// shortened.
void NoteMemo::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool inserts = enter || (!typed.isEmpty() && (typed.at(0).isPrint() || typed == u"\t"))
                         || (typed.size() == 1 && IsLineBreak(typed.at(0)));
    // A key held with Ctrl or Alt is taken as a command, not as text, and skips the limit.
    if (!inserts || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Enter counts as the one character it adds, whatever text the key event carries.
    const QString text = enter ? QStringLiteral("\n") : TextForNote(typed);
    // The key is dropped before the editor acts on it, so a selection it would have replaced stays
    // in place.
    if (room() < text.size()) {
        QApplication::beep();
        return;
    }
    // The keypad's own Enter carries KeypadModifier, which does not change what the key does;
    // other modifiers do, and those need the plain event below.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier)) {
        // Shift+Enter would break the line with a Unicode line separator, which the
        // caption, the list and other programs show as a box: every Enter starts a line.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & Qt::KeypadModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        // The sender looks at the original event, so the answer given to the substitute is copied
        // back.
        event->setAccepted(plain.isAccepted());
        return;
    }
    if (text != typed) {
        // A key that types a separator or a control character: the text as a note holds it.
        if (!text.isEmpty())
            insertPlainText(text);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Takes both pastes and drops, inserts the part that fits and reports the rest. With room for 5
// characters and a text of 8, a FittingLength of 5 puts 5 in the note and leaves 3 over. On a full
// note nothing is inserted and the whole text is the rest.
void NoteMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    // Copied out first: setting the clipboard below replaces the data that source may point to.
    const QString text = TextForNote(source->text());
    const qsizetype fits = FittingLength(text, qMax(0, room()));
    if (fits > 0)
        insertPlainText(text.left(fits));
    // An empty text ends here as well, since 0 equals 0, and raises no message.
    if (fits == text.size())
        return;
    // What did not fit goes back on the clipboard it came from, to be pasted elsewhere.
    QClipboard *clipboard = QGuiApplication::clipboard();
    bool onClipboard = false;
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        // The same object as the clipboard's tells a paste from a drop. A dropped text matches
        // neither mode, so the clipboard is left alone and the signal carries false.
        if (clipboard->mimeData(mode) == source) {
            clipboard->setText(text.mid(fits), mode);
            onClipboard = true;
            break;
        }
    }
    emit insertedInPart(onClipboard);
}

// Applies the limit and the clean-up of TextForNote to text from an input method. An event is
// rebuilt when its committed text is too long or changes in the clean-up; otherwise the original
// goes through.
void NoteMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = TextForNote(event->commitString());
    const int left = qMax(0, room());
    if (commit.size() > left || commit != event->commitString()) {
        // The text still being composed and its formatting are carried over unshortened, as they
        // are not part of the note until committed.
        QInputMethodEvent held(event->preeditString(), event->attributes());
        // The replacement range is kept, so the shortened text still goes where the input method
        // wanted it.
        held.setCommitString(commit.left(FittingLength(commit, left)), event->replacementStart(),
                             event->replacementLength());
        if (commit.size() > left)
            QApplication::beep();
        QPlainTextEdit::inputMethodEvent(&held);
        event->setAccepted(held.isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

TfrmNote::TfrmNote(ProgramState &state, NotePopup &popup, NoteId id)
    : QWidget(nullptr, Qt::Window), m_state(state), m_popup(&popup), m_id(id)
{
    // A static initialiser, so the factory is installed with the first note window and not again
    // with later ones; the comma expression merely gives it a value.
    static const bool accessible = (QAccessible::installFactory(noteWindowFactory), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("frmNote"));
    // Without this, closing the last visible note could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(15);
    f.setBold(true);
    setFont(f);
    resize(427, 265);

    txtNote = new NoteMemo(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setGeometry(9, 9, 409, 232);
    txtNote->setAccessibleName(tr("Note text"));
    txtNote->verticalScrollBar()->setAccessibleName(tr("Vertical scroll bar"));
    txtNote->horizontalScrollBar()->setAccessibleName(tr("Horizontal scroll bar"));
    txtNote->setFocus();
    // Lets eventFilter see keys and tooltips before the memo does.
    txtNote->installEventFilter(this);
    // The right mouse button brings up the note's own menu, in the memo and around it.
    txtNote->setContextMenuPolicy(Qt::CustomContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txtNote, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->openFor(this, txtNote->viewport()->mapToGlobal(pos)); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->openFor(this, mapToGlobal(pos)); });

    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPixelSize(15);
    labelFont.setBold(false);
    lblDateTime = new NoteLabel(this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setFont(labelFont);
    lblDateTime->setTextFormat(Qt::PlainText);
    lblDateTime->setAttribute(Qt::WA_TranslucentBackground);
    lblDateTime->setGeometry(12, 242, 10, 16);
    lblAlarm = new NoteLabel(this);
    lblAlarm->setObjectName(QStringLiteral("lblAlarm"));
    lblAlarm->setFont(labelFont);
    lblAlarm->setTextFormat(Qt::PlainText);
    lblAlarm->setAttribute(Qt::WA_TranslucentBackground);
    lblAlarm->setGeometry(72, 245, 10, 16);
    // The label height the layout uses is the one of the label's font.
    lblDateTime->resize(lblDateTime->width(), lblDateTime->sizeHint().height());
    lblAlarm->resize(lblAlarm->width(), lblAlarm->sizeHint().height());

    // The items are the note's own; the menu that shows them is shared (see NotePopup).
    popMain = popup.menu();
    popEdit = popup.editMenu();
    // The two handlers serve many items each; addItem passes the clicked action along, and the
    // handler tells the items apart by pointer.
    const auto cmd = &TfrmNote::popNewQuickNoteClick;
    const auto edit = &TfrmNote::popEditCutClick;
    popMainWindow = addItem("popMainWindow", tr("&Main Window"), QKeySequence(Qt::CTRL | Qt::Key_M), cmd);
    popNewQuickNote = addItem("popNewQuickNote", tr("&New Note"), QKeySequence(Qt::CTRL | Qt::Key_N), cmd);
    popOpenQuickNote = addItem("popOpenQuickNote", tr("&Open a File"), QKeySequence(Qt::CTRL | Qt::Key_O), cmd);
    popDelQuickNote = addItem("popDelQuickNote", tr("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D), cmd);
    popPrintQuickNote = addItem("popPrintQuickNote", tr("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P), nullptr);
    // Connected by itself because commandOf does not list this item and would answer Exit for it.
    connect(popPrintQuickNote, &QAction::triggered, this, [this] { emit commandChosen(NoteCommand::Print); });
    popSetAlarm = addItem("popSetAlarm", tr("&Set Alarm"), QKeySequence(Qt::CTRL | Qt::Key_A), cmd);
    const auto option = &TfrmNote::popOptionClick;
    popKeepOnTop = addItem("popKeepOnTop", tr("&Keep on Top"), QKeySequence(), option);
    popKeepOnTop->setCheckable(true);
    popAllWorkspaces = addItem("popAllWorkspaces", tr("On All &Workspaces"), QKeySequence(), option);
    popAllWorkspaces->setCheckable(true);
    popColor = addItem("popColor", tr("Colo&r..."), QKeySequence(), nullptr);
    connect(popColor, &QAction::triggered, this, &TfrmNote::popColorClick);
    popDefaultColors = addItem("popDefaultColors", tr("&Use Default Colors"), QKeySequence(), option);
    popEditCut = addItem("popEditCut", tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), edit);
    popEditCopy = addItem("popEditCopy", tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), edit);
    popEditPaste = addItem("popEditPaste", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), edit);
    // No key of its own: Ctrl+A is Set Alarm here, as in the main window.
    popEditSelectAll = addItem("popEditSelectAll", tr("Select &All"), QKeySequence(), edit);
    popEditFind = addItem("popEditFind", tr("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F), nullptr);
    popEditReplace = addItem("popEditReplace", tr("&Replace"), QKeySequence(Qt::CTRL | Qt::Key_R), nullptr);
    connect(popEditFind, &QAction::triggered, this, [this] { emit commandChosen(NoteCommand::Find); });
    connect(popEditReplace, &QAction::triggered, this, [this] { emit commandChosen(NoteCommand::Replace); });
    popHideAll = addItem("popHideAll", tr("&Hide All"), QKeySequence(), cmd);
    popShowAll = addItem("popShowAll", tr("&Show All"), QKeySequence(), cmd);
    popCascadeAll = addItem("popCascadeAll", tr("&Cascade All"), QKeySequence(), cmd);
    popDeleteAll = addItem("popDeleteAll", tr("De&lete All"), QKeySequence(), cmd);
    popExit = addItem("popExit", tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q), cmd);
    popText = new NoteTextActions(txtNote);

    // Told before textChanged, with where the text changed.
    connect(txtNote->document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        // m_captionReach is the last position that can alter the caption. With a reach of 40, an
        // edit at 40 or before marks the caption stale, while one starting at 41 leaves it. A
        // change in length that matters is caught separately in txtNoteChange.
        if (position <= m_captionReach)
            m_captionStale = true;
    });
    connect(txtNote, &QPlainTextEdit::textChanged, this, &TfrmNote::txtNoteChange);
    // Told once the paste or drop is over: a box inside a drop would hold up the drag.
    connect(txtNote, &NoteMemo::insertedInPart, this, &TfrmNote::tellInsertedInPart, Qt::QueuedConnection);
}

void TfrmNote::tellInsertedInPart(bool restOnClipboard)
{
    const QString limit = QString::number(NoteTextLimit);
    const QString text = restOnClipboard
        ? tr("The text on the clipboard\nis too large to be pasted whole. Maximum size is %1 characters\n"
             "What was not pasted stays on the clipboard.").arg(limit)
        : tr("The dropped text\nis too large to be inserted whole. Maximum size is %1 characters").arg(limit);
    // The window may be destroyed while the box is up, so self is tested before any member is
    // touched.
    QPointer<TfrmNote> self(this);
    m_state.prompter.message(MessageKind::Error, text);
    // The box hands the focus to its owner, the main window; the user goes on in this note.
    if (self && isVisible()) {
        raise();
        activateWindow();
    }
}

TfrmNote::~TfrmNote()
{
    // The menu is shared between notes and has to let go of this one before the actions, children
    // of this window, are destroyed with it.
    if (m_popup)
        m_popup->release(this);
}

// Makes an action owned by this window. Without a shortcut it is not added to the window, so
// actions() lists just the items that have one, and eventFilter relies on that list. A null
// handler leaves the connecting to the caller.
QAction *TfrmNote::addItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                           void (TfrmNote::*handler)(QAction *))
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);   // the shortcut works whenever this window is active
    }
    if (handler)
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
    return a;
}

QString TfrmNote::noteText() const
{
    return txtNote->toPlainText();
}

QRect TfrmNote::restoredBounds() const
{
    return m_bounds.restored();
}

// Reads the window's real state, not the digit kept by setStateDigit. Minimised is tested first
// because a window can be minimised and maximised at once; it then gives 1.
int TfrmNote::windowStateDigit() const
{
    // Hiding keeps the state, so this holds while the shutdown writes hidden notes.
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void TfrmNote::setOuterBounds(const QRect &bounds)
{
    m_bounds.apply(bounds);
}

// Stored until showInState uses it; a digit other than 1 or 2 counts as the normal state.
void TfrmNote::setStateDigit(int digit)
{
    m_stateDigit = (digit == 1 || digit == 2) ? digit : 0;
}

void TfrmNote::showInState()
{
    switch (m_stateDigit) {
    case 1: showMinimized(); break;
    case 2: showMaximized(); break;
    default: show(); break;
    }
}

void TfrmNote::setUpdateLabel(DateTime moment)
{
    // Kept so that txtNoteChange can tell whether the minute on the label has passed.
    m_labelMoment = moment;
    lblDateTime->setText(tr("Upd.: ") + DisplayPattern(moment));
    placeLabels();
}

void TfrmNote::placeLabels()
{
    // Each label as wide as its text, but none past the window's inner right edge. Where
    // the alarm does not fit beside the update time it takes a line of its own above it,
    // and the memo gives up that line.
    const int limit = width() - qMax(0, int(m_state.memoMargins.left));
    // In a window 200 wide with a left margin of 9, limit is 191. A date label at 12 that wants
    // 150 gets 150, but one that wants 190 is cut to 179. In the first case an alarm needing 30
    // would end at 12 + 150 + 7 + 30 = 199, past 191, and so takes its own line.
    const int dateWidth = qBound(0, limit - lblDateTime->x(), lblDateTime->sizeHint().width());
    lblDateTime->resize(dateWidth, lblDateTime->height());
    const int alarmNeed = lblAlarm->text().isEmpty() ? 0 : lblAlarm->sizeHint().width();
    const bool besideFits = lblDateTime->x() + dateWidth + 7 + alarmNeed <= limit;
    const bool ownLine = !besideFits && alarmNeed > 0 && !lblDateTime->isHidden();
    if (ownLine != m_alarmOwnLine) {
        // Stored before placeControls, which calls back into this method: the second pass finds
        // the flag unchanged and goes on to place the alarm instead of looping.
        m_alarmOwnLine = ownLine;
        if (m_state.notes.layout && width() > 0 && !isMinimized()) {
            placeControls();
            return;
        }
    }
    const int alarmLeft = m_alarmOwnLine ? lblDateTime->x() : lblDateTime->x() + dateWidth + 7;
    const int alarmTop = m_alarmOwnLine ? lblDateTime->y() - m_state.labelHeight : lblDateTime->y();
    lblAlarm->setGeometry(alarmLeft, alarmTop,
                          qBound(0, limit - alarmLeft, lblAlarm->sizeHint().width()), lblAlarm->height());
}

bool TfrmNote::isTextEmpty() const
{
    return txtNote->document()->isEmpty();
}

quint64 TfrmNote::textMark() const
{
    const QTextDocument *doc = txtNote->document();
    return (quint64(quint32(doc->revision())) << 32) | quint32(doc->characterCount());
}

// Brings the window in line with a record. The update label is set before showHintAndAlarm, which
// copies its text into the tooltip, and the bounds before the text, so that the layout uses the
// right width.
void TfrmNote::showRecord(const NoteRecord &record)
{
    setOuterBounds(record.bounds);
    setStateDigit(record.state);
    setUpdateLabel(record.updated);
    showHintAndAlarm();
    // While set, txtNoteChange leaves the update time as the record has it and reports no typed
    // change.
    m_showingRecord = true;
    // Setting equal text again would needlessly throw away the caret position and the undo
    // history.
    if (noteText() != record.text) {
        // Controls placed first: the text is laid out once, for the size it is shown at.
        placeBeforeShown();
        txtNote->setPlainText(record.text);
    } else {
        txtNoteChange();   // the caption and list item of a note whose text stays
    }
    m_showingRecord = false;
}

void TfrmNote::takeMergedText(const QString &text)
{
    const QList<TextSpanEdit> edits = LineEditsBetween(noteText(), text);
    if (edits.isEmpty())
        return;
    // Only the lines that differ are replaced: the user's caret and selection move with
    // the text around them, and a key typed next lands where it would have.
    m_showingRecord = true;
    QTextCursor c(txtNote->document());
    c.beginEditBlock();
    // Positions are used as they come, with no shift for edits already made, so each must be right
    // for the text as the edits before it left it.
    for (const TextSpanEdit &e : edits) {
        c.setPosition(int(e.position));
        c.setPosition(int(e.position + e.length), QTextCursor::KeepAnchor);
        c.insertText(e.with);
    }
    // The document reports the whole block as one change here, so m_showingRecord has to stay set
    // until after this call. The block is also a single undo step.
    c.endEditBlock();
    m_showingRecord = false;
}

int TfrmNote::slotNumber() const
{
    return m_state.notes.slotOf(m_id);
}

void TfrmNote::tellChanged(NoteAspects what)
{
    m_state.notes.tellChanged(m_id, what, ChangeSource::Typed);
}

void TfrmNote::showInFront()
{
    // Clears the minimised bit alone, so a window that was maximised comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmNote::hintAndAlarmRefresh()
{
    showHintAndAlarm();
    // Every change of a note's alarm ends with this refresh.
    tellChanged(NoteAspect::Alarm);
}

// Builds the tooltip from the label's present text, so the label must be up to date before this is
// called. The alarm text is set before placeLabels because its width decides where it goes. A note
// no longer in the book shows no alarm.
void TfrmNote::showHintAndAlarm()
{
    QString hint = tr("Click right mouse button for options.\n") + lblDateTime->text();
    const NoteEntry *note = m_state.notes.find(m_id);
    if (note && !note->alarm.isNoAlarm()) {
        const QString alarm = tr("Alarm: ") + DisplayPattern(note->alarm);
        hint += u'\n' + alarm;
        lblAlarm->setText(alarm);
    } else {
        lblAlarm->clear();
    }
    placeLabels();
    txtNote->setToolTip(hint);
}

namespace {
// Rounds down on both sides of zero. 59999 ms is minute 0 and -1 ms is minute -1; -60000 is still
// -1 and -60001 is -2. Plain division would put -1 in minute 0 together with the positive values.
qint64 MinuteOf(DateTime moment)
{
    const qint64 ms = moment.msecs();
    return ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
}
} // namespace

// Runs after each change of the text, whether typed or set by the program, and does as little as
// it can: caption, label, tooltip and list status are renewed when something they show may have
// changed.
void TfrmNote::txtNoteChange()
{
    ++m_textChanges;
    const QTextDocument *doc = txtNote->document();
    // Empty, short or long enough for the ellipsis; moving between these alters the caption even
    // when the edit lies beyond the reach.
    const int lengthClass = CaptionLengthClass(doc->characterCount() - 1);
    // Typing below the caption's line leaves the caption and the list item as they are.
    if (m_captionStale || lengthClass != m_captionLengthClass) {
        m_captionStale = false;
        m_captionLengthClass = lengthClass;
        // Also renews m_captionReach, against which the next edits are measured.
        const QString caption = NoteCaption(*doc, &m_captionReach);
        if (caption != windowTitle()) {
            SetWindowCaption(this, caption);
            emit captionChanged(m_id, caption);
        }
    }
    // Null while notes load, while a record is shown and when the book does not know the note; the
    // update time is then left alone.
    NoteEntry *note = m_state.notes.loading || m_showingRecord ? nullptr : m_state.notes.find(m_id);
    const bool inUse = note != nullptr;
    bool labelChanged = false;
    if (inUse) {
        const DateTime now = m_state.clock.now();
        note->updated = now;
        // The label shows the minute: within it, a key leaves label and hint alone.
        labelChanged = !m_labelMoment || MinuteOf(*m_labelMoment) != MinuteOf(now);
        if (labelChanged)
            setUpdateLabel(now);
    }
    // The tooltip contains the label's text, so it follows when the label changes.
    if (labelChanged || !inUse)
        showHintAndAlarm();
    if (!m_showingRecord)
        tellChanged(NoteAspect::Text);
    // The list's commands depend on whether the note holds text, not on the text.
    const int empty = doc->isEmpty() ? 1 : 0;
    // The signal goes out when the note passes between empty and filled, not at each key.
    if (empty != m_emptyShown) {
        m_emptyShown = empty;
        emit listStatusChanged();
    }
}

void TfrmNote::applyColours(const LookValues &look, const QColor &text, const QColor &note)
{
    QPalette wp = palette();
    // This colours the area around the memo; the memo's own background takes the note colour in
    // either look.
    const QColor face = look.noteButtonFace ? QApplication::palette().color(QPalette::Button) : note;
    wp.setColor(QPalette::Window, face);
    wp.setColor(backgroundRole(), face);   // the role the look chose fills the window
    setPalette(wp);
    setAutoFillBackground(true);

    QPalette mp = txtNote->palette();
    mp.setColor(QPalette::Base, note);
    mp.setColor(QPalette::Text, text);
    txtNote->setPalette(mp);
    txtNote->setFrameShape(look.memoBorder ? QFrame::Box : QFrame::NoFrame);
    if (look.memoBorder)
        txtNote->setLineWidth(1);

    for (QLabel *l : {lblDateTime, lblAlarm}) {
        QPalette lp = l->palette();
        // This look paints the labels in the system's button text colour and strips bold and
        // italic; otherwise they share the note's text colour.
        if (look.labelsSystemText) {
            lp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
            QFont f = l->font();
            f.setBold(false);
            f.setItalic(false);
            l->setFont(f);
        } else {
            lp.setColor(QPalette::WindowText, text);
        }
        l->setPalette(lp);
        // The label paints with the colour set here, not the one its background role implies.
        l->setForegroundRole(QPalette::WindowText);
    }
}

void TfrmNote::FormResize()
{
    // Read by eventFilter and event(), which swallow tooltips while it is false. It is set before
    // the early return so that minimising turns the tooltips off.
    m_hints = !isMinimized() && m_state.settings.showHints;
    if (!m_state.notes.layout || width() == 0 || isMinimized())
        return;
    placeControls();
    const QRect outer = restoredBounds();
    // A note made next opens one cascade step right of and below this one, at the same size.
    m_state.notes.newNoteBounds = QRect(outer.x() + m_state.cascadeStep, outer.y() + m_state.cascadeStep,
                                        outer.width(), outer.height());
    // The line paintEvent draws below the memo moves with the size, so the whole window is
    // repainted.
    update();
}

void TfrmNote::placeControls()
{
    const MemoMargins &mm = m_state.memoMargins;
    const int w = width();
    const int h = height();
    // With a height of 265 and a labelHeight of 16, the labels start at 246.
    const int top = h - m_state.labelHeight - 3;
    lblDateTime->move(lblDateTime->x(), top);
    lblAlarm->move(lblAlarm->x(), top);
    placeLabels();
    // Read after placeLabels, which may have just switched it. The memo then gives up one label
    // height for the alarm's line.
    const int alarmLine = m_alarmOwnLine ? m_state.labelHeight : 0;
    txtNote->setGeometry(mm.left, mm.top, w - mm.left - mm.right, h - mm.top - mm.bottom - alarmLine);
}

// Places the controls of a window not yet shown, regardless of the layout flag, and hands the memo
// its size at once. A visible window gets this through its resize events.
void TfrmNote::placeBeforeShown()
{
    if (isVisible() || width() == 0)
        return;
    placeControls();
    txtNote->takeSizeBeforeShown();
}

// Spans the whole virtual desktop, not one screen. Its origin need not be 0, which is why callers
// add x and y to get the right and bottom edges.
QRect TfrmNote::screenRect() const
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

void TfrmNote::FormActivate()
{
    // Sent before currentSlot changes, so directly connected listeners still find the previous
    // slot there.
    emit activated(m_id);
    m_state.notes.currentSlot = slotNumber();

    const QRect scr = screenRect();
    const int W = scr.x() + scr.width();
    const int H = scr.y() + scr.height();
    const QRect outer = restoredBounds();
    QRect next(outer.x() + m_state.cascadeStep, outer.y() + m_state.cascadeStep, outer.width(), outer.height());
    // With a right edge of 1920 and a step of 24, a window at 1500 that is 400 wide would put the
    // next at 1524, ending at 1924; the next note then starts at the top left instead.
    if (next.x() + next.width() > W || next.y() + next.height() > H)
        next.moveTopLeft(scr.topLeft());
    m_state.notes.newNoteBounds = next;
    // A minimised or maximised window is left as it is; a normal one reaching past the right or
    // bottom edge is moved to the top left with its size kept.
    if (!isMinimized() && !isMaximized() && (outer.x() + outer.width() > W || outer.y() + outer.height() > H))
        setOuterBounds(QRect(scr.topLeft(), outer.size()));
    emit listStatusChanged();
    m_state.notes.layout = true;
}

// Handles the window's own keys and returns true when the key is used up. It is called from
// eventFilter for keys typed in the memo and from keyPressEvent for keys that reach the window.
bool TfrmNote::FormKeyDown(int key, Qt::KeyboardModifiers mods)
{
    // Drops flags such as KeypadModifier, which would make the exact comparisons below fail.
    mods &= (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    NoteBook &t = m_state.notes;
    const bool popupKey = key == Qt::Key_F10 || key == Qt::Key_Escape;
    if (mods == Qt::ControlModifier && t.count() > 0) {
        // Pressing Ctrl by itself does not set listKey; the key that follows it does.
        if (key == Qt::Key_Control)
            return false;
        t.listKey = true;
        if (popupKey) {
            openPopup();
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Slots count from 1 and wrap around: with 3 notes, Down on 3 asks for 1 and Up on 1
            // asks for 3. Should the slot be 0, Down gives the first note and Up the last.
            const int here = slotNumber();
            int next;
            if (key == Qt::Key_Down)
                next = here >= t.count() ? 1 : here + 1;
            else
                next = here <= 1 ? t.count() : here - 1;
            emit noteRequested(next);
            return true;
        }
        return false;
    }
    if (mods == Qt::AltModifier && key == Qt::Key_F4) {
        emit commandChosen(NoteCommand::ExitByKey);
        return true;
    }
    if (popupKey) {
        openPopup();
        return true;
    }
    return false;
}

void TfrmNote::openPopup()
{
    const QRect outer = frameGeometry();
    m_popup->openFor(this, QPoint(outer.x() + txtNote->x(), outer.y() + m_state.cascadeStep + txtNote->y()));
}

void TfrmNote::popMainPopup()
{
    if (const NoteEntry *e = m_state.notes.find(m_id)) {
        // Set from the note's options, since a click toggles the item's own mark. setChecked does
        // not emit triggered, so popOptionClick does not run from here.
        popKeepOnTop->setChecked(e->options.onTop);
        popAllWorkspaces->setChecked(e->options.allWorkspaces);
        popDefaultColors->setEnabled(e->options.ownColours);
    }
    popText->prepare();
    popPrintQuickNote->setEnabled(!txtNote->document()->isEmpty());
    const bool selection = txtNote->textCursor().hasSelection();
    popEditCut->setEnabled(selection);
    popEditCopy->setEnabled(selection);
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    popEditPaste->setEnabled(clip && clip->hasText());
}

void TfrmNote::popNewQuickNoteClick(QAction *item)
{
    m_state.notes.listKey = false;
    // The dialogs of these commands hand the focus to their parent, the main window. The user
    // goes on in this note, unless the command took the note away or made a new one.
    QPointer<TfrmNote> self(this);
    const bool asks = item == popOpenQuickNote || item == popDelQuickNote || item == popDeleteAll;
    const int count = m_state.notes.count();
    // The command can run inside this call and take the window with it, so self is tested below
    // before any member is used. The count was read beforehand to notice notes added or removed.
    emit commandChosen(commandOf(item));
    if (!asks || !self || !isVisible() || m_state.notes.count() != count)
        return;
    if (m_state.notes.slotOf(m_id)) {
        raise();
        activateWindow();
    }
}

// Falls through to Exit for an item not listed, so a new item that uses popNewQuickNoteClick needs
// its own case here.
NoteCommand TfrmNote::commandOf(const QAction *item) const
{
    if (item == popMainWindow)
        return NoteCommand::MainWindow;
    if (item == popNewQuickNote)
        return NoteCommand::NewNote;
    if (item == popOpenQuickNote)
        return NoteCommand::OpenFile;
    if (item == popDelQuickNote)
        return NoteCommand::Delete;
    if (item == popSetAlarm)
        return NoteCommand::SetAlarm;
    if (item == popHideAll)
        return NoteCommand::HideAll;
    if (item == popShowAll)
        return NoteCommand::ShowAll;
    if (item == popCascadeAll)
        return NoteCommand::CascadeAll;
    if (item == popDeleteAll)
        return NoteCommand::DeleteAll;
    return NoteCommand::Exit;
}

// Paste ends in NoteMemo::insertFromMimeData, so the length limit holds for it too.
void TfrmNote::popEditCutClick(QAction *item)
{
    if (item == popEditCut)
        txtNote->cut();
    else if (item == popEditCopy)
        txtNote->copy();
    else if (item == popEditPaste)
        txtNote->paste();
    else if (item == popEditSelectAll)
        txtNote->selectAll();
}

bool TfrmNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtNote) {
        if (event->type() == QEvent::ToolTip && !m_hints)
            return true;
        if (event->type() == QEvent::ShortcutOverride) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Our pop-up shortcuts win over the memo's own keys (Ctrl+A, Ctrl+D ...).
            const QKeySequence seq(k->keyCombination());
            for (QAction *a : actions()) {
                // Cut, copy and paste are left to the memo, which handles these keys itself.
                if (a->shortcut() == seq && a != popEditCut && a != popEditCopy && a != popEditPaste) {
                    // An override left unaccepted lets Qt run the matching action. If the memo saw
                    // and accepted it, the key would arrive as an ordinary key press instead.
                    event->ignore();
                    return true;
                }
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Stops keys such as Escape or Ctrl+Down before the memo can act on them.
            if (FormKeyDown(k->key(), k->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmNote::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool TfrmNote::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    if (event->type() == QEvent::ToolTip && !m_hints)
        return true;
    return QWidget::event(event);
}

void TfrmNote::closeEvent(QCloseEvent *event)
{
    // A note window is never destroyed by closing: it only hides. Notes are
    // written by the shutdown, not here.
    event->ignore();
    hide();
}

void TfrmNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
    tellChanged(NoteAspect::Bounds);
}

void TfrmNote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Minimising, maximising and restoring end up here: the tooltips and controls are brought up
    // to date, and the change is reported together with the bounds, which cover the state.
    if (event->type() == QEvent::WindowStateChange) {
        FormResize();
        tellChanged(NoteAspect::Bounds);
    }
}

void TfrmNote::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    tellChanged(NoteAspect::Bounds);
}

void TfrmNote::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RefreshWindowCaption(this);
    // Before the window is mapped: the manager dropped the states when it was hidden.
    ApplyDesktopReach(this, m_reach);
}

void TfrmNote::setDesktopReach(const DesktopReach &reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    // Before the native window exists the value is just remembered; showEvent applies it.
    if (testAttribute(Qt::WA_WState_Created))
        ApplyDesktopReach(this, m_reach);
}

void TfrmNote::popOptionClick(QAction *item)
{
    const NoteEntry *e = m_state.notes.find(m_id);
    if (!e)
        return;
    // Works on a copy and flips the stored option, not the menu item's mark, so the book stays the
    // one place that decides. Going back to the default colours clears the flag and leaves the
    // stored colours in the copy as they are.
    NoteOptions o = e->options;
    if (item == popKeepOnTop)
        o.onTop = !o.onTop;
    else if (item == popAllWorkspaces)
        o.allWorkspaces = !o.allWorkspaces;
    else if (item == popDefaultColors)
        o.ownColours = false;
    m_state.notes.setOptions(m_id, o, ChangeSource::Typed);
}

void TfrmNote::setOptionsOfRestored(const NoteOptions &options)
{
    m_state.notes.setOptions(m_id, options, ChangeSource::Command);
}

void TfrmNote::popColorClick()
{
    const NoteEntry *e = m_state.notes.find(m_id);
    if (!e)
        return;
    const NoteOptions before = e->options;
    // The dialog works on a settings record: this note's colours in the settings' look.
    SettingsRecord colours = m_state.settings;
    if (before.ownColours) {
        colours.textColor = before.textColor;
        colours.noteColor = before.noteColor;
        colours.textColorIndex = quint8(CellShowing(before.textColor, 0));
        colours.noteColorIndex = quint8(CellShowing(before.noteColor, 0));
    }
    QPointer<TfrmNote> self(this);
    // Holds colours by reference so as to see what the dialog has put there, which means it must
    // not be called after popColorClick has returned.
    const auto apply = [this, self, before, &colours] {
        if (!self || !m_state.notes.find(m_id))
            return;
        // Read afresh rather than taken from before, so that other options changed while the
        // dialog was open are kept.
        NoteOptions o = m_state.notes.find(m_id)->options;
        // Compares with the colours the note showed when the dialog opened. A note on the default
        // colours becomes one with its own when another colour is picked, and goes back to the
        // defaults if the first colours are chosen again.
        const bool asBefore = colours.textColor == (before.ownColours ? before.textColor : m_state.settings.textColor)
                              && colours.noteColor == (before.ownColours ? before.noteColor : m_state.settings.noteColor);
        o.ownColours = asBefore ? before.ownColours : true;
        o.textColor = colours.textColor;
        o.noteColor = colours.noteColor;
        // Without own colours the fields go back to their initial values, so that no unused colour
        // lingers in the options.
        if (!o.ownColours) {
            o.textColor = NoteOptions{}.textColor;
            o.noteColor = NoteOptions{}.noteColor;
        }
        m_state.notes.setOptions(m_id, o, ChangeSource::Typed);
    };
    mnuColorClick(colours, apply, this, true);
    if (self && isVisible()) {
        raise();
        activateWindow();
    }
}

void TfrmNote::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_state.settings.style3D || !m_state.settings.dateTime)
        return;
    const MemoMargins &mm = m_state.memoMargins;
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // Measured from the memo's real height, so the line moves up when the alarm has its own line.
    // With a top margin of 9 and a height of 232 the memo covers rows 9 to 240, and the line is
    // drawn at 242.
    const int y = mm.top + txtNote->height() + 1;
    p.drawLine(mm.left, y, width() - mm.left, y);
}

} // namespace orvane
