#include "notes/BackupDialog.h"

#include "notes/NoteOptionsKeeper.h"

#include "notes/Note.h"
#include "platform/ScreenFit.h"
#include "notes/NoteCaption.h"
#include "notes/NoteCommands.h"
#include "notes/ScreenRescue.h"
#include "platform/FocusReturn.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <xcb/xproto.h>

namespace orvane {

TfrmNote *RestoreBackedUpNote(NoteCommands &commands, const NoteRecord &note)
{
    TfrmNote *w = commands.newNote();
    if (!w)
        return nullptr;
    // Where the note was that day, unless no screen shows that place any more. A restored
    // note is a new note: it keeps the update time New gave it, and no alarm.
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    NoteRecord shown = note;
    shown.bounds = RescuedBounds(note.bounds, areas).value_or(note.bounds);
    const NoteEntry &entry = *commands.book().find(w->noteId());
    shown.updated = entry.updated;
    shown.alarm = entry.alarm;
    shown.repeat = entry.repeat;
    commands.book().apply(w->noteId(), shown, ChangeSource::Command);
    w->showInState();
    w->raise();
    return w;
}

BackupDialog::BackupDialog(const DailyBackup &backup, DateTime now,
                           std::function<QStringList()> currentTexts,
                           Restore restore, QWidget *parent)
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
    // The caption and the comparison are short and read whole; the first lines take
    // what room is left, so the last column never runs off the right edge.
    QHeaderView *header = lstBackupNotes->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    lblBackupNotes->setBuddy(lstBackupNotes);
    lblNothing = new QLabel(this);
    lblNothing->setObjectName(QStringLiteral("lblNothing"));
    lblNothing->setWordWrap(true);
    lblNothing->hide();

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
    right->addWidget(lblNothing);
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
        lblNothing->setText(tr("Nothing to restore yet: no backup has been made. The first time each day that "
                               "the program ends, it keeps the notes as they were before that save, so a note "
                               "can be restored from the next day you use the program."));
        lblNothing->show();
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
    // A day's backup holds the notes as they were before that day's first save: none
    // on the first day.
    lblNothing->setText(tr("Nothing to restore from this day: its backup was made before the day's first "
                           "save, when there were no notes yet. A note can be restored from the next day "
                           "you use the program."));
    lblNothing->setVisible(m_notes.isEmpty());
    if (!m_notes.isEmpty())
        lstBackupNotes->setCurrentItem(lstBackupNotes->topLevelItem(qBound(0, row, int(m_notes.size()) - 1)));
    updateButtons();
}

// The pointer leads into m_notes and holds until lstDaysChange loads another day. Nothing chosen
// and an unreadable file both give nullptr.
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
    const QPointer<QWidget> restored = m_restore(note->parse.note);
    // What the note had of its own that day, kept beside its file.
    const int day = lstDays->currentRow();
    if (auto *w = qobject_cast<TfrmNote *>(restored.data()); w && day >= 0 && day < m_days.size()) {
        const QString folder = m_backup.backupsDir() + BackupFolderName(m_days.at(day)) + QLatin1Char('/');
        if (const auto options = OptionsKeptIn(folder, note->parse.note.text))
            w->setOptionsOfRestored(*options);
    }
    if (restored)
        fillNotes();
    // The keys stay here, for the next note or Esc; the note brought back is shown
    // over the dialog. The new note, which a modal dialog blocks, hands the focus
    // it is given back to the dialog by itself.
    lstBackupNotes->setFocus();
    if (restored)
        keepInFront(restored);
    else
        activateWindow();
}

namespace {

// The window manager gives the new note the focus and the toolkit hands it on to this
// dialog, which the window manager raises over the note as it activates it; that
// happens after the restore has returned, and the toolkit reports nothing of it (the
// dialog was its active window all along). So the note is raised again when the
// dialog's window has the focus back.
class FocusReturnWatch : public QAbstractNativeEventFilter
{
public:
    FocusReturnWatch(WId dialog, std::function<void()> then) : m_dialog(dialog), m_then(std::move(then)) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !m_then)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_FOCUS_IN
            && static_cast<const xcb_focus_in_event_t *>(message)->event == m_dialog) {
            // Once: after this the user moves the windows.
            auto then = std::move(m_then);
            m_then = nullptr;
            QMetaObject::invokeMethod(qApp, std::move(then), Qt::QueuedConnection);
        }
        return false;
    }

private:
    WId m_dialog;
    std::function<void()> m_then;
};

} // namespace

void BackupDialog::keepInFront(QWidget *note)
{
    m_inFront = note;
    note->raise();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (m_focusWatch)
        qApp->removeNativeEventFilter(m_focusWatch.get());
    m_focusWatch = std::make_unique<FocusReturnWatch>(winId(), [dialog = QPointer<BackupDialog>(this)] {
        if (dialog && dialog->m_inFront)
            dialog->m_inFront->raise();
    });
    qApp->installNativeEventFilter(m_focusWatch.get());
}

BackupDialog::~BackupDialog()
{
    if (m_focusWatch)
        qApp->removeNativeEventFilter(m_focusWatch.get());
}

void RunBackupDialog(const DailyBackup &backup, DateTime now, std::function<QStringList()> currentTexts,
                     BackupDialog::Restore restore, QWidget *parent)
{
    QPointer<QWidget> before = QApplication::activeWindow();
    BackupDialog dialog(backup, now, std::move(currentTexts), std::move(restore), parent);
    dialog.exec();
    ReturnFocusTo(before);
}

} // namespace orvane
