#pragma once

#include "notes/NoteFile.h"
#include "notes/NoteOptions.h"
#include "platform/DateTime.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <vector>

namespace orvane {

// Stays with a note for the whole run, whatever its number: slots close up after a
// delete, ids do not. 0 is no note.
using NoteId = quint64;

inline constexpr int MaxNotes = 100;
// The characters a note's text holds at most.
inline constexpr int NoteTextLimit = 32767;
inline const QString EmptyRepeatPattern = QStringLiteral("00000000");

// Where a note's text, bounds and window state are held: its window, or a stand-in in
// tests. The book reads them through it, so that no one else reads a window.
class NoteView
{
public:
    virtual ~NoteView() = default;
    virtual QString noteText() const = 0;
    // Whether the text is empty, without reading it.
    virtual bool isTextEmpty() const = 0;
    // Left, top, width and height of the outer frame in the normal state.
    virtual QRect restoredBounds() const = 0;
    // 0 normal, 1 minimized, 2 maximized.
    virtual int windowStateDigit() const = 0;
    // Differs after every change of the text, without reading the text.
    virtual quint64 textMark() const = 0;
    // Shows a note as a file or the journal holds it: bounds, window state, update time,
    // alarm, and the text last (only where it differs). The user changed nothing: the
    // update time stays the record's.
    virtual void showRecord(const NoteRecord &record) = 0;
    // Takes a text merged from this machine's and another's, changing only the lines
    // that differ, so that the caret and keys typed meanwhile stay where the user types.
    virtual void takeMergedText(const QString &text) = 0;
};

// What of a note changed.
enum class NoteAspect : quint8 {
    Text = 1,
    Bounds = 2,          // place, size or window state
    Alarm = 4,           // alarm or repeat days
    Updated = 8,         // the update time alone
    Options = 16,        // on top, on all workspaces, its own colours
};
Q_DECLARE_FLAGS(NoteAspects, NoteAspect)
Q_DECLARE_OPERATORS_FOR_FLAGS(NoteAspects)

// Who changed it.
enum class ChangeSource : quint8 {
    Typed,         // the user, in the note's window
    Command,       // a command of the program (alarm, cascade, a restore)
    Elsewhere,     // a file changed by another machine or program
    Journal,       // the recovery journal after a crash
    Loaded,        // read from its file at start-up
};

// One note's data. Its text, bounds and window state are read through the view.
struct NoteEntry
{
    NoteId id = 0;
    NoteView *view = nullptr;
    DateTime updated;
    DateTime alarm = DateTime::noAlarm();
    QString repeat = EmptyRepeatPattern;    // "1"/"0": repeat box, then Sunday..Saturday
    NoteOptions options;                    // kept beside the note files, not in them
};

// The notes of the running program in their order: slot s is the s-th note, 1..count.
// Windows and the list are made and taken away from its signals; everyone else knows a
// note by its id and reads it here.
class NoteBook : public QObject
{
    Q_OBJECT
public:
    explicit NoteBook(QObject *parent = nullptr);

    int count() const { return int(m_notes.size()); }
    bool inUse(int s) const { return s >= 1 && s <= count(); }
    bool isFull() const { return count() >= MaxNotes; }

    NoteEntry &slot(int s) { return m_notes.at(std::size_t(s - 1)); }
    const NoteEntry &slot(int s) const { return m_notes.at(std::size_t(s - 1)); }
    NoteId idAt(int s) const { return inUse(s) ? slot(s).id : 0; }
    // The slot of a note, 0 when it is not (or no longer) in the book.
    int slotOf(NoteId id) const;
    NoteEntry *find(NoteId id);
    const NoteEntry *find(NoteId id) const;

    // What the note's view holds; empty or null when it has none (yet).
    QString text(int s) const;
    QRect bounds(int s) const;
    int stateDigit(int s) const;
    bool isEmpty(int s) const;
    // The note of slot s as its file holds it.
    NoteRecord record(int s) const;

    // A new note after the last one, with a new id and no alarm. 0 when the book is full.
    // Its views are made while `added` is told, so the caller finds them on return.
    NoteId add(DateTime updated);
    void setView(NoteId id, NoteView *view);
    // A new note holding a record, as add and then apply do; 0 when the book is full.
    NoteId add(const NoteRecord &record, ChangeSource source);
    // Puts a record into a note: its update time, alarm and repeat days here, the rest
    // through its view.
    void apply(NoteId id, const NoteRecord &record, ChangeSource source);
    // Puts a merged text into a note through its view; the rest of the note stays.
    void takeMergedText(NoteId id, const QString &text, ChangeSource source);
    // Takes the note out; the notes after it move up one slot. Its views go while
    // `removed` is told.
    void remove(NoteId id);
    void removeAll();

    // Tells the views and the journal that a note changed.
    void tellChanged(NoteId id, NoteAspects what, ChangeSource source);
    // The update time set from a command or a file.
    void setUpdated(NoteId id, DateTime moment, ChangeSource source);
    void setAlarm(NoteId id, DateTime alarm, const QString &repeat, ChangeSource source);
    // Tells only when they differ from the note's.
    void setOptions(NoteId id, const NoteOptions &options, ChangeSource source);

    // The values kept beside the notes for the run.
    int nextFileNumber = 1;
    int currentSlot = 0;
    bool loading = true;
    bool saving = false;
    bool layout = false;
    bool listKey = true;
    QRect newNoteBounds{0, 0, 400, 300};

signals:
    void added(orvane::NoteId id);
    void changed(orvane::NoteId id, orvane::NoteAspects what, orvane::ChangeSource source);
    // formerSlot is where the note stood before it went.
    void removed(orvane::NoteId id, int formerSlot);
    void orderChanged();

private:
    std::vector<NoteEntry> m_notes;
    NoteId m_lastId = 0;
};

} // namespace orvane
