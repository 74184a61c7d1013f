#pragma once

#include "platform/InstanceMessage.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class InstanceCall;

// The refusal of a text over a note's limit; length -1 when not counted.
QString TextTooLongMessage(qsizetype length);
class TfrmMain;
class TfrmNote;

// What the running program does for a command from the command line or the desktop's
// bus: each command is the one the menus give, and answers with an exit status and
// what the caller prints. Commands that arrive during start-up or while one is being
// carried out wait their turn.
class RemoteCommands
{
public:
    // A note the desktop's search found: known by its journal id for the run.
    struct NoteHit
    {
        QString id;
        QString caption;
        QString context;   // the line that holds the first term
    };

    explicit RemoteCommands(TfrmMain &main) : m_main(main) {}

    InstanceReply newNote(const QString &text);
    InstanceReply showAll();
    InstanceReply hideAll();
    // Hides all notes when one is visible, else shows them all.
    InstanceReply toggle();
    InstanceReply mainWindow();
    InstanceReply list();
    // The first note holding text, letter case aside, comes to the front with it selected.
    InstanceReply find(const QString &text);
    // The file's text as a new note, as Open a File does.
    InstanceReply openFile(const QString &path);
    // The notes that hold every term, letter case aside, in slot order.
    QList<NoteHit> search(const QStringList &terms) const;
    // The note of a search's id with its context for these terms; nothing once it is gone.
    std::optional<NoteHit> hit(const QString &id, const QStringList &terms) const;
    // The note of a search's id comes to the front, its first term selected.
    bool bringForward(const QString &id, const QStringList &terms);

    // A command by its word ("new", "show-all", ...); an unknown one is refused.
    InstanceReply run(const InstanceRequest &request);

    // A call from a later start: answered once start-up has finished and earlier calls are done.
    void receive(std::shared_ptr<InstanceCall> call);
    void startupFinished();

private:
    // Every read of the notes passes here.
    int noteCount() const;
    TfrmNote *note(int slot) const;
    int slotOf(const QString &id) const;
    static void selectIn(TfrmNote *note, qsizetype at, qsizetype length);
    QString caption(int slot) const;
    bool anyNoteVisible() const;
    // Why no command can run now (the program is ending, or a dialog waits for an answer).
    QString busyReason() const;
    void answerWaiting();

    TfrmMain &m_main;
    QList<std::shared_ptr<InstanceCall>> m_waiting;
    bool m_ready = false;
    bool m_answering = false;
};

} // namespace orvane
