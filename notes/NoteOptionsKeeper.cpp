/*
 * Connects the note book with the side file in both directions. Lines read from disk are matched
 * to the notes by text digest and set in the book; changes in the book lead to a write, at once or
 * after a quiet time. m_saved holds the digest of each note's text in its file and must be filled
 * before matching, as takeFromDisk() does. m_stamp tells the keeper's own writes from those of
 * others, and m_taking keeps options being taken in from being treated as the user's changes.
 */
#include "notes/NoteOptionsKeeper.h"

#include "platform/Log.h"

namespace orvane {

NoteOptionsKeeper::NoteOptionsKeeper(NoteBook &book, QString notesDir, bool readOnly, QObject *parent)
    : QObject(parent), m_book(book), m_file(notesDir), m_readOnly(readOnly)
{
    // Each start() begins the wait again, so a run of typing leads to one write after it stops.
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &NoteOptionsKeeper::writeNow);
    connect(&m_book, &NoteBook::changed, this, &NoteOptionsKeeper::noteChanged);
    connect(&m_book, &NoteBook::removed, this, [this](NoteId id) {
        m_saved.remove(id);
        m_digests.remove(id);
    });
    // The folder is watched, not the file: each write replaces the file by a rename, and a watch
    // on the file itself would be lost with the old one.
    m_watch.addPath(notesDir);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, &NoteOptionsKeeper::directoryChanged);
}

void NoteOptionsKeeper::takeFromDisk()
{
    const QList<StoredOptions> stored = m_file.read();
    // Counts every line found at the start as our own, so the next write drops those that no note
    // took.
    m_file.forgetOnWrite(stored);
    m_saved.clear();
    for (int s = 1; s <= m_book.count(); ++s)
        m_saved.insert(m_book.idAt(s), digestOf(s));
    takeIn(ChangeSource::Loaded);
}

void NoteOptionsKeeper::takeIn(ChangeSource source)
{
    const QList<StoredOptions> stored = m_file.read();
    m_stamp = m_file.stamp();
    QList<OptionsKey> keys;
    // A note typed in since the side file was last written is still known by its file's text.
    for (int s = 1; s <= m_book.count(); ++s)
        keys.append({digestOf(s), m_saved.value(m_book.idAt(s))});
    const QList<std::optional<NoteOptions>> matched = MatchOptions(stored, keys);
    // The ids are collected before any options are set, so each matched line stays with its note
    // even if slots move meanwhile.
    QList<NoteId> ids;
    for (int s = 1; s <= m_book.count(); ++s)
        ids.append(m_book.idAt(s));
    m_taking = true;
    // A note without a line is set back to the defaults, so options removed elsewhere go here too.
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_book.setOptions(ids[i], matched[i].value_or(NoteOptions{}), source);
    m_taking = false;
}

void NoteOptionsKeeper::notesSaved()
{
    for (int s = 1; s <= m_book.count(); ++s)
        m_saved.insert(m_book.idAt(s), digestOf(s));
    writeNow();
}

void NoteOptionsKeeper::noteSaved(NoteId id)
{
    const int s = m_book.slotOf(id);
    if (!s)
        return;
    const QString digest = digestOf(s);
    // The file's text is the same as before, so the note's line would not change.
    if (m_saved.value(id) == digest)
        return;
    m_saved.insert(id, digest);
    if (!m_book.slot(s).options.isDefault())
        writeNow();
}

bool NoteOptionsKeeper::writeNow()
{
    // This write covers whatever the timer was waiting for.
    m_quiet.stop();
    // Having nothing to write is no failure, so callers see success.
    if (m_readOnly)
        return true;
    QList<StoredOptions> ours;
    for (int s = 1; s <= m_book.count(); ++s) {
        const NoteEntry &e = m_book.slot(s);
        // An empty note is removed at the save: nothing to keep for it.
        if (e.options.isDefault() || m_book.isEmpty(s))
            continue;
        const QString digest = digestOf(s);
        // Both digests are kept, so the line is found whether the next start loads the text as it
        // is now or the one still in the file. A note with no saved digest uses the current one
        // for both.
        ours.append({digest, m_saved.value(e.id, digest), s, e.options});
    }
    const bool ok = m_file.write(ours);
    if (!ok)
        qCWarning(lcNotes, "cannot write %s", qUtf8Printable(m_file.path()));
    // Taken after the write, so directoryChanged() does not mistake it for another machine's.
    m_stamp = m_file.stamp();
    return ok;
}

void NoteOptionsKeeper::noteChanged(NoteId id, NoteAspects what, ChangeSource source)
{
    if (m_taking || source == ChangeSource::Loaded)
        return;
    const int s = m_book.slotOf(id);
    if (!s)
        return;
    // Options are written at once, with the current text, so a text change in the same signal
    // needs no timer. Options from elsewhere are not written back.
    if (what & NoteAspect::Options) {
        if (source != ChangeSource::Elsewhere)
            writeNow();
        return;
    }
    if (!(what & NoteAspect::Text))
        return;
    if (source == ChangeSource::Elsewhere) {
        // Its file holds the other machine's text now, and the side file its options.
        m_saved.insert(id, digestOf(s));
        // The key has no saved digest, so only a line for the new text itself can match.
        const QList<std::optional<NoteOptions>> matched =
            MatchOptions(m_file.read(), {{digestOf(s), QString()}});
        m_taking = true;
        m_book.setOptions(id, matched.value(0).value_or(NoteOptions{}), ChangeSource::Elsewhere);
        m_taking = false;
        return;
    }
    if (!m_book.slot(s).options.isDefault() && !m_readOnly)
        m_quiet.start(quietMs);
}

QString NoteOptionsKeeper::digestOf(int s)
{
    const NoteEntry &e = m_book.slot(s);
    if (!e.view)
        return NoteTextDigest(QString());
    const quint64 mark = e.view->textMark();
    const auto known = m_digests.constFind(e.id);
    // The same mark means the same text, which saves fetching and hashing it again.
    if (known != m_digests.constEnd() && known->mark == mark)
        return known->digest;
    const QString digest = NoteTextDigest(e.view->noteText());
    m_digests.insert(e.id, Digest{mark, digest});
    return digest;
}

void NoteOptionsKeeper::directoryChanged()
{
    // The watcher reports changes to other entries of the folder as well, such as the note files;
    // an equal stamp filters these out.
    if (m_file.stamp() == m_stamp)
        return;
    qCInfo(lcNotes, "the note options changed elsewhere");
    takeIn(ChangeSource::Elsewhere);
}

std::optional<NoteOptions> OptionsKeptIn(const QString &folder, const QString &text)
{
    const QList<std::optional<NoteOptions>> matched =
        MatchOptions(NoteOptionsFile(folder).read(), {{NoteTextDigest(text), QString()}});
    return matched.value(0);
}

// A new NoteOptionsFile has no lines of its own yet, so write() keeps those of the other notes in
// the folder and replaces those with this text's digest.
bool KeepOptionsIn(const QString &folder, const QString &text, const NoteOptions &options)
{
    if (options.isDefault())
        return true;
    const QString digest = NoteTextDigest(text);
    return NoteOptionsFile(folder).write({{digest, digest, 0, options}});
}

bool PruneOptionsIn(const QString &folder, const QStringList &texts)
{
    NoteOptionsFile file(folder);
    const QList<StoredOptions> lines = file.read();
    QSet<QString> digests;
    for (const QString &t : texts)
        digests.insert(NoteTextDigest(t));
    QList<StoredOptions> kept;
    for (const StoredOptions &e : lines)
        if (digests.contains(e.digest))
            kept.append(e);
    if (kept.size() == lines.size())
        return true;
    // Without this, write() would find the dropped lines on disk, take them for another machine's
    // and keep them.
    file.forgetOnWrite(lines);
    return file.write(kept);
}

} // namespace orvane
