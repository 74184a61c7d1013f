/*
 * Shows the notes as rows and converts between the caller's numbers from 1 and Qt's rows from 0,
 * so note 3 is row 2. Numbers outside the list do no harm. Key presses go to Qt first; comparing
 * the selection before and after tells whether they moved it.
 */
#include "notes/NoteList.h"

#include "shared/Pictures.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace orvane {

NoteList::NoteList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    verticalScrollBar()->setAccessibleName(tr("Vertical scroll bar"));
    horizontalScrollBar()->setAccessibleName(tr("Horizontal scroll bar"));
}

void NoteList::append(const QString &text)
{
    static const QIcon leaf(NoteListPicture());
    auto *item = new QListWidgetItem(leaf, text);
    item->setSizeHint(QSize(0, 18));
    addItem(item);
}

void NoteList::replace(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index - 1))
        it->setText(text);
}

void NoteList::remove(int index)
{
    // takeItem() gives up ownership, so the item is deleted here; outside the list it returns null
    // and nothing happens.
    delete takeItem(index - 1);
}

void NoteList::clearItems()
{
    clear();
}

QString NoteList::itemText(int index) const
{
    const QListWidgetItem *it = item(index - 1);
    return it ? it->text() : QString();
}

int NoteList::selectedIndex() const
{
    // Not the current row: that can stay set after clearSelection().
    const QList<QListWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? 0 : row(sel.first()) + 1;
}

void NoteList::select(int index)
{
    if (index < 1 || index > count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index - 1, QItemSelectionModel::ClearAndSelect);
}

void NoteList::suspendRepaint(bool suspended)
{
    setUpdatesEnabled(!suspended);
}

void NoteList::keyPressEvent(QKeyEvent *event)
{
    // A key that leaves the selection alone, such as Down on the last row, emits nothing.
    const int before = selectedIndex();
    QListWidget::keyPressEvent(event);
    if (selectedIndex() != before)
        emit selectionMovedByKey();
}

void NoteList::keyReleaseEvent(QKeyEvent *event)
{
    QListWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit keyReleased(event->key());
}

} // namespace orvane
