#pragma once

#include "notes/NoteBook.h"
#include "notes/NoteOptions.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace orvane {

// Keeps what each note of the book has of its own in the side file of the notes
// directory: read at the start, written at once when the user changes it, after every
// save (the notes' texts, which the lines are known by, may have changed) and a moment
// after the text of a note with options of its own changed, so that a kill loses
// nothing. A side file changed by another machine is taken in.
class NoteOptionsKeeper : public QObject
{
    Q_OBJECT
public:
    // Writes nothing when readOnly.
    NoteOptionsKeeper(NoteBook &book, QString notesDir, bool readOnly, QObject *parent = nullptr);

    // Gives every note the line of the side file that belongs to it (or none). After the
    // notes are loaded, and again when a recovery changed them.
    void takeFromDisk();
    // The notes are in their files now, as the book holds them.
    void notesSaved();
    // The note is in its file now (a write while running).
    void noteSaved(NoteId id);
    // Writes the side file as the book holds it now; false when it could not be.
    bool writeNow();

    // How long after a change of text the side file follows.
    int quietMs = 1000;

private:
    void noteChanged(NoteId id, NoteAspects what, ChangeSource source);
    void takeIn(ChangeSource source);
    void directoryChanged();
    // The digest of the text of slot s, taken again only after the text changed.
    QString digestOf(int s);

    NoteBook &m_book;
    NoteOptionsFile m_file;
    const bool m_readOnly;
    // The digest of each note's text as its file holds it.
    QHash<NoteId, QString> m_saved;
    // Each note's digest with the mark of the text it was made from.
    struct Digest
    {
        quint64 mark = 0;
        QString digest;
    };
    QHash<NoteId, Digest> m_digests;
    QByteArray m_stamp;
    bool m_taking = false;
    QTimer m_quiet;
    QFileSystemWatcher m_watch;
};

// The options of notes kept in a folder of their own (deleted notes, a backup): the
// line of a note's text, if any.
std::optional<NoteOptions> OptionsKeptIn(const QString &folder, const QString &text);
// Adds the line of a note kept in folder; nothing for options that are the defaults.
bool KeepOptionsIn(const QString &folder, const QString &text, const NoteOptions &options);
// Drops the lines of notes no longer kept in folder; texts are those of the notes there.
bool PruneOptionsIn(const QString &folder, const QStringList &texts);

} // namespace orvane
