#pragma once

#include "notes/DailyBackup.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace orvane {

class NoteCommands;
class TfrmNote;

// A backed-up note brought back as a new note, made as New makes one (the note limit
// and its message included), at its own place and size and in its window state (on a
// screen, should the place be on none any more); never over a current note. nullptr
// when none was made.
TfrmNote *RestoreBackedUpNote(NoteCommands &commands, const NoteRecord &note);

// "Restore from Backup": the days, newest first; for the chosen day its notes with
// their caption, first lines and whether a current note holds the same text.
class BackupDialog : public QDialog
{
    Q_OBJECT
public:
    // currentTexts gives the texts of the notes as they are now; restore brings one
    // back and gives its window, nullptr when it made none.
    using Restore = std::function<QWidget *(const NoteRecord &)>;
    BackupDialog(const DailyBackup &backup, DateTime now,
                 std::function<QStringList()> currentTexts,
                 Restore restore, QWidget *parent = nullptr);
    ~BackupDialog() override;

    void lstDaysChange();
    void btnRestoreClick();

private:
    void fillNotes();
    void updateButtons();
    const BackedUpNote *chosenNote() const;
    void keepInFront(QWidget *note);

    QLabel *lblDays = nullptr;
    QListWidget *lstDays = nullptr;
    QLabel *lblBackupNotes = nullptr;
    QTreeWidget *lstBackupNotes = nullptr;
    QLabel *lblNothing = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnClose = nullptr;

    const DailyBackup &m_backup;
    DateTime m_now;
    std::function<QStringList()> m_currentTexts;
    Restore m_restore;
    QList<QDate> m_days;
    QList<BackedUpNote> m_notes;
    QPointer<QWidget> m_inFront;
    std::unique_ptr<QAbstractNativeEventFilter> m_focusWatch;
};

// Shows the dialog modally over parent and gives the focus back afterwards.
void RunBackupDialog(const DailyBackup &backup, DateTime now,
                     std::function<QStringList()> currentTexts,
                     BackupDialog::Restore restore, QWidget *parent);

} // namespace orvane
