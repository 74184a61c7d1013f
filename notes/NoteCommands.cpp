/*
 * Carries out the commands that create, import, delete and arrange notes, keeping in step the book
 * in ProgramState, the windows found by slot or id, and the files behind NoteStore. A delete runs
 * through deleteNote, which asks and lets keepDeleted save the note, into removeNote, which also
 * serves deletes made elsewhere. Showing and cascading share one bracket: list painting held and
 * layout off, windows changed, then both restored and FormResize run over the windows. Ids are
 * carried across prompts because slots can shift.
 */
#include "notes/NoteCommands.h"

#include "platform/Log.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteCaption.h"
#include "notes/NoteStore.h"
#include "shared/NoteText.h"
#include "notes/NoteWindows.h"
#include "notes/ScreenRescue.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <new>

namespace orvane {

namespace {

// Qt's name filters accept character sets, so each letter turns into a pair: "*.TXT" gives
// "*.[Tt][Xx][Tt]", while the star and dot pass unchanged.
QString CaseBlind(const QString &pattern)
{
    QString out;
    for (QChar c : pattern) {
        if (c.isLetter())
            out += u'[' + c.toUpper() + c.toLower() + u']';
        else
            out += c;
    }
    return out;
}

// Qt keeps override cursors on a stack, so the destructor must undo exactly one push; tying it to
// a scope does that on every way out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QStringList ImportNameFilters()
{
    return {QCoreApplication::translate("orvane::NoteCommands", "Text Files (TXT) (%1)").arg(CaseBlind(QStringLiteral("*.TXT"))),
            QCoreApplication::translate("orvane::NoteCommands", "ASCII Files (ASC) (%1)").arg(CaseBlind(QStringLiteral("*.ASC"))),
            QCoreApplication::translate("orvane::NoteCommands", "All Files (*)")};
}

QString DeleteQuestion(const QString &itemText)
{
    // The cut falls on the finished string, so an overlong item loses its end and the closing
    // quote, not the question.
    return (QCoreApplication::translate("orvane::NoteCommands", "Are you sure you want to delete\n\"") + itemText + u'"').left(255);
}

NoteCommands::NoteCommands(ProgramState &state, NoteWindows &windows, NoteStore &store)
    : m_state(state), m_windows(windows), m_store(store)
{
}

std::optional<QString> NoteCommands::runOpenDialog()
{
    if (chooseFile)
        return chooseFile();
    QFileDialog dlg(&m_windows.owner(), QCoreApplication::translate("orvane::NoteCommands", "Open a File"));
    dlg.setObjectName(QStringLiteral("dlgOpen"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setNameFilters(ImportNameFilters());
    dlg.selectNameFilter(ImportNameFilters().first());
    dlg.setDefaultSuffix(QStringLiteral("TXT"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

NoteBook &NoteCommands::book() const
{
    return m_state.notes;
}

void NoteCommands::takeFocus() const
{
    if (focusList)
        focusList();
}

void NoteCommands::holdPainting(bool held) const
{
    if (holdListPainting)
        holdListPainting(held);
}

TfrmNote *NoteCommands::newNote()
{
    NoteBook &t = m_state.notes;
    takeFocus();
    if (t.isFull()) {
        m_state.prompter.message(MessageKind::Information,
                                 QCoreApplication::translate("orvane::NoteCommands", "The maximum number of Notes has been reached."));
        return nullptr;
    }
    // Declared outside the try so that the handler can take out a note whose window failed
    // halfway; it is still 0 when add itself ran out of memory.
    NoteId id = 0;
    try {
        // Taken first: making the window resizes it, which moves the place of the next note.
        const QRect bounds = t.newNoteBounds;
        id = t.add(m_state.clock.now());
        TfrmNote *w = m_windows.windowOf(id);
        w->setOuterBounds(bounds);
        w->show();
        w->txtNote->setPlainText(QStringLiteral(" "));
        w->txtNote->setPlainText(QString());
        w->activateWindow();
        w->txtNote->setFocus();
        m_windows.announceListChange();
        w->hintAndAlarmRefresh();
        return w;
    } catch (const std::bad_alloc &) {
        qCWarning(lcNotes, "out of memory while making note %d", t.count());
        t.remove(id);
        m_state.prompter.message(MessageKind::Error, QCoreApplication::translate("orvane::NoteCommands", "Could not create another Note."));
        return nullptr;
    }
}

void NoteCommands::importFile()
{
    takeFocus();
    // Checked before the dialog opens, so that nobody picks a file there is no room for; newNote
    // checks again once the choice is made.
    if (m_state.notes.isFull()) {
        m_state.prompter.message(MessageKind::Error,
                                 QCoreApplication::translate("orvane::NoteCommands", "The maximum number of 100 Notes has been reached."));
        return;
    }
    const std::optional<QString> path = runOpenDialog();
    if (!path)
        return;
    const QFileInfo info(*path);
    if (info.isFile()) {
        // The limit counts bytes on disk and includes its own value: a file of 32767 bytes is
        // read, one of 32768 is refused.
        if (info.size() <= ImportSizeLimit) {
            QFile f(*path);
            const bool readable = f.open(QIODevice::ReadOnly);
            const QByteArray bytes = readable ? f.readAll() : QByteArray();
            // The note is made only after the file has opened, so an unreadable file leaves no
            // empty note behind.
            if (TfrmNote *w = readable ? newNote() : nullptr) {
                w->txtNote->setPlainText(TextForNote(ReadTextLines(bytes).join(u'\n')));
                w->txtNote->setFocus();
            }
        } else {
            m_state.prompter.message(MessageKind::Error,
                info.absoluteFilePath() + u'\n'
                    + QCoreApplication::translate("orvane::NoteCommands", "is too large to be imported. Maximum size is 32767 Bytes"));
        }
    }
    m_windows.announceListChange();
}

void NoteCommands::deleteNote(NoteId id)
{
    NoteBook &t = m_state.notes;
    const int s = t.slotOf(id);
    if (!s)
        return;
    t.currentSlot = s;
    const QString text = t.text(s);
    if (!text.isEmpty()) {
        const MessageAnswer a = m_state.prompter.message(
            MessageKind::Confirmation, DeleteQuestion(NoteCaption(text)), MessageButtons::YesCancel);
        if (a != MessageAnswer::Yes)
            return;
    }
    // An empty note skips the question but not this step. The slot is looked up afresh, as the
    // book may have changed while the question stood open.
    if (keepDeleted && !keepDeleted({t.slotOf(id)}))
        return;
    removeNote(id, Removal::Here);
}

void NoteCommands::removeNote(NoteId id, Removal removal)
{
    NoteBook &t = m_state.notes;
    if (!t.slotOf(id))
        return;
    // A note that another machine deleted is kept as a delete here keeps it; should that
    // fail, it stays open rather than be lost.
    if (removal == Removal::Elsewhere && keepDeleted && !keepDeleted({t.slotOf(id)}))
        return;
    // keepDeleted is injected and may alter the book, so the slot is not carried over from before
    // it.
    const int s = t.slotOf(id);
    if (!s)
        return;
    // The store runs before the book drops the note, so slot and count still describe the
    // numbering with this note in it: deleting slot 2 of 5 passes 2 and 5.
    if (removal == Removal::Here)
        m_store.deleteAndRenumber(s, t.count());
    t.remove(id);
    m_windows.announceListChange();
}

void NoteCommands::setMemosVisible(bool visible)
{
    for (int s = 1; s <= m_state.notes.count(); ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->txtNote->setVisible(visible);
}

void NoteCommands::hideAll()
{
    m_state.notes.listKey = false;
    WaitCursor busy;
    for (int s = 1; s <= m_state.notes.count(); ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->hide();
    QApplication::processEvents();
}

void NoteCommands::showAll()
{
    NoteBook &t = m_state.notes;
    t.listKey = false;
    WaitCursor busy;
    t.layout = false;
    setMemosVisible(false);
    holdPainting(true);
    for (int s = 1; s <= t.count(); ++s) {
        TfrmNote *w = m_windows.window(s);
        if (!w || !t.inUse(s))
            continue;
        // Windows already on screen are left alone, a maximized one included; a hidden one comes
        // back in the normal state even if it was maximized when hidden.
        if (w->isMinimized() || w->isHidden()) {
            w->setWindowState(Qt::WindowNoState);
            w->show();
            w->raise();
        }
    }
    setMemosVisible(true);
    // layout goes back on before the FormResize pass, which also covers the windows the loop above
    // left alone.
    t.layout = true;
    holdPainting(false);
    for (int s = 1; s <= t.count(); ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->FormResize();
    m_windows.announceListChange();
    QApplication::processEvents();
}

void NoteCommands::cascadeAll()
{
    // The virtual geometry spans all screens of the desktop, so the cascade is laid out over their
    // united area.
    cascadeOnto(QGuiApplication::primaryScreen()->virtualGeometry(), false);
}

void NoteCommands::bringAllHere(const QRect &area)
{
    cascadeOnto(area, true);
}

void NoteCommands::cascadeOnto(const QRect &area, bool fit)
{
    NoteBook &t = m_state.notes;
    t.listKey = false;
    WaitCursor busy;
    holdPainting(true);
    t.layout = false;
    for (int s = 1; s <= t.count(); ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->hide();
    setMemosVisible(false);
    QApplication::processEvents();
    // The two lists run in parallel, and slots without a window are skipped in both. An index here
    // is therefore not slot minus one: with no window for slot 2, index 1 is slot 3.
    QList<TfrmNote *> notes;
    QList<QSize> sizes;
    for (int s = 1; s <= t.count(); ++s) {
        if (TfrmNote *w = m_windows.window(s)) {
            w->setWindowState(Qt::WindowNoState);
            notes.append(w);
            sizes.append(w->restoredBounds().size());
        }
    }
    const QList<QRect> bounds = CascadeBounds(sizes, area, m_state.cascadeStep, fit);
    for (qsizetype i = 0; i < notes.size(); ++i)
        notes[i]->setOuterBounds(bounds[i]);
    QApplication::processEvents();
    // Raising in slot order leaves the last note on top of the cascade.
    for (int s = 1; s <= t.count(); ++s) {
        if (TfrmNote *w = m_windows.window(s)) {
            w->show();
            w->raise();
        }
    }
    setMemosVisible(true);
    holdPainting(false);
    m_windows.announceListChange();
    t.layout = true;
    for (int s = 1; s <= t.count(); ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->FormResize();
    QApplication::processEvents();
}

void NoteCommands::deleteAll()
{
    NoteBook &t = m_state.notes;
    const MessageAnswer a = m_state.prompter.message(
        MessageKind::Confirmation, QCoreApplication::translate("orvane::NoteCommands", "Are you sure you want to delete all Notes?"),
        MessageButtons::YesCancel);
    if (a != MessageAnswer::Yes)
        return;
    // Taken while the book still holds its notes: after removeAll it would read 0, and the store
    // is told how many there were.
    const int count = t.count();
    if (keepDeleted) {
        QList<int> noteSlots;
        for (int i = 1; i <= count; ++i)
            noteSlots.append(i);
        if (!keepDeleted(noteSlots))
            return;
    }
    t.removeAll();
    m_store.deleteAll(count);
    // Back to the rectangle a fresh NoteBook starts with, since no note is left to place the next
    // one by.
    t.newNoteBounds = QRect(0, 0, 400, 300);
    m_windows.announceListChange();
}

} // namespace orvane
