/*
 * Carries out commands from outside on the running program's notes and turns each outcome into an
 * exit status with output or error text. Calls enter through receive and wait in m_waiting until
 * startupFinished has been called; answerWaiting then takes them in order, lets run pick the
 * method for the command word and hands the reply back to the call. openFile, search, hit and
 * bringForward are not reached from run, so they test for shutdown or a waiting dialog themselves.
 * Slots count from 1, and slot 0 stands for no note.
 */
#include "app/RemoteCommands.h"

#include "notes/NoteBook.h"
#include "notes/NoteCaption.h"

#include "app/CommandLine.h"
#include "app/Primer.h"
#include "notes/Note.h"
#include "notes/NoteCommands.h"
#include "notes/NoteList.h"
#include "notes/NoteWindows.h"
#include "platform/SingleInstance.h"
#include "shared/NoteText.h"
#include "shared/ProgramState.h"
#include "tools/NoteMatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextCursor>

namespace orvane {

namespace {

InstanceReply Done(const QString &output = QString())
{
    return InstanceReply{0, output, QString()};
}

// Adds the line end itself, so messages are passed in without one; output given to Done has to
// bring its own.
InstanceReply Refusal(const QString &error)
{
    return InstanceReply{1, QString(), error + u'\n'};
}

} // namespace

QString TextTooLongMessage(qsizetype length)
{
    if (length < 0) {
        return QCoreApplication::translate("orvane::RemoteCommands",
                                           "The text is too long for a note, which holds at most %1 characters. "
                                           "No note was made.")
            .arg(NoteTextLimit);
    }
    return QCoreApplication::translate("orvane::RemoteCommands",
                                       "The text is too long for a note: %1 characters, a note holds at most %2. "
                                       "No note was made.")
        .arg(length)
        .arg(NoteTextLimit);
}

int RemoteCommands::noteCount() const
{
    return m_main.state().notes.count();
}

TfrmNote *RemoteCommands::note(int slot) const
{
    return m_main.noteWindow(slot);
}

QString RemoteCommands::caption(int slot) const
{
    return NoteCaption(m_main.state().notes.text(slot));
}

bool RemoteCommands::anyNoteVisible() const
{
    for (int s = 1; s <= noteCount(); ++s) {
        const TfrmNote *w = note(s);
        // A minimized window still counts as visible to Qt, hence the second test: when all notes
        // are minimized, toggle shows them.
        if (w && w->isVisible() && !w->isMinimized())
            return true;
    }
    return false;
}

// An empty string means that commands may run. Shutdown is tested first, so its message wins when
// a dialog is open as well.
QString RemoteCommands::busyReason() const
{
    if (m_main.hasShutDown())
        return QCoreApplication::translate("orvane::RemoteCommands", "Orvane Notes is ending.");
    if (QApplication::activeModalWidget())
        return QCoreApplication::translate("orvane::RemoteCommands", "Orvane Notes waits for an answer in a dialog box.");
    return QString();
}

InstanceReply RemoteCommands::newNote(const QString &text)
{
    const QString noteText = TextForNote(text);
    // Measured on the converted text, which is what goes into the note, and before newNote is
    // called, so a refused text leaves no empty note behind.
    if (noteText.size() > NoteTextLimit) {
        return Refusal(TextTooLongMessage(noteText.size()));
    }
    // Told here rather than in a box: the caller may be a key binding or a script.
    if (noteCount() >= MaxNotes)
        return Refusal(QCoreApplication::translate("orvane::NoteCommands", "The maximum number of Notes has been reached."));
    TfrmNote *w = m_main.commands().newNote();
    if (!w)
        return Refusal(QCoreApplication::translate("orvane::RemoteCommands", "No note was made."));
    if (!noteText.isEmpty())
        w->txtNote->setPlainText(noteText);
    // setPlainText leaves the cursor at the start; moved to the end, typing goes on after the
    // given text.
    w->txtNote->moveCursor(QTextCursor::End);
    w->showInFront();
    w->txtNote->setFocus();
    return Done();
}

InstanceReply RemoteCommands::showAll()
{
    m_main.commands().showAll();
    return Done();
}

InstanceReply RemoteCommands::hideAll()
{
    m_main.commands().hideAll();
    return Done();
}

InstanceReply RemoteCommands::toggle()
{
    // One visible note is enough to hide: with one of three showing, the first call hides it and
    // the next shows all three.
    return anyNoteVisible() ? hideAll() : showAll();
}

InstanceReply RemoteCommands::mainWindow()
{
    m_main.showMainWindow();
    return Done();
}

InstanceReply RemoteCommands::list()
{
    QString out;
    // One line per note: slot, tab, caption. Without notes the output is empty and the status
    // still 0.
    for (int s = 1; s <= noteCount(); ++s)
        out += QString::number(s) + u'\t' + caption(s) + u'\n';
    return Done(out);
}

InstanceReply RemoteCommands::find(const QString &text)
{
    if (text.isEmpty())
        return Refusal(QCoreApplication::translate("orvane::RemoteCommands", "There is nothing to find."));
    for (int s = 1; s <= noteCount(); ++s) {
        TfrmNote *w = note(s);
        if (!w)
            continue;
        // The position is counted in the stored text but used in the editor by selectIn, so both
        // must agree character for character.
        const qsizetype at = m_main.state().notes.text(s).indexOf(text, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        w->showInFront();
        selectIn(w, at, text.size());
        return Done(QString::number(s) + u'\t' + caption(s) + u'\n');
    }
    return Refusal(QCoreApplication::translate("orvane::RemoteCommands", "No note holds \"%1\".").arg(text));
}

void RemoteCommands::selectIn(TfrmNote *note, qsizetype at, qsizetype length)
{
    // textCursor gives a copy, so nothing shows until setTextCursor. The first setPosition moves
    // both ends, the second only the far one: at 4 with length 3 selects characters 4 to 6. Length
    // 0 only places the cursor.
    QTextCursor cursor = note->txtNote->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + length), QTextCursor::KeepAnchor);
    note->txtNote->setTextCursor(cursor);
    note->txtNote->setFocus();
}

int RemoteCommands::slotOf(const QString &id) const
{
    bool ok = false;
    const NoteId note = id.toULongLong(&ok);
    // An id that is empty or not a number gives 0, the value hit and bringForward take for a note
    // that is gone.
    return ok ? m_main.state().notes.slotOf(note) : 0;
}

QList<RemoteCommands::NoteHit> RemoteCommands::search(const QStringList &terms) const
{
    QList<NoteHit> hits;
    if (m_main.hasShutDown())
        return hits;
    const NoteBook &book = m_main.state().notes;
    for (int s = 1; s <= book.count(); ++s)
        if (const std::optional<NoteMatch> m = MatchNote(book.text(s), terms))
            hits.append({QString::number(book.idAt(s)), caption(s), m->context});
    return hits;
}

std::optional<RemoteCommands::NoteHit> RemoteCommands::hit(const QString &id, const QStringList &terms) const
{
    const int s = m_main.hasShutDown() ? 0 : slotOf(id);
    if (s == 0)
        return std::nullopt;
    const std::optional<NoteMatch> m = MatchNote(m_main.state().notes.text(s), terms);
    // A note that still exists but no longer matches the terms is returned with an empty context;
    // only a missing note gives nothing.
    return NoteHit{id, caption(s), m ? m->context : QString()};
}

bool RemoteCommands::bringForward(const QString &id, const QStringList &terms)
{
    // A busy program and an unknown id both end in false, with no reason given.
    const int s = busyReason().isEmpty() ? slotOf(id) : 0;
    if (s == 0)
        return false;
    TfrmNote *w = note(s);
    w->showInFront();
    const QString text = m_main.state().notes.text(s);
    if (const std::optional<NoteMatch> m = MatchNote(text, terms)) {
        // The length comes from the first term that is not blank: for " " and "milk" it is 4. If
        // all are blank it stays 0 and nothing is selected.
        qsizetype length = 0;
        for (const QString &term : terms) {
            if (!term.trimmed().isEmpty()) {
                length = term.size();
                break;
            }
        }
        selectIn(w, m->at, length);
    }
    return true;
}

InstanceReply RemoteCommands::openFile(const QString &path)
{
    const QString busy = busyReason();
    if (!busy.isEmpty())
        return Refusal(busy);
    // Open a File with its dialog answered by the path.
    NoteCommands &commands = m_main.commands();
    // Kept so that it can be put back right after the import; otherwise every later Open a File
    // would take this path without asking.
    const auto chooser = commands.chooseFile;
    commands.chooseFile = [path]() -> std::optional<QString> { return path; };
    // Success is judged by the count alone: unchanged after the import means no note was made. The
    // new note is then looked for in the last slot.
    const int before = noteCount();
    commands.importFile();
    commands.chooseFile = chooser;
    if (noteCount() == before)
        return Refusal(QCoreApplication::translate("orvane::RemoteCommands", "No note was made of %1.").arg(path));
    if (TfrmNote *w = note(noteCount()))
        w->showInFront();
    return Done();
}

InstanceReply RemoteCommands::run(const InstanceRequest &request)
{
    // The only busy test for the commands below, since newNote, find and the others make none. It
    // holds for list too, though that changes nothing.
    const QString busy = busyReason();
    if (!busy.isEmpty())
        return Refusal(busy);
    switch (RemoteVerbFromWord(request.command)) {
    case RemoteVerb::NewNote:
        return newNote(request.text);
    case RemoteVerb::ShowAll:
        return showAll();
    case RemoteVerb::HideAll:
        return hideAll();
    case RemoteVerb::Toggle:
        return toggle();
    case RemoteVerb::MainWindow:
        return mainWindow();
    case RemoteVerb::List:
        return list();
    case RemoteVerb::Find:
        return find(request.text);
    case RemoteVerb::None:
        break;
    }
    // An unknown word gets the usage error status, so a script can tell it from a refused command,
    // which gives 1.
    return InstanceReply{UsageErrorExit, QString(), QCoreApplication::translate("orvane::RemoteCommands", "Orvane Notes does not know the command \"%1\".").arg(request.command) + u'\n'};
}

void RemoteCommands::receive(std::shared_ptr<InstanceCall> call)
{
    // Queued even when nothing else waits, so that order is kept; if the program is ready and
    // idle, the call is answered before receive returns.
    m_waiting.append(std::move(call));
    answerWaiting();
}

void RemoteCommands::startupFinished()
{
    m_ready = true;
    answerWaiting();
}

void RemoteCommands::answerWaiting()
{
    // The commands let events through (a busy cursor, a repaint): a call that comes in
    // meanwhile waits until this one is done.
    if (!m_ready || m_answering)
        return;
    m_answering = true;
    // Tested afresh after each answer, so calls added by a nested receive are picked up here,
    // without another trigger.
    while (!m_waiting.isEmpty()) {
        // Taken off the list before it runs, as the list may grow meanwhile; this pointer keeps
        // the call alive until it is answered.
        const std::shared_ptr<InstanceCall> call = m_waiting.takeFirst();
        call->answer(run(call->request()));
    }
    m_answering = false;
}

} // namespace orvane
