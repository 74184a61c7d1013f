#pragma once

// One machine of the simulation: the program's note book and session on a notes folder
// of its own, with no window (each note the book adds gets a stand-in view), its own
// clock, and Syncthing's side of that folder.

#include "notes/NoteBook.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "tests/support/NoteViews.h"
#include "tests/support/QuietPrompter.h"
#include "tests/syncsim/SyncthingModel.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

namespace orvane {
struct ProgramState;
class NoteSession;
} // namespace orvane

namespace orvane::syncsim {

class Machine
{
public:
    // dir is the notes folder, made by the caller and holding the notes both start with.
    Machine(QChar letter, const QString &dir, qint64 skewMs, const qint64 &simulatedNowMs);
    ~Machine();

    QChar letter() const { return m_letter; }
    qint64 skewMs() const { return m_skewMs; }
    SyncFolder &folder() { return m_folder; }
    NoteBook &book() { return m_book; }
    bool online = true;

    // Loads the notes and follows the folder, as a start of the program does.
    void start();
    // The clock of this machine at the simulated moment.
    void tick();

    // The user types a word into a note: a line of its own, or the end of a line,
    // never before the note's first word.
    void type(int slot, const QString &word, int line, bool ownLine);
    // New, then the text typed into it.
    void addNote(const QString &text);
    // Delete, confirmed: the files after it move down one number.
    void deleteNote(int slot);

    QStringList texts() const;
    // The name of the file the program holds the note of a slot in, empty for none yet.
    QString fileOf(int slot) const;
    // Versions of a note from elsewhere that the program merged into it, so far.
    int merges() const { return m_merges; }

private:
    QChar m_letter;
    QString m_dir;
    qint64 m_skewMs;
    const qint64 &m_simulatedNowMs;
    ManualClock m_clock;
    testing::QuietPrompter m_prompter;
    FakeDriveLayer m_drives;
    NoteBook m_book;
    std::deque<testing::FakeView> m_views;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<NoteSession> m_session;
    SyncFolder m_folder;
    int m_merges = 0;
};

} // namespace orvane::syncsim
