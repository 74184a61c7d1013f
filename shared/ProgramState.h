#pragma once

#include "shared/Settings.h"
#include "shared/ViewValues.h"
#include "shared/SyncTimings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvane {

class Clock;
class Prompter;
class DriveLayer;
class NoteBook;

// The values the whole program shares for one run. The outside world (time,
// message boxes, drives) comes in through the three injected services.
struct ProgramState
{
    ProgramState(QString dir, NoteBook &book, Clock &clk, Prompter &prm, DriveLayer &drv)
        : programDir(dir), dataDir(dir), notesDir(std::move(dir)), notes(book), clock(clk), prompter(prm), drives(drv) {}

    // Each ends with "/". Beside the program all three are one directory; a packaged
    // program finds its files in its data directory and keeps the notes in the user's.
    QString programDir;                  // the running executable's directory
    QString dataDir;                     // help file, sample notes, distribution files
    QString notesDir;                    // note files, settings file, recovery journal
    SettingsRecord settings;
    quint8 cascadeStep = 0;
    MemoMargins memoMargins;
    quint8 labelHeight = 0;
    const QStringList *distributionFiles = nullptr;
    bool readOnlyMedium = false;         // started from a CD-ROM: nothing is written
    QString alarmScanFile;               // this machine's record of the last alarm scan; "" keeps none
    SyncTimings syncTimings;

    NoteBook &notes;                     // the notes, in their order
    Clock &clock;
    Prompter &prompter;
    DriveLayer &drives;
};

} // namespace orvane
