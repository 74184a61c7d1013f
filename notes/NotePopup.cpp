/*
 * Serves all notes with one context menu, filled with the actions of the note it is opened for.
 * While in use it is a child of that note's window, and m_target names the note whose actions it
 * holds. The actions stay the note's property, so release() must be called before a note is
 * destroyed.
 */
#include "notes/NotePopup.h"

#include "notes/Note.h"
#include "notes/NoteTextActions.h"

#include <QAction>
#include <QMenu>

namespace orvane {

NotePopup::NotePopup(QObject *parent) : QObject(parent)
{
    // Created without a parent, so the destructor deletes it; m_edit is its child and goes with
    // it.
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("popMain"));
    m_edit = new QMenu(TfrmNote::tr("&Edit"), m_menu);
    m_edit->setObjectName(QStringLiteral("popEdit"));
    // Runs at every opening, also when the same note's menu is opened again without being
    // refilled.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_target)
            m_target->popMainPopup();
    });
}

NotePopup::~NotePopup()
{
    delete m_menu;
}

void NotePopup::fillFor(TfrmNote *note)
{
    // Separators belong to the menu and go with clear(); the items belong to their note.
    m_menu->clear();
    m_edit->clear();
    m_menu->addActions(note->popText->items());
    m_menu->addAction(note->popMainWindow);
    m_menu->addSeparator();
    m_menu->addActions({note->popNewQuickNote, note->popOpenQuickNote, note->popDelQuickNote,
                        note->popPrintQuickNote, note->popSetAlarm});
    m_menu->addSeparator();
    m_menu->addActions({note->popKeepOnTop, note->popAllWorkspaces, note->popColor, note->popDefaultColors});
    m_menu->addSeparator();
    m_menu->addMenu(m_edit);
    m_edit->addActions({note->popEditCut, note->popEditCopy, note->popEditPaste});
    m_edit->addSeparator();
    m_edit->addAction(note->popEditSelectAll);
    m_edit->addSeparator();
    m_edit->addActions({note->popEditFind, note->popEditReplace});
    m_menu->addSeparator();
    m_menu->addActions({note->popHideAll, note->popShowAll, note->popCascadeAll, note->popDeleteAll});
    m_menu->addActions(note->popExtra);
    m_menu->addSeparator();
    m_menu->addAction(note->popExit);
    m_target = note;
}

void NotePopup::openFor(TfrmNote *note, const QPoint &pos)
{
    if (m_target != note) {
        m_menu->hide();
        fillFor(note);
        // Parented to the note's window, as a menu of that window.
        m_menu->setParent(note, m_menu->windowFlags());
    }
    m_menu->popup(pos);
}

void NotePopup::release(TfrmNote *note)
{
    // Takes the menu out of the note's window first; as a child it would be deleted together with
    // the note.
    if (m_menu->parentWidget() == note) {
        m_menu->hide();
        m_menu->setParent(nullptr, m_menu->windowFlags());
    }
    if (m_target == note) {
        m_menu->clear();
        m_edit->clear();
        m_target = nullptr;
    }
}

} // namespace orvane
