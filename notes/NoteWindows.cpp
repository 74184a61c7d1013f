/*
 * Keeps a window for the notes in the book and dresses it from the settings. The book's added and
 * removed signals make and drop windows, and a change of options restyles that one note. Styling
 * takes two steps that share m_state: currentLook measures the label and stores the memo margins,
 * then applyToNotes reads them while it walks the slots. Windows are found by id in m_windows.
 */
#include "notes/NoteWindows.h"

#include "notes/Note.h"
#include "notes/NoteBook.h"
#include "notes/NotePopup.h"
#include "platform/Look.h"
#include "tools/Color.h"
#include "shared/ProgramState.h"
#include "tools/FontChoice.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>

#include <utility>

namespace orvane {

NoteWindows::NoteWindows(ProgramState &state, NoteList &list, QWidget &owner)
    : QObject(&owner), m_state(state), m_list(list), m_owner(owner), m_popup(new NotePopup(this))
{
    connect(&m_state.notes, &NoteBook::added, this, &NoteWindows::makeWindow);
    connect(&m_state.notes, &NoteBook::removed, this, &NoteWindows::dropWindow);
    connect(&m_state.notes, &NoteBook::changed, this, [this](NoteId id, NoteAspects what) {
        if (what & NoteAspect::Options) {
            const int s = m_state.notes.slotOf(id);
            applyToNotes(currentLook(), s, s);
        }
    });
}

NoteWindows::~NoteWindows()
{
    // The windows were given a reference to m_popup, a child that QObject's destructor deletes
    // after this body, so they have to go first.
    deleteWindows();
}

void NoteWindows::makeWindow(NoteId id)
{
    auto *w = new TfrmNote(m_state, *m_popup, id);
    w->setWindowIcon(noteIcon());
    // Registered before the styling below, because applyToNotes looks the window up through
    // windowOf and skips a slot without one.
    m_windows.insert(id, w);
    m_state.notes.setView(id, w);
    connect(w, &TfrmNote::listStatusChanged, this, &NoteWindows::listChanged);
    // Font, colours and scroll bars before anything is shown or laid out in it.
    const int s = m_state.notes.slotOf(id);
    ApplyViewSettings(s, s);
    emit created(w);
}

void NoteWindows::dropWindow(NoteId id)
{
    if (TfrmNote *w = m_windows.take(id)) {
        w->hide();
        // Deletion waits for the event loop, so a handler of this window that is still running can
        // finish. Lookups already find none.
        w->deleteLater();
    }
}

void NoteWindows::deleteWindows()
{
    // The map is emptied before the first delete, so a lookup made while a window dies finds null,
    // and a second call, such as the destructor's, has nothing to do.
    const auto windows = std::exchange(m_windows, {});
    for (TfrmNote *w : windows) {
        m_state.notes.setView(w->noteId(), nullptr);
        delete w;
    }
}

void NoteWindows::showArrived(NoteId id)
{
    TfrmNote *w = windowOf(id);
    if (!w)
        return;
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->showInState();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (QWidget *inUse = QApplication::activeWindow(); inUse && inUse != w)
        inUse->raise();
}

QIcon NoteWindows::noteIcon()
{
    // The window system is sent every size of a window's icon, for each window: for a
    // hundred notes the largest sizes cost more than the notes' text. Notes carry the sizes
    // a task bar or window list shows; the main window keeps them all.
    const QIcon full = m_owner.windowIcon();
    // The reduced icon is rebuilt only when the owner's icon has another cache key. With sizes 16,
    // 48 and 128 the notes get 16 and 48; an icon that lists no size up to 64 is used in full.
    if (full.cacheKey() != m_noteIconOf) {
        m_noteIconOf = full.cacheKey();
        m_noteIcon = QIcon();
        for (const QSize &size : full.availableSizes())
            if (size.width() <= NoteIconLargest && size.height() <= NoteIconLargest)
                m_noteIcon.addPixmap(full.pixmap(size, 1.0));
        if (m_noteIcon.isNull())
            m_noteIcon = full;
    }
    return m_noteIcon;
}

TfrmNote *NoteWindows::window(int slot) const
{
    return windowOf(m_state.notes.idAt(slot));
}

// Besides returning the look, this updates labelHeight and memoMargins in the shared state. With
// slot 1 empty the last measured height stays in use.
LookValues NoteWindows::currentLook()
{
    const SettingsRecord &rec = m_state.settings;
    if (m_state.notes.inUse(1)) {
        if (TfrmNote *note = window(1))
            m_state.labelHeight = quint8(note->lblDateTime->height() & 0xff);
    }
    const LookValues look = LookFor(rec.style3D, rec.dateTime, m_state.labelHeight);
    m_state.memoMargins = look.margins;
    return look;
}

void NoteWindows::ApplyViewSettings(int first, int last)
{
    const LookValues look = currentLook();
    // The owner's look follows the style alone; restyling the main window for every note
    // made or loaded repainted all of it.
    if (m_toldStyle3D != m_state.settings.style3D) {
        // Recorded before the signal, so a receiver that calls back in here is not told again. The
        // optional starts empty and differs from both styles, so the first call tells.
        m_toldStyle3D = m_state.settings.style3D;
        emit lookApplied(look);
    }
    applyToNotes(look, first, last);
}

void NoteWindows::applyToNotes(const LookValues &look, int first, int last)
{
    const SettingsRecord &rec = m_state.settings;
    const NoteBook &table = m_state.notes;
    const QColor textColor = ColorFromWindows(rec.textColor);
    const QColor noteColor = ColorFromWindows(rec.noteColor);
    const auto scroll = ScrollModeFor(rec.scrollBarMode);
    // Asked once per stored name: the loader comes here for every note.
    if (!m_familyKnown || m_familyOf != rec.fontName) {
        // m_familyKnown is needed beside the name: an empty stored name would equal the initial
        // m_familyOf and never be looked up.
        m_familyOf = rec.fontName;
        m_family = InstalledFamily(rec.fontName);
        m_familyKnown = true;
    }
    const QString family = m_family;

    // Slots count from 1: a first of 0 ends the loop at once, and last may lie past MaxNotes.
    for (int s = first; s >= 1 && s <= last && s <= MaxNotes; ++s) {
        if (!table.inUse(s))
            continue;
        TfrmNote *w = window(s);
        if (!w)
            continue;
        ApplyLook(w, rec.style3D);
        QFont font = w->txtNote->font();
        font.setFamily(family);
        // A size of zero or less keeps the size the memo already has.
        if (rec.fontSize > 0)
            font.setPointSize(rec.fontSize);
        font.setBold(rec.bold);
        font.setItalic(rec.italic);
        w->lblDateTime->move(m_state.memoMargins.left, w->lblDateTime->y());
        w->lblDateTime->setVisible(rec.dateTime);
        if (scroll) {
            w->txtNote->setVerticalScrollBarPolicy(scroll->vertical ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
            w->txtNote->setHorizontalScrollBarPolicy(scroll->horizontal ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
            w->txtNote->setLineWrapMode(scroll->wordWrap ? QPlainTextEdit::WidgetWidth
                                                         : QPlainTextEdit::NoWrap);
        }
        w->txtNote->setFont(font);
        const NoteOptions &own = table.slot(s).options;
        if (own.ownColours)
            w->applyColours(look, ColorFromWindows(own.textColor), ColorFromWindows(own.noteColor));
        else
            w->applyColours(look, textColor, noteColor);
        w->setDesktopReach({own.onTop, own.allWorkspaces, !rec.notesInTaskBar});
        w->FormResize();
    }
}

} // namespace orvane
