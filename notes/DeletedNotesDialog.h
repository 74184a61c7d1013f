#pragma once

#include "notes/DeletedNotes.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvane {

// The list of deleted notes: caption, deletion time and first lines, newest first.
// Restore ends it with the chosen note; Close and Esc end it with none. A note whose
// text is among the present notes (restored before, or brought back by a recovery) is
// marked so.
class DeletedNotesDialog : public QDialog
{
    Q_OBJECT
public:
    DeletedNotesDialog(QList<DeletedNote> notes, const QStringList &presentTexts, QWidget *parent = nullptr);

    // The note chosen with Restore, or nullptr.
    const DeletedNote *chosen() const;

    QLabel *lblDeleted = nullptr;
    QTreeWidget *lstDeleted = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnRestoreClick();
    void selectionChanged();

    QList<DeletedNote> m_notes;
    int m_chosen = -1;
};

} // namespace orvane
