/*
 * Turns the notes' own options into lines of text and back, finds which line belongs to which
 * note, and merges the side file with its conflict copies on disk. Lines are tied to notes by
 * digests of their text, so MatchOptions works without fixed numbers. NoteOptionsFile remembers in
 * m_written which lines count as this run's own; write() uses that to tell a line to drop from
 * another machine's line to keep. Lines to be given up must therefore go through forgetOnWrite()
 * before the write.
 */
#include "notes/NoteOptions.h"

#include "notes/FileFingerprint.h"
#include "platform/FileNames.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace orvane {

namespace {

const QByteArray Header = QByteArrayLiteral("Orvane Notes: what each note has of its own. Version 1");
// The notes directory's ignore patterns keep the file being written out of a synchroniser.
const QString SavingName = QStringLiteral(".jotpad-saving-options.tmp");

// The dash holds the place of an unused colour, since parseLine goes by position and needs six
// fields.
QString colourField(bool own, qint32 value)
{
    return own ? QString::number(value) : QStringLiteral("-");
}

// Reads for example "12-1a2b3c4d 12-1a2b3c4d 3 TC 255 65535": slot 3, on top, text colour 255,
// note colour 65535. Unknown flag letters are ignored.
std::optional<StoredOptions> parseLine(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Later versions may add fields at the end.
    if (f.size() < 6)
        return std::nullopt;
    StoredOptions e;
    e.digest = f[0];
    e.savedDigest = f[1];
    bool ok = false;
    e.number = f[2].toInt(&ok);
    if (!ok || e.digest.isEmpty())
        return std::nullopt;
    const QString &flags = f[3];
    e.options.onTop = flags.contains(QLatin1Char('T'));
    e.options.allWorkspaces = flags.contains(QLatin1Char('W'));
    e.options.ownColours = flags.contains(QLatin1Char('C'));
    if (e.options.ownColours) {
        bool okText = false, okNote = false;
        e.options.textColor = f[4].toInt(&okText);
        e.options.noteColor = f[5].toInt(&okNote);
        // Unreadable colours cost just the colours; the other flags of the line still count.
        if (!okText || !okNote)
            e.options.ownColours = false;
    }
    return e;
}

} // namespace

QString NoteTextDigest(const QString &text)
{
    // The length is in UTF-8 bytes, not characters: "é" counts 2. The CRC is padded to 8 hex
    // digits, and the result holds no space, so it stays one field of a line. An empty text still
    // gives a digest that is not empty.
    const QByteArray bytes = text.toUtf8();
    return QStringLiteral("%1-%2").arg(bytes.size()).arg(Crc32(bytes), 8, 16, QLatin1Char('0'));
}

QByteArray FormatOptionsFile(const QList<StoredOptions> &entries)
{
    QByteArray out = Header + '\n';
    for (const StoredOptions &e : entries) {
        QString flags;
        if (e.options.onTop)
            flags += QLatin1Char('T');
        if (e.options.allWorkspaces)
            flags += QLatin1Char('W');
        if (e.options.ownColours)
            flags += QLatin1Char('C');
        if (flags.isEmpty())
            flags = QStringLiteral("-");
        // An empty saved digest is written as the digest itself. Left empty, it would vanish when
        // the line is split, and every later field would move one place down.
        const QString line = QStringList{e.digest, e.savedDigest.isEmpty() ? e.digest : e.savedDigest,
                                         QString::number(e.number), flags,
                                         colourField(e.options.ownColours, e.options.textColor),
                                         colourField(e.options.ownColours, e.options.noteColor)}
                                 .join(QLatin1Char(' '));
        out += line.toUtf8() + '\n';
    }
    return out;
}

QList<StoredOptions> ParseOptionsFile(const QByteArray &bytes)
{
    QList<StoredOptions> out;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (i == 0 && line.startsWith(QLatin1String("Orvane Notes")))
            continue;
        // Lines that set nothing are dropped here too, so they cannot use up a match that a real
        // line should get.
        if (auto e = parseLine(line); e && !e->options.isDefault())
            out.append(*e);
    }
    return out;
}

QList<std::optional<NoteOptions>> MatchOptions(const QList<StoredOptions> &stored, const QList<OptionsKey> &notes)
{
    QList<std::optional<NoteOptions>> out(notes.size());
    // Shared by all four passes, so a line taken by a close match is gone for the looser ones.
    QList<bool> used(stored.size(), false);
    // Notes of the same text take its lines in their order, which a delete keeps while
    // it changes their numbers. The text its file held is the looser match.
    QList<qsizetype> order(stored.size());
    std::iota(order.begin(), order.end(), 0);
    // Lines numbered 3 and 5 with one digest go to the first and second note of that text,
    // whatever slots these have now. Equal numbers keep the order in which they were read.
    std::stable_sort(order.begin(), order.end(),
                     [&stored](qsizetype a, qsizetype b) { return stored[a].number < stored[b].number; });
    const auto pass = [&](auto digestOf, auto keyOf) {
        for (qsizetype n = 0; n < notes.size(); ++n) {
            const QString key = keyOf(notes[n]);
            // A note that already has its line is passed over, and an unknown saved text matches
            // nothing.
            if (out[n] || key.isEmpty())
                continue;
            for (qsizetype i : std::as_const(order)) {
                if (!used[i] && digestOf(stored[i]) == key) {
                    used[i] = true;
                    out[n] = stored[i].options;
                    break;
                }
            }
        }
    };
    const auto written = [](const StoredOptions &e) { return e.digest; };
    const auto saved = [](const StoredOptions &e) { return e.savedDigest; };
    const auto now = [](const OptionsKey &k) { return k.digest; };
    const auto inFile = [](const OptionsKey &k) { return k.savedDigest; };
    // Each pass runs over all notes before the next, so an exact match is never lost to another
    // note's looser one. Take a line written after an edit from D1 to D2 that was not yet saved:
    // it holds D2 and D1. If the run is killed, the note loads as D1 and the second pass finds it.
    // The third serves the reverse case, a note edited since its line was written.
    pass(written, now);
    pass(saved, now);
    pass(written, inFile);
    pass(saved, inFile);
    return out;
}

NoteOptionsFile::NoteOptionsFile(QString dir) : m_dir(std::move(dir)) {}

QString NoteOptionsFile::path() const
{
    return ResolveCaseBlind(m_dir, QString::fromLatin1(NoteOptionsFileName));
}

QStringList NoteOptionsFile::conflictCopies() const
{
    // Syncthing's "JotPad.sync-conflict-....OPT" and Nextcloud's "JotPad (conflicted copy ...).OPT".
    QStringList out;
    const QStringList names = QDir(m_dir).entryList(
        {QStringLiteral("JotPad.sync-conflict-*.OPT"), QStringLiteral("JotPad (conflicted copy*).OPT")},
        QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        out.append(m_dir + name);
    return out;
}

// The main file comes first, then its conflict copies. Lines equal in every field are returned
// once; lines of one digest with different options are all returned.
QList<StoredOptions> NoteOptionsFile::read() const
{
    QList<StoredOptions> out;
    QStringList files{path()};
    files += conflictCopies();
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        if (IsLink(file) || !f.open(QIODevice::ReadOnly))
            continue;
        // A side file is a few lines a note: anything far larger is not ours.
        const QByteArray bytes = f.read(1 << 20);
        for (const StoredOptions &e : ParseOptionsFile(bytes))
            if (!out.contains(e))
                out.append(e);
    }
    return out;
}

// Merges ours with the lines on disk, replaces the file, then removes the conflict copies whose
// lines were merged.
bool NoteOptionsFile::write(const QList<StoredOptions> &ours)
{
    QSet<QString> ourDigests;
    for (const StoredOptions &e : ours) {
        ourDigests.insert(e.digest);
        ourDigests.insert(e.savedDigest);
    }
    QList<StoredOptions> all = ours;
    // Listed before the read, so a copy that arrives later is not removed unread.
    const QStringList copies = conflictCopies();
    // A line on disk stays if neither of its digests is among ours and it was not our own before.
    // Without the m_written test, the line of a note since deleted or reset to the defaults would
    // come back as if another machine had written it.
    for (const StoredOptions &e : read())
        if (!ourDigests.contains(e.digest) && !ourDigests.contains(e.savedDigest) && !m_written.contains(e.digest)
            && !all.contains(e))
            all.append(e);

    const QString target = path();
    bool ok = true;
    if (all.isEmpty()) {
        ok = !QFileInfo::exists(target) || RemoveEntry(target);
    } else {
        const QByteArray bytes = FormatOptionsFile(all);
        QFile current(target);
        // Unchanged content is not written again, so the file keeps its times and a synchroniser
        // has nothing to copy.
        const bool same = !IsLink(target) && current.open(QIODevice::ReadOnly) && current.readAll() == bytes;
        if (!same) {
            // The temporary file is in the same folder, as a rename cannot replace a file across
            // file systems.
            const QString temp = m_dir + SavingName;
            const FileAccess access = AccessOf(target).value_or(PrivateAccess());
            ok = WriteNewFile(temp, bytes, access, true) && RenameReplacing(temp, target);
            if (!ok)
                RemoveEntry(temp);
        }
    }
    // After a failure the conflict copies and m_written stay as they were, so the next write can
    // merge the same lines again.
    if (!ok)
        return false;
    for (const QString &copy : copies)
        RemoveEntry(copy);
    // Now holds just the digests of the lines in ours. Other machines' lines are left out, or the
    // next write would drop them.
    m_written.clear();
    for (const StoredOptions &e : std::as_const(all))
        if (ourDigests.contains(e.digest))
            m_written.insert(e.digest);
    return true;
}

void NoteOptionsFile::forgetOnWrite(const QList<StoredOptions> &entries)
{
    for (const StoredOptions &e : entries)
        m_written.insert(e.digest);
}

// The change time is included because a rewrite can keep the size and set the modification time
// back. A missing file gives an empty stamp.
QByteArray NoteOptionsFile::stamp() const
{
    const QFileInfo info(path());
    if (!info.exists())
        return {};
    return QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' '
           + QByteArray::number(qulonglong(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch()));
}

} // namespace orvane
