#include "notes/NoteCommands.h"

#include "platform/Log.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "notes/NoteList.h"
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

TfrmNote *NoteCommands::newNote()
{
    NoteTable &t = m_state.table;
    m_windows.list().setFocus();
    if (t.count >= MaxNotes) {
        m_state.prompter.message(MessageKind::Information,
                                 QCoreApplication::translate("orvane::NoteCommands", "The maximum number of Notes has been reached."));
        return nullptr;
    }
    const int s = t.count + 1;
    TfrmNote *w = nullptr;
    try {
        t.count = s;
        w = m_windows.create(s);
        NoteSlot &slot = t.slot(s);
        slot.updated = m_state.clock.now();
        slot.repeat = EmptyRepeatPattern;
        slot.alarm = DateTime::noAlarm();
        w->setOuterBounds(t.newNoteBounds);
        m_windows.applyViewSettings(s, s);
        w->show();
        w->txtNote->setPlainText(QStringLiteral(" "));
        w->txtNote->setPlainText(QString());
        w->activateWindow();
        w->txtNote->setFocus();
        m_windows.announceListChange();
        w->hintAndAlarmRefresh();
    } catch (const std::bad_alloc &) {
        qCWarning(lcNotes, "out of memory while making note %d", s);
        t.count = s - 1;
        t.slot(s).state = 0;
        t.slot(s).window = nullptr;
        delete w;
        while (m_windows.list().itemCount() > t.count)
            m_windows.list().remove(m_windows.list().itemCount());
        m_state.prompter.message(MessageKind::Error, QCoreApplication::translate("orvane::NoteCommands", "Could not create another Note."));
        return nullptr;
    }
    return w;
}

void NoteCommands::importFile()
{
    m_windows.list().setFocus();
    if (m_state.table.count >= MaxNotes) {
        m_state.prompter.message(MessageKind::Error,
                                 QCoreApplication::translate("orvane::NoteCommands", "The maximum number of 100 Notes has been reached."));
        return;
    }
    const std::optional<QString> path = runOpenDialog();
    if (!path)
        return;
    const QFileInfo info(*path);
    if (info.isFile()) {
        if (info.size() <= ImportSizeLimit) {
            QFile f(*path);
            const bool readable = f.open(QIODevice::ReadOnly);
            const QByteArray bytes = readable ? f.readAll() : QByteArray();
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

void NoteCommands::deleteSelected()
{
    NoteTable &t = m_state.table;
    m_windows.owner().activateWindow();
    m_windows.list().setFocus();
    const int s = m_windows.list().selectedIndex();
    if (!t.inUse(s) || s > t.count)
        return;
    t.currentSlot = s;
    TfrmNote *w = m_windows.window(s);
    if (w && !w->txtNote->document()->isEmpty()) {
        const MessageAnswer a = m_state.prompter.message(
            MessageKind::Confirmation, DeleteQuestion(m_windows.list().itemText(s)),
            MessageButtons::YesCancel);
        if (a != MessageAnswer::Yes)
            return;
    }
    if (keepDeleted && !keepDeleted({s}))
        return;
    removeNote(s, Removal::Here);
}

void NoteCommands::removeNote(int s, Removal removal)
{
    NoteTable &t = m_state.table;
    if (!t.inUse(s) || s > t.count)
        return;
    // A note that another machine deleted is kept as a delete here keeps it; should that
    // fail, it stays open rather than be lost.
    if (removal == Removal::Elsewhere && keepDeleted && !keepDeleted({s}))
        return;
    TfrmNote *w = m_windows.window(s);
    const int oldCount = t.count;
    t.count = oldCount - 1;
    t.slot(s).state = -1;
    if (w) {
        w->hide();
        t.slot(s).window = nullptr;
        w->deleteLater();
    }
    if (removal == Removal::Here)
        m_store.deleteAndRenumber(s, oldCount);
    for (int i = s; i <= t.count; ++i) {
        NoteSlot &to = t.slot(i);
        NoteSlot &from = t.slot(i + 1);
        to.window = from.window;
        to.updated = from.updated;
        to.repeat = from.repeat;
        to.alarm = from.alarm;
        if (auto *moved = dynamic_cast<TfrmNote *>(to.window))
            moved->setSlotNumber(moved->slotNumber() - 1);
        to.state = qint16(from.state - 1);
    }
    NoteSlot &freed = t.slot(t.count + 1);
    freed = NoteSlot{};
    m_windows.list().remove(s);
    m_windows.announceListChange();
}

void NoteCommands::setMemosVisible(bool visible)
{
    for (int s = 1; s <= m_state.table.count; ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->txtNote->setVisible(visible);
}

void NoteCommands::hideAll()
{
    m_state.table.listKey = false;
    WaitCursor busy;
    for (int s = 1; s <= m_state.table.count; ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->hide();
    QApplication::processEvents();
}

void NoteCommands::showAll()
{
    NoteTable &t = m_state.table;
    t.listKey = false;
    WaitCursor busy;
    t.layout = false;
    setMemosVisible(false);
    m_windows.list().suspendRepaint(true);
    for (int s = 1; s <= t.count; ++s) {
        TfrmNote *w = m_windows.window(s);
        if (!w || !t.inUse(s))
            continue;
        if (w->isMinimized() || w->isHidden()) {
            w->setWindowState(Qt::WindowNoState);
            w->show();
            w->raise();
        }
    }
    setMemosVisible(true);
    t.layout = true;
    m_windows.list().suspendRepaint(false);
    for (int s = 1; s <= t.count; ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->FormResize();
    m_windows.announceListChange();
    QApplication::processEvents();
}

void NoteCommands::cascadeAll()
{
    cascadeOnto(QGuiApplication::primaryScreen()->virtualGeometry(), false);
}

void NoteCommands::bringAllHere(const QRect &area)
{
    cascadeOnto(area, true);
}

void NoteCommands::cascadeOnto(const QRect &area, bool fit)
{
    NoteTable &t = m_state.table;
    t.listKey = false;
    WaitCursor busy;
    m_windows.list().suspendRepaint(true);
    t.layout = false;
    for (int s = 1; s <= t.count; ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->hide();
    setMemosVisible(false);
    QApplication::processEvents();
    QList<TfrmNote *> notes;
    QList<QSize> sizes;
    for (int s = 1; s <= t.count; ++s) {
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
    for (int s = 1; s <= t.count; ++s) {
        if (TfrmNote *w = m_windows.window(s)) {
            w->show();
            w->raise();
        }
    }
    setMemosVisible(true);
    m_windows.list().suspendRepaint(false);
    m_windows.announceListChange();
    t.layout = true;
    for (int s = 1; s <= t.count; ++s)
        if (TfrmNote *w = m_windows.window(s))
            w->FormResize();
    QApplication::processEvents();
}

void NoteCommands::deleteAll()
{
    NoteTable &t = m_state.table;
    const MessageAnswer a = m_state.prompter.message(
        MessageKind::Confirmation, QCoreApplication::translate("orvane::NoteCommands", "Are you sure you want to delete all Notes?"),
        MessageButtons::YesCancel);
    if (a != MessageAnswer::Yes)
        return;
    const int count = t.count;
    if (keepDeleted) {
        QList<int> noteSlots;
        for (int i = 1; i <= count; ++i)
            noteSlots.append(i);
        if (!keepDeleted(noteSlots))
            return;
    }
    m_windows.list().clearItems();
    for (int i = 1; i <= count; ++i) {
        NoteSlot &slot = t.slot(i);
        if (auto *w = dynamic_cast<TfrmNote *>(slot.window)) {
            w->hide();
            w->deleteLater();
        }
        slot = NoteSlot{};
        slot.updated = DateTime::noAlarm();
    }
    m_store.deleteAll(count);
    t.count = 0;
    t.newNoteBounds = QRect(0, 0, 400, 300);
    m_windows.announceListChange();
}

} // namespace orvane
