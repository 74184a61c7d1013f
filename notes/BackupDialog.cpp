#include "notes/BackupDialog.h"

#include "notes/Note.h"
#include "platform/ScreenFit.h"
#include "notes/NoteCaption.h"
#include "notes/NoteCommands.h"
#include "platform/FocusReturn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvane {

TfrmNote *RestoreBackedUpNote(NoteCommands &commands, const NoteRecord &note)
{
    TfrmNote *w = commands.newNote();
    if (w)
        w->txtNote->setPlainText(note.text);
    return w;
}

BackupDialog::BackupDialog(const DailyBackup &backup, DateTime now,
                           std::function<QStringList()> currentTexts,
                           std::function<bool(const NoteRecord &)> restore, QWidget *parent)
    : QDialog(parent), m_backup(backup), m_now(now), m_currentTexts(std::move(currentTexts)),
      m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("frmBackups"));
    setWindowTitle(tr("Restore from Backup"));

    lblDays = new QLabel(tr("&Days:"), this);
    lblDays->setObjectName(QStringLiteral("lblDays"));
    lstDays = new QListWidget(this);
    lstDays->setObjectName(QStringLiteral("lstDays"));
    lstDays->setAccessibleName(tr("Days"));
    lblDays->setBuddy(lstDays);

    lblBackupNotes = new QLabel(tr("&Notes of that day:"), this);
    lblBackupNotes->setObjectName(QStringLiteral("lblBackupNotes"));
    // It also says why there is nothing to restore, in a sentence that must not widen the window.
    lblBackupNotes->setWordWrap(true);
    lstBackupNotes = new QTreeWidget(this);
    lstBackupNotes->setObjectName(QStringLiteral("lstBackupNotes"));
    lstBackupNotes->setAccessibleName(tr("Notes of that day"));
    lstBackupNotes->setRootIsDecorated(false);
    lstBackupNotes->setAllColumnsShowFocus(true);
    lstBackupNotes->setHeaderLabels({tr("Note"), tr("First lines"), tr("Now")});
    lblBackupNotes->setBuddy(lstBackupNotes);

    btnRestore = new QPushButton(tr("&Restore"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setToolTip(tr("Bring the chosen note back as a new note"));
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnRestore->setAutoDefault(false);
    btnClose->setAutoDefault(false);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(lblDays);
    left->addWidget(lstDays);
    auto *right = new QVBoxLayout;
    right->addWidget(lblBackupNotes);
    right->addWidget(lstBackupNotes);
    lists->addLayout(left, 1);
    lists->addLayout(right, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);
    resize(SizeOnScreen(this, QSize(640, 360)));

    setTabOrder(lstDays, lstBackupNotes);
    setTabOrder(lstBackupNotes, btnRestore);
    setTabOrder(btnRestore, btnClose);

    connect(lstDays, &QListWidget::currentRowChanged, this, &BackupDialog::lstDaysChange);
    connect(lstBackupNotes, &QTreeWidget::currentItemChanged, this, &BackupDialog::updateButtons);
    connect(lstBackupNotes, &QTreeWidget::itemActivated, this, &BackupDialog::btnRestoreClick);
    connect(btnRestore, &QPushButton::clicked, this, &BackupDialog::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    m_days = m_backup.days();
    const QLocale locale;
    for (const QDate &day : std::as_const(m_days))
        lstDays->addItem(BackupFolderName(day) + QStringLiteral("  ") + locale.dayName(day.dayOfWeek()));
    if (m_days.isEmpty()) {
        lblBackupNotes->setText(tr("No backup has been made yet. The first save of each day makes one."));
        lstDays->setEnabled(false);
    } else {
        lstDays->setCurrentRow(0);
    }
    updateButtons();
    lstDays->setFocus();
}

void BackupDialog::lstDaysChange()
{
    const int row = lstDays->currentRow();
    m_notes = row >= 0 && row < m_days.size() ? m_backup.notesOf(m_days.at(row), m_now) : QList<BackedUpNote>();
    fillNotes();
}

void BackupDialog::fillNotes()
{
    const int row = lstBackupNotes->currentIndex().row();
    lstBackupNotes->clear();
    const QStringList current = m_currentTexts ? m_currentTexts() : QStringList();
    for (const BackedUpNote &n : std::as_const(m_notes)) {
        auto *item = new QTreeWidgetItem(lstBackupNotes);
        if (!n.parse.ok) {
            item->setText(0, n.fileName);
            item->setText(1, tr("(cannot be read)"));
            item->setDisabled(true);
            continue;
        }
        const QString &text = n.parse.note.text;
        item->setText(0, NoteCaption(text));
        item->setText(1, FirstLines(text).join(QStringLiteral(" / ")));
        item->setToolTip(1, FirstLines(text, 10).join(u'\n'));
        item->setText(2, MatchesCurrentNote(text, current) ? tr("Same as a current note")
                                                           : tr("Differs from the current notes"));
    }
    lstBackupNotes->header()->resizeSections(QHeaderView::ResizeToContents);
    if (!m_notes.isEmpty())
        lstBackupNotes->setCurrentItem(lstBackupNotes->topLevelItem(qBound(0, row, int(m_notes.size()) - 1)));
    updateButtons();
}

const BackedUpNote *BackupDialog::chosenNote() const
{
    const int row = lstBackupNotes->currentItem() ? lstBackupNotes->indexOfTopLevelItem(lstBackupNotes->currentItem()) : -1;
    if (row < 0 || row >= m_notes.size() || !m_notes.at(row).parse.ok)
        return nullptr;
    return &m_notes.at(row);
}

void BackupDialog::updateButtons()
{
    btnRestore->setEnabled(chosenNote() != nullptr);
}

void BackupDialog::btnRestoreClick()
{
    const BackedUpNote *note = chosenNote();
    if (!note || !m_restore)
        return;
    if (m_restore(note->parse.note))
        fillNotes();
    // The new note came up in front: the dialog is still the one at work.
    activateWindow();
    lstBackupNotes->setFocus();
}

void RunBackupDialog(const DailyBackup &backup, DateTime now, std::function<QStringList()> currentTexts,
                     std::function<bool(const NoteRecord &)> restore, QWidget *parent)
{
    QPointer<QWidget> before = QApplication::activeWindow();
    BackupDialog dialog(backup, now, std::move(currentTexts), std::move(restore), parent);
    dialog.exec();
    ReturnFocusTo(before);
}

} // namespace orvane
