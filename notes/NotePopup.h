#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QPoint;

namespace orvane {

class TfrmNote;

// The one pop-up menu of all note windows. Each note keeps its own items (their shortcuts
// work in its window, their handlers act on it); the menu shows the items of the note it
// is opened on, and asks that note to set their states as it opens.
class NotePopup : public QObject
{
    Q_OBJECT
public:
    explicit NotePopup(QObject *parent = nullptr);
    ~NotePopup() override;

    QMenu *menu() const { return m_menu; }
    QMenu *editMenu() const { return m_edit; }
    TfrmNote *target() const { return m_target; }

    // Shows the menu at pos (global) with the items of note.
    void openFor(TfrmNote *note, const QPoint &pos);
    // The note is going: the menu must not go with it, nor keep its items.
    void release(TfrmNote *note);

private:
    void fillFor(TfrmNote *note);

    QMenu *m_menu = nullptr;
    QMenu *m_edit = nullptr;
    QPointer<TfrmNote> m_target;
};

} // namespace orvane
