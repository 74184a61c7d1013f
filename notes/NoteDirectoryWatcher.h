#pragma once

#include "notes/NoteBook.h"
#include "notes/NoteFile.h"
#include "notes/FileFingerprint.h"

#include <QFileSystemWatcher>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <functional>

namespace orvane {

struct ProgramState;
class NoteStore;

// Follows the notes directory while the program runs, for a directory that other
// machines change through a synchroniser: a note file changed elsewhere updates its
// note when the note is unchanged here, and is merged with it line by line against
// the version both last had when it is not; only where the changes overlap does the
// other text come in as a note of its own beside it, one per note, updated as more
// arrives. New files come in as notes; a note deleted elsewhere is closed as a Delete
// here would close it.
class NoteDirectoryWatcher : public QObject
{
    Q_OBJECT
public:
    // Between a note and its other version placed beside it.
    static constexpr int BesideGap = 8;

    NoteDirectoryWatcher(ProgramState &state, NoteStore &store, QObject *parent = nullptr);

    // Takes a note deleted elsewhere out, as Delete does once confirmed.
    std::function<void(NoteId id)> removeGone;
    // Puts the journal on the disk, before a file it now holds a copy of is removed.
    std::function<void()> flushJournal;
    // The places of the screens, where a note's other version is put beside it.
    std::function<QList<QRect>()> screenAreas;

    // After the notes are loaded and recovered.
    void start();
    // Before the shutdown save: takes in what is on the disk now and stops watching.
    void takeInNow();

    // The note of a slot was just written to its file by this program: what it holds
    // now is what that file holds.
    void noteWritten(int slot);

    // Reads the directory again when a reading left a file or a note for later, and
    // its time may be up: done by a timer, or by whoever moves the clock.
    void lookAgain();

    // Whether the directory has been read and taken in since start.
    bool hasReadOnce() const { return m_readOnce; }

    static QString conflictMark();
    static QString copyMark();
    static QString conflictMessage();
    static QString mergedMessage();

signals:
    // A note came in from elsewhere, to be shown without taking the focus.
    void arrived(orvane::NoteId id);
    // Notes came in or went.
    void listChanged();
    // A note changed here and elsewhere did not merge: the other machine's text came in
    // as this note, beside it. To be said where it takes none of the user's keys.
    void conflictKept(orvane::NoteId otherVersion);
    // A note changed here and elsewhere took in the other machine's changes.
    void merged(orvane::NoteId id);
    // A reading of the directory has been taken in.
    void takenIn();

private:
    // What a note held when it last matched its file: the version a change made here and
    // one made elsewhere are merged against, at the cost of a copy of each note's text.
    // Its digest tells a change without comparing the texts.
    struct Baseline
    {
        size_t textDigest = 0;
        // The text itself: what a merge of changes made here and elsewhere starts from.
        QString text;
        // The one before this program last wrote the note: a version that arrives just
        // after that write may have been made from it, not from the one written.
        QString textBeforeWrite;
        // The note's text mark then: while it stands, the text is not copied and
        // digested again.
        quint64 textMark = 0;
        DateTime alarm;
        QString repeat;
        // When this program last wrote the note to its file (monotonic ms), or 0.
        qint64 writtenAt = 0;
    };
    void schedule();
    void takeIn(bool quiet);
    void rewatch();
    // The slot of the note that holds the file of this number, or 0.
    int slotOfFile(const QMap<int, QString> &owned, int number) const;
    // Bounds for another version of the note in slot, beside it and clear of the others.
    QRect besideNote(const QRect &copy, int slot) const;
    bool changedHere(int slot) const;
    bool writtenJustNow(quint64 id) const;
    void remember(int slot);
    NoteId addNote(const NoteRecord &record, bool visible);

    ProgramState &m_state;
    NoteStore &m_store;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QElapsedTimer m_sinceStart;
    // Puts another machine's version of a note that does not merge into the one note
    // kept for it, or a new one beside it; No when the book is full.
    // Whether the note that holds the file of this number holds all of this text.
    bool heldByTheNoteAt(const QMap<int, QString> &owned, int number, const QString &text) const;
    enum class Kept { No, Updated, Added };
    Kept keepOtherVersion(NoteId original, NoteRecord record, const QString &mark, bool quiet);
    // What each note held when it last matched its file, by journal id.
    QHash<quint64, Baseline> m_baseline;
    // Note files the loader did not read (beyond a gap): left alone while unchanged.
    QHash<QString, FileFingerprint> m_notLoaded;
    QStringList m_lastSignature;
    bool m_readOnce = false;
    // The note holding another machine's version of a note, by the note.
    QHash<quint64, NoteId> m_otherVersion;
    // What each note's file held before, newest first, by note.
    QHash<quint64, QList<FileFingerprint>> m_earlierPrints;
    void rememberPrint(quint64 id, const FileFingerprint &print);
    // The file name of each note at the last reading, by note: a note found in another
    // file at the next one was renumbered by a delete here.
    QHash<quint64, QString> m_fileAtReading;
    // File names a delete here renumbered a note out of, a moment ago (at: clockMs).
    struct LeftFile { NoteId id = 0; qint64 at = 0; };
    QHash<QString, LeftFile> m_left;
    // File names notes moved out of here when another machine's delete renumbered them.
    QHash<QString, LeftFile> m_movedFrom;
    void noteWhatWasLeft(const QMap<int, QString> &owned);
    // The program's clock, in ms: how long a file or a note has been left for later.
    qint64 clockMs() const;
    qint64 ageOf(qint64 since) const;
    // A file the plan left alone for now: the directory is read again when its time is up.
    bool m_holding = false;
    // Since when each note has been in no file (clockMs), by note.
    QHash<quint64, qint64> m_goneSince;
    // And the file each held then, for it to be found again when its move comes in.
    QHash<quint64, std::pair<int, FileFingerprint>> m_goneFrom;
    bool m_stopped = false;
};

} // namespace orvane
