#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvane {

// What a note has of its own beyond what its file holds: kept beside the note files
// (their format stays as older copies and other programs read it).
struct NoteOptions
{
    bool onTop = false;
    bool allWorkspaces = false;
    // Colours of its own, else the settings' colours; Windows values (red lowest byte).
    bool ownColours = false;
    qint32 textColor = 0;
    qint32 noteColor = 0x00FFFF;

    bool isDefault() const { return !onTop && !allWorkspaces && !ownColours; }
    bool operator==(const NoteOptions &) const = default;
};

// What a note is known by in the side file: the length and CRC-32 of its text in UTF-8,
// "12-1a2b3c4d". The text travels with the note through renumbering, restores, backups
// and other machines; its number does not.
QString NoteTextDigest(const QString &text);

// One note's line of the side file.
struct StoredOptions
{
    QString digest;         // of the text when the line was written
    QString savedDigest;    // of the text its note file held then
    int number = 0;         // its slot then: the order of notes of the same text
    NoteOptions options;

    bool operator==(const StoredOptions &) const = default;
};

// A header line, then one line per note with options of its own:
//   digest saved-digest number flags text-colour note-colour
// Lines that do not read are skipped, so a damaged file costs only its damaged lines.
QByteArray FormatOptionsFile(const QList<StoredOptions> &entries);
QList<StoredOptions> ParseOptionsFile(const QByteArray &bytes);

// A note of the run, as matched against the side file.
struct OptionsKey
{
    QString digest;         // of its text now
    QString savedDigest;    // of the text its file holds, when known
};

// For each note in turn, the line that belongs to it, or none: the line written for its
// text, then the line of the text its file held, then the same for the text of its file;
// each line serves once, notes of one text take its lines in the order of their numbers.
QList<std::optional<NoteOptions>> MatchOptions(const QList<StoredOptions> &stored, const QList<OptionsKey> &notes);

inline constexpr const char *NoteOptionsFileName = "JotPad.OPT";

// The side file of a folder (the notes directory, or a folder of kept or backed-up
// notes). Another machine's copy of it that a synchroniser kept in a conflict is read
// with it and goes at the next write.
class NoteOptionsFile
{
public:
    // dir ends with "/".
    explicit NoteOptionsFile(QString dir);

    QString path() const;
    // The lines of the file and its conflict copies; a missing or damaged file reads as
    // no lines.
    QList<StoredOptions> read() const;
    // Replaces the file by ours, atomically. Lines that another machine wrote for notes
    // this run does not hold (and that were not ours before) stay. No file when no line
    // is left.
    bool write(const QList<StoredOptions> &ours);
    // Lines read at the start: those that no note took are not kept by the next write.
    void forgetOnWrite(const QList<StoredOptions> &entries);
    // Identity of the file as it is now: a change since our last look is someone else's.
    QByteArray stamp() const;

private:
    QStringList conflictCopies() const;

    QString m_dir;
    QSet<QString> m_written;   // digests of lines this run wrote or read as its own
};

} // namespace orvane
