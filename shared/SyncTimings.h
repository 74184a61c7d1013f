#pragma once

namespace orvane {

// The waits of the work that follows a shared notes directory. A run of the program
// takes the defaults; tests shorten them so that nothing waits on real seconds.
struct SyncTimings
{
    // Quiet time after the last change seen in the directory before it is read.
    int settleMs = 250;
    // Quiet time after a note's last change before it is written to its file.
    int quietMs = 1000;
    // A version of a note arriving this soon after this program wrote the note was made
    // at the same time: the synchroniser may have put it in place of ours unseen.
    int sameTimeMs = 3000;
    // How long a file at a number a delete here has just left is left alone when it holds
    // something else: the other machine's edit of the note that lived there, which that
    // machine moves to the note's new number once it sees the delete, or a new note.
    int renumberHoldMs = 90000;
    // How long a note must stay in no file before it is taken for deleted elsewhere: the
    // synchroniser brings a delete's renumbering one file at a time, and a note moved onto
    // a file being changed comes back as a conflict copy a moment later.
    int goneAfterMs = 30000;
    // After the shutdown save, how long to wait before looking whether the
    // synchroniser's time setting landed on a file of ours.
    int retimeWaitMs = 300;
};

} // namespace orvane
