#pragma once

// One run of the notes program on a temporary program directory, or on one that
// outlives it, with the outside world scripted: a manual clock, scripted message
// boxes, no drives.

#include "app/Primer.h"
#include "notes/NoteBook.h"
#include "notes/NoteSession.h"
#include "platform/ProgramPlaces.h"
#include "shared/ProgramState.h"
#include "notes/Note.h"
#include "notes/NoteFile.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"
#include "tests/support/Files.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace orvane::testing {

struct ProgramRun
{
    QTemporaryDir dir;
    QString programDir = dir.path() + u'/';   // ends in '/'
    ManualClock clock{*DateTime::encode(2024, 5, 6, 10, 30)};
    ScriptedPrompter prompter;
    FakeDriveLayer drives;
    std::unique_ptr<NoteBook> book;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<NoteSession> session;
    std::unique_ptr<TfrmMain> main;
    // The waits of the directory watch and the live writes; a test may shorten them.
    SyncTimings timings;
    QString alarmScanFile;   // where the run keeps its last alarm scan; "" keeps none

    ProgramRun() = default;
    // Runs one after another on the same notes, as after a crash, share a directory.
    explicit ProgramRun(QString sharedDir) : programDir(std::move(sharedDir)) {}

    QString path() const { return programDir; }

    // A note file as the program writes it, in a normal window.
    bool writeNote(int n, const QString &text, QRect bounds = {40, 50, 300, 200},
                   DateTime updated = *DateTime::encode(1997, 3, 7, 14, 5)) const
    {
        NoteRecord r;
        r.text = text;
        r.bounds = bounds;
        r.state = 0;
        r.updated = updated;
        return WriteFile(path() + NoteFileName(n), FormatNoteFile(r));
    }

    // Runs the start-up; false when the program would end at once.
    bool start(bool readOnlyMedium = false)
    {
        main.reset();
        session.reset();
        state.reset();
        book = std::make_unique<NoteBook>();
        state = std::make_unique<ProgramState>(path(), *book, clock, prompter, drives);
        state->readOnlyMedium = readOnlyMedium;
        state->syncTimings = timings;
        state->alarmScanFile = alarmScanFile;
        session = std::make_unique<NoteSession>(*state, UserStateDirectory());
        main = std::make_unique<TfrmMain>(*state, *session);
        return main->FormCreate({QStringLiteral("jotpad")});
    }

    QByteArray file(const QString &name) const { return ReadFile(path() + name); }
    QByteArray file(int n) const { return file(NoteFileName(n)); }
    TfrmNote *note(int slot) const { return main->noteWindow(slot); }
};

} // namespace orvane::testing
