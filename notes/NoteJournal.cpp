#include "notes/NoteJournal.h"

#include "app/Primer.h"
#include "app/ProgramState.h"
#include "app/ViewSettings.h"
#include "notes/Note.h"
#include "notes/NoteList.h"
#include "notes/NoteStore.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane {

namespace {

// Journalled notes compared without their ids, which are new in every run.
bool sameNotes(const QList<JournalNote> &a, const QList<JournalNote> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        JournalNote x = a.at(i);
        JournalNote y = b.at(i);
        x.id = y.id = 0;
        if (!(x == y))
            return false;
    }
    return true;
}

} // namespace

NoteJournal::NoteJournal(ProgramState &state, TfrmMain &main) : m_state(state), m_main(main) {}

NoteJournal::~NoteJournal()
{
    m_state.journal = nullptr;
}

QString NoteJournal::path() const
{
    return ResolveCaseBlind(m_state.programDir, QString::fromLatin1(JournalFileName));
}

QList<quint64> NoteJournal::noteOrder() const
{
    QList<quint64> order;
    const NoteTable &t = m_state.table;
    for (int s = 1; s <= t.count; ++s)
        if (t.inUse(s))
            if (TfrmNote *w = m_main.noteWindow(s))
                order.append(w->journalId());
    return order;
}

namespace {
JournalNote journalNoteOf(const NoteTable &t, int s, const TfrmNote &w)
{
    JournalNote n;
    n.id = w.journalId();
    n.text = w.noteText();
    n.bounds = w.restoredBounds();
    n.state = w.windowStateDigit();
    const NoteSlot &slot = t.slot(s);
    n.updated = slot.updated;
    n.alarm = slot.alarm;
    n.repeat = slot.repeat;
    return n;
}
} // namespace

JournalNote NoteJournal::journalNote(quint64 id) const
{
    const NoteTable &t = m_state.table;
    for (int s = 1; s <= t.count; ++s) {
        TfrmNote *w = t.inUse(s) ? m_main.noteWindow(s) : nullptr;
        if (w && w->journalId() == id)
            return journalNoteOf(t, s, *w);
    }
    return {};
}

void NoteJournal::startAfterLoad()
{
    if (m_state.readOnlyMedium)
        return;
    const QString file = path();
    if (QFileInfo::exists(file)) {
        QFile f(file);
        JournalReading reading;
        if (f.open(QIODevice::ReadOnly))
            reading = ParseJournal(f.readAll(), m_state.programDir);
        else
            reading.status = JournalStatus::Damaged;
        f.close();
        if (reading.status == JournalStatus::Recovered) {
            if (recover(reading.state))
                QFile::remove(file);
        } else {
            const QString kept = keepAside();
            QApplication::restoreOverrideCursor();
            m_state.prompter.message(
                MessageKind::Warning,
                QStringLiteral("A recovery file from an earlier run could not be used. It was kept as \"%1\". "
                               "Your notes were loaded from their files as usual.")
                    .arg(QFileInfo(kept).fileName()));
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    m_recorder = std::make_unique<JournalRecorder>(m_state.programDir, *this);
    QObject::connect(m_recorder.get(), &JournalRecorder::writeFailed, m_recorder.get(),
                     [this] { reportUnwritable(); });
    if (m_recorder->start())
        m_state.journal = m_recorder.get();
    else
        reportUnwritable();
}

bool NoteJournal::recover(const JournalState &journalled)
{
    const QList<JournalNote> notes = journalled.notesInOrder().mid(0, MaxNotes);
    QList<JournalNote> loaded;
    for (quint64 id : noteOrder())
        loaded.append(journalNote(id));
    // A run that changed nothing leaves nothing to recover.
    if (sameNotes(notes, loaded))
        return true;

    NoteTable &t = m_state.table;
    NoteList *list = m_main.lstOnFile;
    const bool wasLoading = t.loading;
    t.loading = true;
    for (int i = 1; i <= notes.size(); ++i) {
        const JournalNote &n = notes.at(i - 1);
        const bool created = i > t.count;
        if (created) {
            auto *w = new TfrmNote(m_state, m_main);
            NoteSlot &slot = t.slot(i);
            slot.window = w;
            slot.state = qint16(i);
            w->setSlotNumber(i);
            if (m_main.onNoteCreated)
                m_main.onNoteCreated(*w);
            t.count = i;
            ApplyViewSettings(m_state, m_main, i, i);
        }
        TfrmNote *w = m_main.noteWindow(i);
        NoteSlot &slot = t.slot(i);
        slot.updated = n.updated;
        slot.alarm = n.alarm;
        slot.repeat = n.repeat;
        if (w->noteText() != n.text)
            w->txtNote->setPlainText(n.text);
        else if (created)
            w->txtNoteChange();   // an empty new note still gets its caption and list item
        w->setOuterBounds(n.bounds);
        w->setStateDigit(n.state);
        w->setUpdateLabel(n.updated);
        w->hintAndAlarmRefresh();
        w->showInState();
    }
    // Notes deleted after the last save stay deleted.
    for (int s = t.count; s > notes.size(); --s) {
        NoteSlot &slot = t.slot(s);
        if (TfrmNote *w = m_main.noteWindow(s)) {
            w->hide();
            w->deleteLater();
        }
        slot = NoteSlot{};
        if (list->itemCount() >= s)
            list->remove(s);
    }
    t.count = int(notes.size());
    t.loading = wasLoading;
    m_main.listStatusUpdate();

    QApplication::restoreOverrideCursor();
    m_state.prompter.message(
        MessageKind::Information,
        QStringLiteral("Orvane Notes did not close properly last time. "
                       "The changes you made to your notes then have been recovered."));
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Put the recovered notes into their files at once, so a second crash loses nothing.
    NoteStore &store = m_main.store();
    store.beginSave();
    bool ok = true;
    for (int s = 1; s <= t.count && ok; ++s)
        if (t.inUse(s))
            ok = store.writeNote(t, s);
    const bool committed = store.commitSave();
    t.nextFileNumber = t.count + 1;
    return ok && committed;
}

QString NoteJournal::keepAside()
{
    const QString file = path();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = m_state.programDir + QStringLiteral("JOTPAD-") + stamp + QStringLiteral(".JRN");
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = m_state.programDir + QStringLiteral("JOTPAD-%1-%2.JRN").arg(stamp).arg(i);
    if (!QFile::rename(file, target))
        return file;
    return target;
}

void NoteJournal::reportUnwritable()
{
    if (m_toldUnwritable)
        return;
    m_toldUnwritable = true;
    QApplication::restoreOverrideCursor();
    m_state.prompter.message(
        MessageKind::Warning,
        QStringLiteral("Orvane Notes cannot keep a recovery copy of your changes in \"%1\". "
                       "Your notes will still be saved when you quit.")
            .arg(QDir::toNativeSeparators(m_state.programDir)));
    if (!m_main.isVisible())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void NoteJournal::flush()
{
    if (m_state.journal)
        m_state.journal->flush();
}

void NoteJournal::finish()
{
    if (!m_recorder)
        return;
    m_state.journal = nullptr;
    m_recorder->finish();
}

} // namespace orvane
