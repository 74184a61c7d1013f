/*
 * Searches the notes for a text, going from one to the next and round the ends, and selects or
 * replaces what it finds. The dialogs collect the text and options and emit signals; the
 * controller makes each kind on first use and answers by walking the slots from 1 to noteCount().
 * The selection or caret in a note is the search position, so a search resumes from where the user
 * or the last match left it. m_running blocks a second run while the first one processes events,
 * and a run stops when the number of notes changes.
 */
#include "tools/FindReplace.h"

#include "platform/FocusReturn.h"

#include "platform/Look.h"
#include "platform/Prompter.h"
#include "platform/ScreenFit.h"
#include "shared/NoteText.h"
#include "tools/FindText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int MaxSearchText = 255;

// textCursor() returns a copy, so the move shows only once the cursor is set back. Moving without
// KeepAnchor also drops the selection.
void setCaret(QPlainTextEdit *memo, int position)
{
    QTextCursor c = memo->textCursor();
    c.setPosition(position);
    memo->setTextCursor(c);
}

} // namespace

// Hands the current selection to FindInText() as the place to search from. On a match it selects
// exactly as many characters as the search text has: a text of 4 found at 5 selects 5 to 9, with
// the caret at 9. Without a match, or with an empty search text, the note's selection stays as it
// was.
bool FindInNote(QPlainTextEdit *memo, const QString &searchText, bool matchCase, bool down)
{
    if (searchText.isEmpty())
        return false;
    const QTextCursor sel = memo->textCursor();
    const int start = sel.selectionStart();
    const int p = FindInText(memo->toPlainText(), start, sel.selectionEnd() - start, searchText,
                             matchCase, down);
    if (p < 0)
        return false;
    QTextCursor c = memo->textCursor();
    c.setPosition(p);
    c.setPosition(p + int(searchText.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    return true;
}

// Builds either kind from one layout: Find gets the direction box, Replace the second field and
// two more buttons. Widgets of the other kind are not created, which is why replaceText(), down()
// and updateButtons() test their pointers.
FindReplaceDialog::FindReplaceDialog(Kind kind, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    const bool find = kind == Kind::Find;
    setObjectName(find ? QStringLiteral("dlgFind") : QStringLiteral("dlgReplace"));
    setWindowTitle(find ? tr("Find") : tr("Replace"));
    // The notes stay usable while the dialog is open, so the selection can change between two
    // searches.
    setModal(false);
    setSizeGripEnabled(false);

    auto *fields = new QGridLayout;
    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    m_findWhat = new QLineEdit(this);
    m_findWhat->setObjectName(QStringLiteral("txtFindWhat"));
    m_findWhat->setMaxLength(MaxSearchText);
    findLabel->setBuddy(m_findWhat);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findWhat, 0, 1);
    if (!find) {
        auto *replaceLabel = new QLabel(tr("Re&place with:"), this);
        m_replaceWith = new QLineEdit(this);
        m_replaceWith->setObjectName(QStringLiteral("txtReplaceWith"));
        m_replaceWith->setMaxLength(MaxSearchText);
        replaceLabel->setBuddy(m_replaceWith);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(m_replaceWith, 1, 1);
    }

    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("chkMatchCase"));
    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase, 0, Qt::AlignBottom);
    if (find) {
        auto *direction = new QGroupBox(tr("Direction"), this);
        m_up = new QRadioButton(tr("&Up"), direction);
        m_up->setObjectName(QStringLiteral("optUp"));
        m_down = new QRadioButton(tr("&Down"), direction);
        m_down->setObjectName(QStringLiteral("optDown"));
        m_down->setChecked(true);
        auto *dl = new QHBoxLayout(direction);
        dl->addWidget(m_up);
        dl->addWidget(m_down);
        options->addWidget(direction);
    }
    options->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    left->addLayout(options);

    auto *buttons = new QVBoxLayout;
    m_findNext = new QPushButton(tr("&Find Next"), this);
    m_findNext->setObjectName(QStringLiteral("btnFindNext"));
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    connect(m_findNext, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    if (!find) {
        m_replace = new QPushButton(tr("&Replace"), this);
        m_replace->setObjectName(QStringLiteral("btnReplace"));
        m_replaceAll = new QPushButton(tr("Replace &All"), this);
        m_replaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
        buttons->addWidget(m_replace);
        buttons->addWidget(m_replaceAll);
        connect(m_replace, &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
        connect(m_replaceAll, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    }
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Closing only hides the dialog. The controller keeps it, so text and options are still there
    // the next time it opens.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    // Ties the dialog to its size hint, so it follows its contents and the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Where the row of options makes the dialog wider than the screen, the direction
    // stands under the case box.
    if (sizeHint().width() > RoomOnScreen(this).width())
        options->setDirection(QBoxLayout::TopToBottom);

    connect(m_findWhat, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    updateButtons();
    // The note that comes to the front takes the focus for a moment; the news stays until the
    // user moves on inside the dialog, so that it is read when the focus comes back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // When a note takes the focus, the new window is not this one; when the focus returns, the
        // old widget is not the announced one. Both cases keep the news, and only a move from the
        // announced widget to another in this dialog clears it.
        if (old && old == m_announced && now && now->window() == this)
            clearAnnouncement();
    });
}

QString FindReplaceDialog::findText() const { return m_findWhat->text(); }
// A one-line field still takes in pasted line breaks and control characters: they go into
// a note only as its text holds them.
QString FindReplaceDialog::replaceText() const
{
    return m_replaceWith ? TextForNote(m_replaceWith->text()) : QString();
}
bool FindReplaceDialog::matchCase() const { return m_matchCase->isChecked(); }
// The Replace dialog has no direction buttons and always searches down.
bool FindReplaceDialog::down() const { return !m_up || !m_up->isChecked(); }

void FindReplaceDialog::setStyle3D(bool style3D) { ApplyLook(this, style3D); }

// Puts the news into the accessible description of the widget that has the dialog's focus, or of
// Find Next if there is none. The earlier news is cleared first; otherwise it would be saved as
// the description to restore later.
void FindReplaceDialog::announce(const QString &text)
{
    clearAnnouncement();
    QWidget *w = focusWidget();
    if (!w || w->window() != this)
        w = m_findNext;
    m_announced = w;
    m_descriptionBefore = w->accessibleDescription();
    w->setAccessibleDescription(text);
}

void FindReplaceDialog::hideEvent(QHideEvent *event)
{
    clearAnnouncement();
    QDialog::hideEvent(event);
}

// Does nothing when no news is set, so it may be called at any time.
void FindReplaceDialog::clearAnnouncement()
{
    if (m_announced)
        m_announced->setAccessibleDescription(m_descriptionBefore);
    m_announced = nullptr;
}

void FindReplaceDialog::updateButtons()
{
    const bool any = !m_findWhat->text().isEmpty();
    m_findNext->setEnabled(any);
    if (m_replace) {
        m_replace->setEnabled(any);
        m_replaceAll->setEnabled(any);
    }
}

// Only references to the notes and the prompter are kept, so both must outlive the controller,
// which belongs to the dialog parent.
FindReplaceController::FindReplaceController(SearchNotes &notes, Prompter &prompter,
                                             QWidget *dialogParent)
    : QObject(dialogParent), m_notes(notes), m_prompter(prompter), m_dialogParent(dialogParent)
{
}

FindReplaceDialog *FindReplaceController::dialog(FindReplaceDialog::Kind kind)
{
    const bool find = kind == FindReplaceDialog::Kind::Find;
    // A reference to the member itself, so that the assignment below stores the new dialog and
    // later calls return the same one.
    FindReplaceDialog *&made = find ? m_find : m_replace;
    if (made)
        return made;
    made = new FindReplaceDialog(kind, m_dialogParent);
    made->setStyle3D(m_style3D);
    FindReplaceDialog *d = made;
    connect(d, &FindReplaceDialog::findNext, this, [this, d] { dlgFindFind(d); });
    if (!find) {
        connect(d, &FindReplaceDialog::replaceOne, this, [this] { dlgReplaceReplace(false); });
        connect(d, &FindReplaceDialog::replaceAll, this, [this] { dlgReplaceReplace(true); });
    }
    return made;
}

void FindReplaceController::mnuEditFindClick(bool replace)
{
    if (m_notes.noteCount() <= 0)
        return;
    FindReplaceDialog *open = replace ? replaceDialog() : findDialog();
    // Read from the member and not through dialog(), which would create the other dialog just to
    // close it.
    FindReplaceDialog *other = replace ? m_find : m_replace;
    if (other)
        other->close();
    open->setStyle3D(m_style3D);
    open->show();
    open->raise();
    open->activateWindow();
}

void FindReplaceController::setStyle3D(bool style3D)
{
    // Remembered as well as applied, because a dialog not yet made takes its look from here.
    m_style3D = style3D;
    for (FindReplaceDialog *d : {m_find, m_replace})
        if (d)
            d->setStyle3D(style3D);
}

void FindReplaceController::closeDialogs()
{
    for (FindReplaceDialog *d : {m_find, m_replace})
        if (d)
            d->close();
}

// Slots count from 1. With 4 notes a current slot of 0 or 5 becomes 1, and the notes are told so.
// Callers make sure first that there is at least one note.
int FindReplaceController::startSlot()
{
    int slot = m_notes.currentSlot();
    if (slot < 1 || slot > m_notes.noteCount()) {
        slot = 1;
        m_notes.setCurrentSlot(slot);
    }
    return slot;
}

// The loops wrap their slot numbers at the count read at the start, so they must stop once it no
// longer holds.
bool FindReplaceController::notesUnchanged(int count) const
{
    return m_notes.noteCount() == count;
}

void FindReplaceController::notFound(const QString &searchText, FindReplaceDialog *asking)
{
    m_replaceAll = false;
    // Becomes null if the dialog is deleted in the meantime, and the focus step is then skipped.
    QPointer<FindReplaceDialog> dialog(asking);
    m_prompter.message(MessageKind::Information,
                       tr("Could not find \"") + searchText
                           + tr("\" in any note."));
    // Back to the dialog the user searched from: the window manager would hand the focus
    // to some note, where the next Enter (Find Next again) would edit it.
    if (dialog)
        ReturnFocusTo(dialog);
}

// Needs the match to be selected already, since it reads the line at the start of the selection.
// The line has its white space collapsed and is cut to 120 characters.
void FindReplaceController::announceMatch(FindReplaceDialog *asking, QPlainTextEdit *memo)
{
    const QTextCursor c = memo->textCursor();
    const QString line = memo->document()->findBlock(c.selectionStart()).text().simplified().left(120);
    asking->announce(tr("Found in %1: %2").arg(memo->window()->windowTitle().trimmed(), line));
}

// Searches the current note from its selection, then the others in turn, and at last the first one
// again from its far end. With 3 notes, starting at 2 and going down, the order is 2, 3, 1, 2; the
// fourth miss makes visits 4, more than 3, and ends the search.
void FindReplaceController::dlgFindFind(FindReplaceDialog *asking)
{
    if (m_running || !asking)
        return;
    asking->clearAnnouncement();
    const int count = m_notes.noteCount();
    if (count <= 0)
        return;
    const QString text = asking->findText();
    const bool matchCase = asking->matchCase();
    const bool down = asking->down();
    QPointer<FindReplaceDialog> dialog(asking);
    m_running = true;
    int slot = startSlot();
    int visits = 0;
    for (;;) {
        QPointer<QPlainTextEdit> memo = m_notes.memo(slot);
        if (!memo)
            break;
        if (FindInNote(memo, text, matchCase, down)) {
            m_notes.bringToFront(slot);
            if (dialog) {
                // Bringing the note forward may take the focus with it; the dialog takes it back,
                // so that Enter means Find Next again.
                dialog->raise();
                dialog->activateWindow();
                if (memo)
                    announceMatch(dialog, memo);
            }
            break;
        }
        // Leaves no selection behind in a note that is being left without a match.
        setCaret(memo, memo->textCursor().selectionStart());
        if (down)
            slot = slot >= count ? 1 : slot + 1;
        else
            slot = slot <= 1 ? count : slot - 1;
        m_notes.setCurrentSlot(slot);
        if (QPlainTextEdit *next = m_notes.memo(slot)) {
            if (down)
                setCaret(next, 0);
            else
                setCaret(next, next->document()->characterCount() - 1);
        }
        if (++visits > count) {
            notFound(text, dialog);
            break;
        }
        // Lets the program repaint and react during a long search. Notes can be closed or opened
        // here, hence the check that follows and the guarded memo pointer.
        QCoreApplication::processEvents();
        if (!notesUnchanged(count))
            break;
    }
    // Every way out of the loop is a break, so this line is reached. A return from inside would
    // leave the flag set and block later searches.
    m_running = false;
}

void FindReplaceController::dlgReplaceReplace(bool all)
{
    if (m_running)
        return;
    const int count = m_notes.noteCount();
    if (count <= 0)
        return;
    if (all) {
        runReplaceAll();
        return;
    }
    const int slot = startSlot();
    QPlainTextEdit *memo = m_notes.memo(slot);
    if (!memo)
        return;
    // A single Replace works on the selection in the current note and does nothing without one. It
    // does not search on; that is left to Find Next.
    QTextCursor c = memo->textCursor();
    if (!c.hasSelection())
        return;
    c.insertText(m_replace->replaceText());
    memo->setTextCursor(c);
}

// Every match of a note is replaced in one edit: the note's text is built once, so the run
// stays linear in the length of all notes, and a replacement is never searched again.
void FindReplaceController::runReplaceAll()
{
    const int count = m_notes.noteCount();
    const QString text = m_replace->findText();
    const QString replacement = m_replace->replaceText();
    const bool matchCase = m_replace->matchCase();
    const int len = int(text.size());
    m_running = true;
    m_replaceAll = true;
    int slot = startSlot();
    // The run starts at the top of the current note, wherever the caret was, so that the note is
    // covered whole.
    if (QPlainTextEdit *memo = m_notes.memo(slot))
        setCaret(memo, 0);
    int visits = 0;
    bool firstStep = true;
    while (m_replaceAll) {
        QPointer<QPlainTextEdit> memo = m_notes.memo(slot);
        // With an empty search text lastEnd would not move past a match, so the inner loop could
        // run on without end.
        if (!memo || len == 0)
            break;
        const QString old = memo->toPlainText();
        const QTextCursor sel = memo->textCursor();
        int from = sel.selectionEnd();
        const int firstMatch = FindInText(old, sel.selectionStart(),
                                          from - sel.selectionStart(), text, matchCase, true);
        if (firstMatch >= 0) {
            QString middle;
            int p = firstMatch;
            int lastEnd = firstMatch;
            // Collects everything from the first match to the last. In "a cat, cat" with "dog" for
            // "cat" the matches are at 2 and 7, middle becomes "dog, dog" and lastEnd 10, so
            // positions 2 to 10 are replaced. Text before and after is not touched.
            while (p >= 0) {
                middle += QStringView(old).mid(lastEnd, p - lastEnd);
                middle += replacement;
                lastEnd = p + len;
                // Searches the old text, whose positions stay valid because the note is edited
                // only after the loop.
                p = FindInText(old, lastEnd, 0, text, matchCase, true);
            }
            QTextCursor edit(memo->document());
            // Makes the whole replacement in this note a single step for undo.
            edit.beginEditBlock();
            edit.setPosition(firstMatch);
            edit.setPosition(lastEnd, QTextCursor::KeepAnchor);
            edit.insertText(middle);
            edit.endEditBlock();
            setCaret(memo, firstMatch + int(middle.size()));
            m_replace->raise();
        } else {
            setCaret(memo, sel.selectionStart());
        }
        // The first step of a run counts, and so does every move to the next note.
        if (firstStep && firstMatch >= 0)
            ++visits;
        // With 3 notes and a match in the first, visits goes 2, 3, 4 and the run ends after one
        // round. Without a match there it goes 1, 2, 3, 4, and the first note is looked at once
        // more.
        ++visits;
        firstStep = false;
        slot = slot >= count ? 1 : slot + 1;
        m_notes.setCurrentSlot(slot);
        if (QPlainTextEdit *next = m_notes.memo(slot))
            setCaret(next, 0);
        if (visits > count) {
            notFound(text, m_replace);
            break;
        }
        QCoreApplication::processEvents();
        if (!notesUnchanged(count))
            break;
    }
    // Both flags are cleared on every way out of the loop, so that the next search or replacement
    // can start.
    m_replaceAll = false;
    m_running = false;
}

} // namespace orvane

#include "moc_FindReplace.cpp"
