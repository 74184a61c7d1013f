/*
 * Shows the deleted notes as rows of a tree widget and hands back the one to restore; it reads and
 * changes no files itself. The constructor fills the rows from the list it takes over. The Restore
 * button or an activated row then stores the index of the current row and accepts the dialog,
 * after which the caller asks chosen() for the note.
 */
#include "notes/DeletedNotesDialog.h"

#include "platform/DateTime.h"
#include "platform/ScreenFit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvane {

DeletedNotesDialog::DeletedNotesDialog(QList<DeletedNote> notes, const QStringList &presentTexts, QWidget *parent)
    : QDialog(parent), m_notes(std::move(notes))
{
    setObjectName(QStringLiteral("frmDeletedNotes"));
    setWindowTitle(tr("Deleted Notes"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblDeleted = new QLabel(tr("Deleted notes are kept for %1 days.").arg(DeletedKeepDays), this);
    lblDeleted->setObjectName(QStringLiteral("lblDeleted"));

    lstDeleted = new QTreeWidget(this);
    lstDeleted->setObjectName(QStringLiteral("lstDeleted"));
    lstDeleted->setAccessibleName(tr("Deleted notes"));
    lstDeleted->setRootIsDecorated(false);
    lstDeleted->setUniformRowHeights(true);
    lstDeleted->setAllColumnsShowFocus(true);
    lstDeleted->setHeaderLabels({tr("Caption"), tr("Deleted"), tr("First lines"), tr("Among your notes")});
    lblDeleted->setBuddy(lstDeleted);
    // Rows are added in list order and sorting stays off, so row n shows m_notes.at(n).
    // btnRestoreClick relies on this: with sortable columns it would pick the wrong note.
    for (const DeletedNote &n : std::as_const(m_notes)) {
        auto *item = new QTreeWidgetItem(lstDeleted);
        item->setText(0, n.name.caption);
        item->setText(1, DisplayPattern(n.name.deletedAt));
        item->setText(2, n.firstLines(3).join(QStringLiteral(" / ")));
        item->setToolTip(2, n.firstLines(10).join(u'\n'));
        // Whole texts are compared, so a present note that differs by one character does not
        // count.
        item->setText(3, presentTexts.contains(n.note.text) ? tr("yes") : QString());
    }
    for (int c = 0; c < 4; ++c)
        lstDeleted->resizeColumnToContents(c);
    // Caps the two columns of free text after they were fitted: a width of 500 becomes 240 for the
    // caption, one of 100 stays.
    lstDeleted->setColumnWidth(0, qMin(lstDeleted->columnWidth(0), 240));
    lstDeleted->setColumnWidth(2, qMin(lstDeleted->columnWidth(2), 320));

    btnRestore = new QPushButton(tr("&Restore"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setAccessibleName(tr("Restore"));
    btnRestore->setDefault(true);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAccessibleName(tr("Close"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDeleted);
    layout->addWidget(lstDeleted, 1);
    layout->addLayout(buttons);
    setTabOrder(lstDeleted, btnRestore);
    setTabOrder(btnRestore, btnClose);

    connect(btnRestore, &QPushButton::clicked, this, &DeletedNotesDialog::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstDeleted, &QTreeWidget::itemActivated, this, &DeletedNotesDialog::btnRestoreClick);
    connect(lstDeleted, &QTreeWidget::currentItemChanged, this, &DeletedNotesDialog::selectionChanged);
    if (lstDeleted->topLevelItemCount() > 0)
        lstDeleted->setCurrentItem(lstDeleted->topLevelItem(0));
    // With an empty list no current item is set and no signal comes, so this call is what disables
    // Restore.
    selectionChanged();
    lstDeleted->setFocus();
    resize(SizeOnScreen(this, QSize(640, 340)));
}

const DeletedNote *DeletedNotesDialog::chosen() const
{
    // The pointer leads into the dialog's own list: use or copy the note before the dialog is
    // destroyed.
    return m_chosen >= 0 ? &m_notes.at(m_chosen) : nullptr;
}

void DeletedNotesDialog::selectionChanged()
{
    btnRestore->setEnabled(lstDeleted->currentItem() != nullptr);
}

void DeletedNotesDialog::btnRestoreClick()
{
    QTreeWidgetItem *item = lstDeleted->currentItem();
    if (!item)
        return;
    // Set before accept() ends the dialog, so that chosen() already answers when the caller goes
    // on.
    m_chosen = lstDeleted->indexOfTopLevelItem(item);
    accept();
}

} // namespace orvane
