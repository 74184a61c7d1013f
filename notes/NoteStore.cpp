#include "notes/NoteStore.h"

#include "notes/DirectorySync.h"

#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvane {

namespace {

bool MakeOwnerWritable(const QString &path)
{
    if (IsLink(path))
        return true;   // a link's own permissions do not matter; its target is not ours to change
    const QFileInfo info(path);
    if (info.isFile() && !(info.permissions() & QFile::WriteOwner))
        return QFile::setPermissions(path, info.permissions() | QFile::WriteOwner);
    return true;
}

bool RemoveNoteFile(const QString &path)
{
    MakeOwnerWritable(path);
    return RemoveEntry(path);
}

bool EntryExists(const QString &path)
{
    return QFileInfo::exists(path) || IsLink(path);
}

// Flushes the files to the disk, several at once: the file system then commits
// them together instead of one journal commit per file. Returns the index of
// the first file that could not be flushed, or -1.
qsizetype SyncAll(const QStringList &paths)
{
    std::vector<char> failed(std::size_t(paths.size()), 0);
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++)
            if (!SyncFile(paths.at(i)))
                failed[std::size_t(i)] = 1;
    };
    const qsizetype threads = std::min<qsizetype>(8, paths.size());
    std::vector<std::thread> pool;
    for (qsizetype t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (failed[std::size_t(i)])
            return i;
    return -1;
}

// The number of "n.JTN" (any case), 0 for any other name.
int NoteNumberOf(const QString &path)
{
    const DirectoryEntry e = ClassifyDirectoryEntry(QFileInfo(path).fileName());
    return e.kind == DirectoryEntryKind::NoteFile ? e.number : 0;
}

// A plain text editor's document gives these back as other characters (a no-break
// space as a space, the separators as line feeds): a text holding one is not known
// to come back from its view as read.
bool EditorKeepsText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x00A0 || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == u'\r')
            return false;
    }
    return true;
}

NoteRecord FieldsOf(const NoteBook &table, int slot)
{
    const NoteEntry &s = table.slot(slot);
    NoteRecord fields;
    fields.bounds = table.bounds(slot);
    fields.state = table.stateDigit(slot);
    fields.updated = s.updated;
    fields.alarm = s.alarm;
    fields.repeat = s.repeat;
    return fields;
}

bool SameFields(const NoteRecord &a, const NoteRecord &b)
{
    return a.bounds == b.bounds && a.state == b.state && a.updated == b.updated && a.alarm == b.alarm
        && a.repeat == b.repeat;
}

const QRegularExpression &StagingName()
{
    static const QRegularExpression re(QStringLiteral(R"(^\.jotpad-saving-\d+\.tmp$)"));
    return re;
}

} // namespace

NoteStore::NoteStore(QString programDir, bool readOnlyMedium)
    : m_dir(std::move(programDir)), m_readOnly(readOnlyMedium)
{
    if (!m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
}

QString NoteStore::canonicalPath(int n) const
{
    return m_dir + NoteFileName(n);
}

QString NoteStore::stagingPath(int n) const
{
    return m_dir + QStringLiteral(".jotpad-saving-%1.tmp").arg(n);
}

int NoteStore::countNoteFiles() const
{
    int n = 0;
    while (n < MaxNotes && ExistsCaseBlind(m_dir, NoteFileName(n + 1)))
        ++n;
    return n;
}

NoteParse NoteStore::load(int n, DateTime now)
{
    QString path;
    NoteParse result;
    if (!ExistsCaseBlind(m_dir, NoteFileName(n), &path) || !QFileInfo(path).isFile()) {
        result.error = QCoreApplication::translate("orvane::NoteStore", "The note file \"%1\" is not a file.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QCoreApplication::translate("orvane::NoteStore", "The note file \"%1\" could not be read: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QCoreApplication::translate("orvane::NoteStore", "The note file \"%1\" could not be read: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    result = ParseNoteFile(bytes, now);
    if (result.ok) {
        m_owned.insert(n, path);
        // One checksum of the file serves the journal and the watch on the directory.
        const FileFingerprint print = FingerprintOf(bytes, n);
        m_loadedPrints.insert(n, print);
        see(path, print);
        // An empty note is not written but removed: it has no file to know.
        if (!result.note.text.isEmpty() && EditorKeepsText(result.note.text)
            && FormatNoteFile(result.note) == bytes) {
            NoteRecord fields = result.note;
            fields.text.clear();
            m_loadedFormats.insert(n, Formatted{0, fields, print.size, print.crc});
        }
    }
    return result;
}

void NoteStore::noteShown(const NoteBook &table, int slot, int number)
{
    const auto loaded = m_loadedFormats.constFind(number);
    if (loaded == m_loadedFormats.constEnd() || !table.inUse(slot) || !table.slot(slot).view)
        return;
    Formatted known = *loaded;
    m_loadedFormats.erase(loaded);
    known.mark = table.slot(slot).view->textMark();
    m_formatted.insert(table.slot(slot).id, known);
}

bool NoteStore::stageUnchanged(const NoteBook &table, int slot, int number)
{
    const NoteEntry &s = table.slot(slot);
    const auto known = m_formatted.constFind(s.id);
    if (known == m_formatted.constEnd() || known->mark != s.view->textMark()
        || !SameFields(known->fields, FieldsOf(table, slot)))
        return false;
    const FileFingerprint print{number, known->size, known->crc};
    if (!linkedTarget(m_owned.value(slot)).isEmpty() || !alreadyHolds(number, print))
        return false;
    Staged staged{number, QString(), slot, QString(), QString(), print};
    staged.access = accessFor(slot);
    staged.book = &table;
    staged.note = s.id;
    m_staged.append(staged);
    return true;
}

void NoteStore::removeLeftovers()
{
    if (m_readOnly)
        return;
    // Staged files of a save that did not finish: what they held is in the old
    // files or the journal.
    const QStringList names = QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (StagingName().match(name).hasMatch())
            RemoveEntry(m_dir + name);
}

bool NoteStore::moveAside(const QString &path, int n)
{
    for (int i = 1; i < 1000; ++i) {
        const QString name = i == 1 ? QStringLiteral("%1-kept.JTN").arg(n)
                                    : QStringLiteral("%1-kept-%2.JTN").arg(n).arg(i);
        QString kept;
        if (ExistsCaseBlind(m_dir, name, &kept)) {
            // Kept once already (an earlier run that failed the same way): one copy is enough.
            if (SameBytes(path, kept) && RemoveEntry(path)) {
                m_movedAside.append(kept);
                return true;
            }
            continue;
        }
        if (!QDir().rename(path, m_dir + name))
            return false;
        m_movedAside.append(m_dir + name);
        return true;
    }
    return false;
}

bool NoteStore::clearForeign(int n)
{
    QString path;
    while (ExistsCaseBlind(m_dir, NoteFileName(n), &path)) {
        if (m_owned.value(n) == path || m_unremoved.value(n) == path)
            return true;
        if (!moveAside(path, n))
            return false;
    }
    return true;
}

std::optional<NoteStore::Seen> NoteStore::identityOf(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    Seen seen;
    seen.size = st.st_size;
    seen.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    seen.inode = st.st_ino;
    return seen;
}

void NoteStore::see(const QString &path, const FileFingerprint &print)
{
    see(path, print, identityOf(path));
}

void NoteStore::see(const QString &path, const FileFingerprint &print, const std::optional<Seen> &before)
{
    Seen seen = before.value_or(Seen{});
    seen.print = print;
    m_seen.insert(path, seen);
}

std::optional<FileFingerprint> NoteStore::seenFile(const QString &path) const
{
    const auto it = m_seen.constFind(path);
    if (it == m_seen.constEnd())
        return std::nullopt;
    return it->print;
}

void NoteStore::adopt(const QMap<int, QString> &owned, const QHash<QString, FileFingerprint> &seen)
{
    m_owned = owned;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        see(it.key(), it.value());
}

bool NoteStore::changedSinceSeen(const QString &path) const
{
    return differsFromSeen(path, path);
}

bool NoteStore::differsFromSeen(const QString &file, const QString &seenAs) const
{
    const auto seen = m_seen.constFind(seenAs);
    if (seen == m_seen.constEnd())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;   // gone: nothing of someone else's to keep
    if (st.st_size == seen->size && st.st_ino == seen->inode
        && qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == seen->mtimeNs)
        return false;
    FileFingerprint now;
    if (!FingerprintFile(file, 0, &now))
        return true;    // touched and unreadable: kept, not overwritten
    return now.size != seen->print.size || now.crc != seen->print.crc;
}

bool NoteStore::holdsSeen(const QString &path, const FileFingerprint &print) const
{
    const auto seen = m_seen.constFind(path);
    // A file gone since counts as changed: it no longer holds anything.
    return seen != m_seen.constEnd() && seen->print.size == print.size && seen->print.crc == print.crc
        && !IsLink(path) && QFileInfo(path).isFile() && !changedSinceSeen(path);
}

bool NoteStore::alreadyHolds(int n, const FileFingerprint &print) const
{
    const QString path = canonicalPath(n);
    bool ours = false;
    for (const QString &owned : std::as_const(m_owned))
        ours = ours || owned == path;
    return ours && holdsSeen(path, print);
}

void NoteStore::keepWrittenAgain(const NoteBook &table, int slot, const QString &path,
                                 const FileFingerprint &written)
{
    const NoteEntry &s = table.slot(slot);
    if (!s.view)
        return;
    const QByteArray bytes = FormatNoteFile(table.record(slot));
    const FileFingerprint print = FingerprintOf(bytes, 0);
    if (print.size != written.size || print.crc != written.crc)
        return;   // not the bytes the save wrote: the note changed since, the journal has it
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const FileFingerprint there = FingerprintOf(file.readAll(), 0);
        if (there.size == print.size && there.crc == print.crc)
            return;   // our bytes after all, in another file
    }
    const int number = NoteNumberOf(path);
    const QString temp = stagingPath(number);
    if (!WriteNewFile(temp, bytes, accessFor(slot), true)) {
        qCWarning(lcNotes, "cannot keep the note that was in %s", qUtf8Printable(path));
        return;
    }
    keepDisplaced(temp, number);
}

void NoteStore::keepDisplaced(const QString &at, int n)
{
    if (moveAside(at, n))
        m_setAside.append(m_movedAside.takeLast());
}

void NoteStore::setAsideChanged()
{
    for (QMap<int, QString> *files : {&m_owned, &m_unremoved}) {
        for (auto it = files->begin(); it != files->end();) {
            if (!changedSinceSeen(it.value())) {
                ++it;
                continue;
            }
            // No longer the file this run read: it is someone else's now.
            const QString path = it.value();
            it = files->erase(it);
            m_seen.remove(path);
            if (moveAside(path, NoteNumberOf(path))) {
                m_setAside.append(m_movedAside.takeLast());
            }
        }
    }
}

void NoteStore::numberChangedAfter(int last)
{
    int n = last + 1;
    for (const QString &kept : std::as_const(m_setAside)) {
        while (n <= MaxNotes && EntryExists(canonicalPath(n)))
            ++n;
        if (n > MaxNotes || !QDir().rename(kept, canonicalPath(n))) {
            m_movedAside.append(kept);   // stays under its kept name
            continue;
        }
        m_keptChanged.append(canonicalPath(n));
        ++n;
    }
    m_setAside.clear();
}

bool NoteStore::removeOwned(int n)
{
    const QString path = m_owned.take(n);
    if (path.isEmpty())
        return false;
    if (changedSinceSeen(path)) {
        // Changed elsewhere: not the note being deleted any more. The next save numbers it.
        m_seen.remove(path);
        if (moveAside(path, n))
            m_setAside.append(m_movedAside.takeLast());
        return true;
    }
    if (RemoveNoteFile(path))
        return true;
    m_unremoved.insert(n, path);   // the shutdown save tries again, and says so
    return false;
}

int NoteStore::ownedNumber(int slot) const
{
    const int n = NoteNumberOf(m_owned.value(slot));
    return n ? n : slot;
}

void NoteStore::beforeChange() const
{
    if (m_beforeChange)
        m_beforeChange();
}

bool NoteStore::commitChangesNothing() const
{
    if (m_saveFailed || !m_unremoved.isEmpty() || m_staged.size() != m_owned.size())
        return false;
    for (const Staged &s : m_staged)
        if (!s.tempPath.isEmpty())
            return false;
    for (const QString &path : m_owned)
        if (changedSinceSeen(path))
            return false;
    return true;
}

void NoteStore::deleteAndRenumber(int n, int lastNumber)
{
    if (m_readOnly)
        return;
    beforeChange();
    bool numbered = true;
    for (auto it = m_owned.cbegin(); it != m_owned.cend() && numbered; ++it)
        numbered = ownedNumber(it.key()) == it.key();
    if (!numbered) {
        // Files numbered by another machine's save: the note's file goes, the others stay
        // where they are until the shutdown save numbers them all.
        if (m_owned.contains(n))
            removeOwned(n);
        QMap<int, QString> shifted;
        for (auto it = m_owned.cbegin(); it != m_owned.cend(); ++it)
            shifted.insert(it.key() > n ? it.key() - 1 : it.key(), it.value());
        m_owned = shifted;
        return;
    }
    if (m_owned.contains(n))
        removeOwned(n);
    clearForeign(n);
    for (int i = n; i < lastNumber; ++i) {
        if (!m_owned.contains(i + 1))
            continue;   // a note without a file: nothing to move
        const QString from = m_owned.take(i + 1);
        if (changedSinceSeen(from)) {
            m_seen.remove(from);
            if (moveAside(from, i + 1))
                m_setAside.append(m_movedAside.takeLast());
            continue;
        }
        if (!clearForeign(i))
            continue;   // the file stays where it is and is no longer taken for this note's
        MakeOwnerWritable(from);
        const QString to = canonicalPath(i);
        if (RenameReplacing(from, to)) {
            if (m_seen.contains(from))
                see(to, m_seen.take(from).print);
            m_owned.insert(i, to);
            if (m_unremoved.value(i) == to)
                m_unremoved.remove(i);
        }
    }
}

void NoteStore::deleteAll(int count)
{
    if (m_readOnly)
        return;
    beforeChange();
    // Highest first, stopping at a failure: the files left keep their numbers
    // without a gap, and stay ours for the shutdown save to remove.
    for (int i = count; i >= 1; --i) {
        if (m_owned.contains(i) && !removeOwned(i))
            break;
        clearForeign(i);
    }
    m_unremoved.insert(m_owned);
    m_owned.clear();
}

void NoteStore::dropStaged()
{
    for (const Staged &s : std::as_const(m_staged))
        RemoveEntry(s.tempPath);
    m_staged.clear();
}

bool NoteStore::saveAll(NoteBook &table)
{
    beginSave();
    bool ok = true;
    for (int s = 1; s <= table.count() && ok; ++s)
        if (table.inUse(s))
            ok = writeNote(table, s);
    const bool committed = commitSave();
    return ok && committed;
}

void NoteStore::beginSave()
{
    dropStaged();
    m_saving = true;
    m_renamedNow.clear();
    m_synchronised = IsSynchronisedDirectory(m_dir);
    m_saveFailed = false;
    m_failedSlot = 0;
    m_written = 0;
}

QString NoteStore::linkedTarget(const QString &path) const
{
    // A note the user keeps elsewhere through a link: saved where the link points,
    // the link left as it is. A link into the program directory is not followed:
    // what it points to is a file of its own there.
    if (path.isEmpty() || !IsLink(path))
        return QString();
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    if (target.filePath().isEmpty() || !target.isFile())
        return QString();
    if (target.absolutePath() == QFileInfo(m_dir).canonicalFilePath())
        return QString();
    return target.filePath();
}

FileAccess NoteStore::accessFor(int slot) const
{
    // The note's own file; for a new note, the program's other notes.
    if (const auto own = AccessOf(m_owned.value(slot)))
        return *own;
    for (const QString &path : m_owned)
        if (const auto other = AccessOf(path))
            return *other;
    return PrivateAccess();
}

NoteStore::LiveWrite NoteStore::writeLive(const NoteBook &table, int slot)
{
    if (m_readOnly || m_saving || !table.inUse(slot))
        return LiveWrite::Skipped;
    const NoteEntry &s = table.slot(slot);
    if (!s.view)
        return LiveWrite::Skipped;
    const NoteRecord note = table.record(slot);
    // The shutdown save drops an empty note; until then its file stays as it was.
    if (note.text.isEmpty())
        return LiveWrite::Skipped;

    QString path = m_owned.value(slot);
    int number = 0;
    if (path.isEmpty()) {
        // After the last file, so that a start-up that stops at a gap still finds it.
        number = countNoteFiles();
        for (const QString &owned : std::as_const(m_owned))
            number = std::max(number, NoteNumberOf(owned));
        ++number;
        if (number > MaxNotes || ExistsCaseBlind(m_dir, NoteFileName(number)))
            return LiveWrite::Skipped;
        path = canonicalPath(number);
    } else {
        // A note kept elsewhere through a link is written by the shutdown save.
        if (IsLink(path))
            return LiveWrite::Skipped;
        if (!EntryExists(path) || changedSinceSeen(path))
            return LiveWrite::ChangedElsewhere;
        number = NoteNumberOf(path);
    }

    // Syncthing is bringing in another machine's version: that comes in first.
    const QString name = QFileInfo(path).fileName();
    const auto incoming = [&] {
        // Syncthing keeps the temporary file of a pull it gave up for a day: only one
        // written to a moment ago is a version on its way.
        const auto arriving = [](const QString &temp) {
            const QFileInfo info(temp);
            return info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) < 10;
        };
        return arriving(m_dir + QStringLiteral(".syncthing.") + name + QStringLiteral(".tmp"))
            || arriving(m_dir + QStringLiteral("~syncthing~") + name + QStringLiteral(".tmp"));
    };
    if (incoming())
        return LiveWrite::ChangedElsewhere;

    const QByteArray bytes = FormatNoteFile(note);
    const FileFingerprint print = FingerprintOf(bytes, number);
    // What a new number's file once held is no file now.
    if (const auto seen = m_seen.constFind(path); m_owned.contains(slot) && seen != m_seen.constEnd()
        && seen->print.size == print.size && seen->print.crc == print.crc)
        return LiveWrite::Unchanged;

    beforeChange();
    const QString temp = stagingPath(number);
    if (!WriteNewFile(temp, bytes, accessFor(slot), true))
        return LiveWrite::Failed;
    const bool owned = m_owned.contains(slot);
    // Looked at again just before the rename: the write took a moment.
    if (incoming() || (owned ? (!EntryExists(path) || changedSinceSeen(path)) : EntryExists(path))) {
        RemoveEntry(temp);
        return LiveWrite::ChangedElsewhere;
    }
    const std::optional<Seen> written = identityOf(temp);
    if (m_beforeReplace)
        m_beforeReplace(path);
    // Syncthing may still have renamed another machine's version into place since the
    // look: what our rename displaces is looked at before it is let go.
    switch (RenameKeepingPrevious(temp, path)) {
    case Displaced::Failed:
        RemoveEntry(temp);
        return LiveWrite::Failed;
    case Displaced::AtFrom:
        if (owned && !differsFromSeen(temp, path)) {
            RemoveEntry(temp);
            break;
        }
        // Theirs goes back in place as if ours had never been there, with Syncthing's
        // record of it still true; the watcher takes it in first.
        switch (RenameKeepingPrevious(temp, path)) {
        case Displaced::AtFrom: {
            const std::optional<Seen> back = identityOf(temp);
            if (back && written && back->inode == written->inode)
                RemoveEntry(temp);
            else
                moveAside(temp, number);   // yet another version came in meanwhile
            break;
        }
        case Displaced::Failed:
            moveAside(temp, number);
            break;
        case Displaced::Nothing:
        case Displaced::Unknown:
            break;
        }
        return LiveWrite::ChangedElsewhere;
    case Displaced::Nothing:
    case Displaced::Unknown:
        break;
    }
    m_owned.insert(slot, path);
    see(path, print, written);
    return SyncDirectory(m_dir) ? LiveWrite::Written : LiveWrite::Failed;
}

int NoteStore::rewriteRetimed(const NoteBook &table)
{
    if (m_readOnly || m_saving)
        return 0;
    int rewritten = 0;
    int last = 0;
    for (const QString &path : std::as_const(m_owned))
        last = std::max(last, NoteNumberOf(path));
    // Only what the last save renamed into place: a file left as it was has no time of ours.
    const QStringList renamed = std::exchange(m_renamedNow, {});
    if (!renamed.isEmpty())
        beforeChange();
    for (auto owned = m_owned.cbegin(); owned != m_owned.cend(); ++owned) {
        const QString &path = owned.value();
        const auto seen = m_seen.constFind(path);
        if (!renamed.contains(path) || seen == m_seen.constEnd() || IsLink(path))
            continue;
        const Seen was = *seen;
        struct stat st;
        const bool present = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        if (present && !S_ISREG(st.st_mode))
            continue;
        if (!present || st.st_ino != was.inode) {
            // Syncthing's look before it replaces a file and its removal of the old one
            // are two steps: a rename of ours between them is removed with no conflict
            // copy. Nothing of the other machine's is touched; ours is kept beside it.
            keepWrittenAgain(table, owned.key(), path, was.print);
            continue;
        }
        if (qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == was.mtimeNs)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        file.close();
        const FileFingerprint now = FingerprintOf(bytes, 0);
        if (now.size != was.print.size || now.crc != was.print.crc)
            continue;
        const int number = NoteNumberOf(path);
        const QString temp = stagingPath(number);
        if (!WriteNewFile(temp, bytes, AccessOf(path).value_or(PrivateAccess()), true))
            continue;
        const std::optional<Seen> placing = identityOf(temp);
        if (m_beforeReplace)
            m_beforeReplace(path);
        switch (RenameKeepingPrevious(temp, path)) {
        case Displaced::Failed:
            RemoveEntry(temp);
            continue;
        case Displaced::AtFrom:
            if (differsFromSeen(temp, path))
                keepDisplaced(temp, number);
            else
                RemoveEntry(temp);
            break;
        case Displaced::Nothing:
        case Displaced::Unknown:
            break;
        }
        see(path, was.print, placing);
        ++rewritten;
    }
    if (!m_setAside.isEmpty())
        numberChangedAfter(last);
    if (rewritten)
        SyncDirectory(m_dir);
    return rewritten;
}

bool NoteStore::writeNote(NoteBook &table, int slot)
{
    if (!m_saving)
        beginSave();
    if (m_saveFailed)
        return false;
    const NoteEntry &s = table.slot(slot);
    if (!s.view) {
        m_saveFailed = true;
        m_failedSlot = slot;
        return false;
    }
    const int number = m_written + 1;
    if (!m_readOnly && stageUnchanged(table, slot, number)) {
        m_written = number;
        table.nextFileNumber = number + 1;
        return true;
    }
    const quint64 mark = s.view->textMark();
    const NoteRecord note = table.record(slot);
    if (note.text.isEmpty())
        return true;

    if (!m_readOnly) {
        const QByteArray bytes = FormatNoteFile(note);
        Staged staged{number, stagingPath(number), slot, QString(), QString(), FingerprintOf(bytes, number)};
        NoteRecord fields = note;
        fields.text.clear();
        m_formatted.insert(s.id, Formatted{mark, fields, staged.print.size, staged.print.crc});
        const QString target = linkedTarget(m_owned.value(slot));
        if (!target.isEmpty()) {
            const QFileInfo t(target);
            staged.link = m_owned.value(slot);
            staged.target = target;
            staged.tempPath = t.absolutePath() + QStringLiteral("/.") + t.fileName()
                + QStringLiteral(".jotpad-saving.tmp");
        }
        if (staged.link.isEmpty() && alreadyHolds(number, staged.print)) {
            // Left as it is, time and all: backups, synchronisers and file tools see no change.
            staged.tempPath.clear();
            staged.bytes = bytes;
            staged.access = accessFor(slot);
        } else if (!WriteNewFile(staged.tempPath, bytes, accessFor(slot), false)) {
            m_saveFailed = true;
            m_failedSlot = slot;
            return false;
        }
        m_staged.append(staged);
    }
    m_written = number;
    table.nextFileNumber = number + 1;
    return true;
}

bool NoteStore::commitSave()
{
    m_saving = false;
    if (m_readOnly) {
        m_staged.clear();
        return !m_saveFailed;
    }

    if (!commitChangesNothing())
        beforeChange();
    // Nothing replaces an old file before every new one is on the disk. A file that
    // cannot be flushed counts as a write that failed at its note.
    QStringList stagedPaths;
    QList<qsizetype> stagedAt;
    for (qsizetype i = 0; i < m_staged.size(); ++i) {
        if (!m_staged.at(i).tempPath.isEmpty()) {
            stagedPaths.append(m_staged.at(i).tempPath);
            stagedAt.append(i);
        }
    }
    const qsizetype unsynced = SyncAll(stagedPaths);
    if (unsynced >= 0) {
        const qsizetype first = stagedAt.at(unsynced);
        m_saveFailed = true;
        m_failedSlot = m_staged.at(first).fromSlot;
        for (qsizetype i = first; i < m_staged.size(); ++i)
            if (!m_staged.at(i).tempPath.isEmpty())
                RemoveEntry(m_staged.at(i).tempPath);
        m_staged.resize(first);
    }
    // Whether the directory changed: only then is it flushed.
    bool touched = false;
    const qsizetype movedBefore = m_movedAside.size();
    const qsizetype keptBefore = m_keptChanged.size();

    // What goes to numbers 1, 2, ...: the staged files, and after a failure the
    // previous files of the notes that were not written, in slot order. A linked
    // note's new text replaces what the link points to; the link takes the number.
    setAsideChanged();
    // An empty path with bytes: a note whose file already holds them, written only
    // should that file have changed since.
    struct Source {
        QString path;
        int oldNumber;
        QString temp;
        QString target;
        std::optional<FileFingerprint> print;
        QByteArray bytes = {};
        FileAccess access = {};
        const NoteBook *book = nullptr;
        NoteId note = 0;
    };
    QList<Source> plan;
    // By the number of each file: after taking in another machine's renumbering, a
    // note's file need not carry its slot's number.
    QMap<int, QString> obsolete;
    for (auto it = m_owned.cbegin(); it != m_owned.cend(); ++it)
        obsolete.insert(ownedNumber(it.key()), it.value());
    for (auto it = m_unremoved.cbegin(); it != m_unremoved.cend(); ++it)
        if (!obsolete.contains(it.key()))
            obsolete.insert(it.key(), it.value());
    m_unremoved.clear();
    for (const Staged &s : std::as_const(m_staged)) {
        if (s.target.isEmpty()) {
            plan.append({s.tempPath, 0, QString(), QString(), s.print, s.bytes, s.access, s.book, s.note});
        } else {
            plan.append({s.link, ownedNumber(s.fromSlot), s.tempPath, s.target, s.print});
            obsolete.remove(ownedNumber(s.fromSlot));
        }
    }
    if (m_saveFailed) {
        for (auto it = m_owned.cbegin(); it != m_owned.cend(); ++it) {
            if (it.key() >= m_failedSlot) {
                plan.append({it.value(), ownedNumber(it.key()), QString(), QString(), std::nullopt});
                obsolete.remove(ownedNumber(it.key()));
            }
        }
    }

    // Each step replaces in one rename, so that no number is ever missing between
    // files that follow it; old files are removed only once all are in place.
    QMap<int, QString> placed;
    bool ok = true;
    bool leftOver = false;
    bool flushed = true;
    qsizetype done = 0;
    for (; done < plan.size(); ++done) {
        const int j = int(done) + 1;
        Source &src = plan[done];
        if (!src.target.isEmpty()) {
            touched = true;
            if (!RenameReplacing(src.temp, src.target)) {
                ok = false;
                break;
            }
            src.temp.clear();
            flushed = SyncDirectory(QFileInfo(src.target).absolutePath()) && flushed;
        }
        const std::optional<FileFingerprint> print =
            src.print ? src.print
                      : (m_seen.contains(src.path) ? std::optional(m_seen.value(src.path).print) : std::nullopt);
        if (src.oldNumber == j) {
            placed.insert(j, src.path);
            if (print)
                see(src.path, *print);
            continue;
        }
        const QString target = canonicalPath(j);
        const QString previous = obsolete.value(j);
        if (src.oldNumber == 0 && src.print && target == previous && holdsSeen(previous, *src.print)) {
            // Already these bytes: left as it is. Written anew, its new time alone would
            // reach backups and file tools as a change, and through Syncthing, which sets
            // that time on the other machines' file without looking at it, overwrite an
            // edit made there and not read yet.
            if (!src.path.isEmpty())
                RemoveEntry(src.path);
            obsolete.remove(j);
            placed.insert(j, target);
            continue;
        }
        if (src.path.isEmpty()) {
            // The file changed or went since the note was staged: written after all.
            beforeChange();
            if (src.book) {
                const int slot = src.book->slotOf(src.note);
                if (!slot) {
                    ok = false;
                    break;
                }
                src.bytes = FormatNoteFile(src.book->record(slot));
            }
            const QString temp = stagingPath(j);
            if (!WriteNewFile(temp, src.bytes, src.access, true)) {
                ok = false;
                break;
            }
            src.path = temp;
        }
        touched = true;
        if (EntryExists(target) && target != previous && !moveAside(target, j)) {
            ok = false;
            break;
        }
        const std::optional<Seen> placing = identityOf(src.path);
        if (m_beforeReplace)
            m_beforeReplace(target);
        // Elsewhere nothing else writes the directory during the save: a plain rename.
        const Displaced displaced = m_synchronised ? RenameKeepingPrevious(src.path, target)
                                   : RenameReplacing(src.path, target) ? Displaced::Unknown : Displaced::Failed;
        if (displaced == Displaced::Failed) {
            ok = false;
            break;
        }
        if (displaced == Displaced::AtFrom) {
            // The old file of this number, or another machine's version that Syncthing
            // renamed into place since the look: that one is kept as a note of its own.
            if (target != previous || differsFromSeen(src.path, previous))
                keepDisplaced(src.path, j);
            else if (!RemoveNoteFile(src.path))
                leftOver = true;   // the old text under a temporary name, removed at the next start
        }
        obsolete.remove(j);
        placed.insert(j, target);
        m_renamedNow.append(target);
        if (print)
            see(target, *print, placing);
        if (!previous.isEmpty() && previous != target && !RemoveNoteFile(previous)) {
            ok = false;
            obsolete.insert(j, previous);   // still there, under another spelling
            ++done;
            break;
        }
    }

    if (ok) {
        // Highest first and stopping at a failure: the files left stay numbered
        // without a gap, so none hides beyond one.
        for (auto it = obsolete.cend(); it != obsolete.cbegin();) {
            --it;
            if (it.key() <= plan.size())
                continue;
            touched = true;
            if (!RemoveNoteFile(it.value())) {
                ok = false;
                break;
            }
            it = obsolete.erase(it);
        }
        m_owned = placed;
        for (auto it = obsolete.cbegin(); it != obsolete.cend(); ++it)
            if (it.key() > plan.size())
                m_owned.insert(it.key(), it.value());
        numberChangedAfter(int(plan.size()));
    } else {
        touched = true;
        // Old files stand wherever nothing replaced them; new ones not placed are kept
        // aside. A note staged without a file of its own still has its old one in place.
        for (qsizetype i = done; i < plan.size(); ++i) {
            if (!plan.at(i).temp.isEmpty())
                RemoveEntry(plan.at(i).temp);
            else if (plan.at(i).oldNumber == 0 && !plan.at(i).path.isEmpty())
                moveAside(plan.at(i).path, int(i) + 1);
        }
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            m_owned.insert(it.key(), it.value());
    }
    touched = touched || !m_setAside.isEmpty() || m_movedAside.size() != movedBefore
              || m_keptChanged.size() != keptBefore;
    for (const QString &kept : std::as_const(m_setAside))
        m_movedAside.append(kept);
    m_setAside.clear();
    if (touched)
        flushed = SyncDirectory(m_dir) && flushed;
    m_staged.clear();
    return ok && flushed && !leftOver && !m_saveFailed;
}

} // namespace orvane
