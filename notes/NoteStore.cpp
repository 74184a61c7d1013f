#include "notes/NoteStore.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace orvane {

namespace {

bool RenameReplacing(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void MakeOwnerWritable(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !(info.permissions() & QFile::WriteOwner))
        QFile::setPermissions(path, info.permissions() | QFile::WriteOwner);
}

// The renames of a save are only safe once the directory itself is on disk.
void SyncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Written in full and closed; made durable before it is put in place (SyncAll).
bool WriteStaged(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

// Flushes the files to the disk, several at once: the file system then commits
// them together instead of one journal commit per file. Returns the index of
// the first file that could not be flushed, or -1.
qsizetype SyncAll(const QStringList &paths)
{
    std::vector<char> failed(std::size_t(paths.size()), 0);
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++) {
            const int fd = ::open(QFile::encodeName(paths.at(i)).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fdatasync(fd) != 0)
                failed[std::size_t(i)] = 1;
            if (fd >= 0)
                ::close(fd);
        }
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
        result.error = QStringLiteral("The note file \"%1\" is not a file.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The note file \"%1\" could not be read: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("The note file \"%1\" could not be read: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    result = ParseNoteFile(bytes, now);
    if (result.ok)
        m_owned.insert(n, path);
    return result;
}

bool NoteStore::moveAside(const QString &path, int n)
{
    for (int i = 1; i < 1000; ++i) {
        const QString name = i == 1 ? QStringLiteral("%1-kept.JTN").arg(n)
                                    : QStringLiteral("%1-kept-%2.JTN").arg(n).arg(i);
        if (ExistsCaseBlind(m_dir, name))
            continue;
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
        if (m_owned.value(n) == path)
            return true;
        if (!moveAside(path, n))
            return false;
    }
    return true;
}

bool NoteStore::removeOwned(int n)
{
    const QString path = m_owned.take(n);
    if (path.isEmpty())
        return false;
    MakeOwnerWritable(path);
    return QFile::remove(path);
}

void NoteStore::deleteAndRenumber(int n, int lastNumber)
{
    if (m_readOnly)
        return;
    if (m_owned.contains(n))
        removeOwned(n);
    clearForeign(n);
    for (int i = n; i < lastNumber; ++i) {
        if (!m_owned.contains(i + 1))
            continue;   // a note without a file: nothing to move
        const QString from = m_owned.take(i + 1);
        if (!clearForeign(i))
            continue;   // the file stays where it is and is no longer taken for this note's
        MakeOwnerWritable(from);
        const QString to = canonicalPath(i);
        if (RenameReplacing(from, to))
            m_owned.insert(i, to);
    }
}

void NoteStore::deleteAll(int count)
{
    if (m_readOnly)
        return;
    for (int i = 1; i <= count; ++i) {
        if (m_owned.contains(i))
            removeOwned(i);
        clearForeign(i);
    }
    m_owned.clear();
}

void NoteStore::dropStaged()
{
    for (const Staged &s : std::as_const(m_staged))
        QFile::remove(s.tempPath);
    m_staged.clear();
}

void NoteStore::beginSave()
{
    dropStaged();
    m_saving = true;
    m_saveFailed = false;
    m_failedSlot = 0;
    m_written = 0;
}

bool NoteStore::writeNote(NoteTable &table, int slot)
{
    if (!m_saving)
        beginSave();
    if (m_saveFailed)
        return false;
    const NoteSlot &s = table.slot(slot);
    if (!s.window) {
        m_saveFailed = true;
        m_failedSlot = slot;
        return false;
    }
    NoteRecord note;
    note.text = s.window->noteText();
    if (note.text.isEmpty())
        return true;
    note.bounds = s.window->restoredBounds();
    note.state = s.window->windowStateDigit();
    note.updated = s.updated;
    note.alarm = s.alarm;
    note.repeat = s.repeat;
    const int number = m_written + 1;

    if (!m_readOnly) {
        const QString temp = stagingPath(number);
        if (QFileInfo(temp).isFile())
            QFile::remove(temp);   // left behind by an interrupted save
        if (!WriteStaged(temp, FormatNoteFile(note))) {
            if (QFileInfo(temp).isFile())
                QFile::remove(temp);
            m_saveFailed = true;
            m_failedSlot = slot;
            return false;
        }
        m_staged.append({number, temp, slot});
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

    // Nothing replaces an old file before every new one is on the disk. A file that
    // cannot be flushed counts as a write that failed at its note.
    QStringList stagedPaths;
    for (const Staged &s : std::as_const(m_staged))
        stagedPaths.append(s.tempPath);
    const qsizetype unsynced = SyncAll(stagedPaths);
    if (unsynced >= 0) {
        m_saveFailed = true;
        m_failedSlot = m_staged.at(unsynced).fromSlot;
        for (qsizetype i = unsynced; i < m_staged.size(); ++i)
            QFile::remove(m_staged.at(i).tempPath);
        m_staged.resize(unsynced);
    }

    // What goes to numbers 1, 2, ...: the staged files, and after a failure the
    // previous files of the notes that were not written, in slot order.
    struct Source { QString path; int oldNumber; };
    QList<Source> plan;
    for (const Staged &s : std::as_const(m_staged))
        plan.append({s.tempPath, 0});
    QMap<int, QString> obsolete = m_owned;
    if (m_saveFailed) {
        for (auto it = m_owned.cbegin(); it != m_owned.cend(); ++it) {
            if (it.key() >= m_failedSlot) {
                plan.append({it.value(), it.key()});
                obsolete.remove(it.key());
            }
        }
    }

    // Each step replaces in one rename, so that no number is ever missing between
    // files that follow it; old files are removed only once all are in place.
    QMap<int, QString> placed;
    bool ok = true;
    qsizetype done = 0;
    for (; done < plan.size(); ++done) {
        const int j = int(done) + 1;
        const Source &src = plan.at(done);
        if (src.oldNumber == j) {
            placed.insert(j, src.path);
            continue;
        }
        const QString target = canonicalPath(j);
        const QString previous = obsolete.value(j);
        if (QFileInfo::exists(target) && target != previous && !moveAside(target, j)) {
            ok = false;
            break;
        }
        if (!RenameReplacing(src.path, target)) {
            ok = false;
            break;
        }
        if (!previous.isEmpty() && previous != target) {
            MakeOwnerWritable(previous);
            QFile::remove(previous);
        }
        obsolete.remove(j);
        placed.insert(j, target);
    }

    if (ok) {
        for (auto it = obsolete.cbegin(); it != obsolete.cend(); ++it) {
            if (it.key() > plan.size()) {
                MakeOwnerWritable(it.value());
                QFile::remove(it.value());
            }
        }
        m_owned = placed;
    } else {
        // Old files stand wherever nothing replaced them; new ones not placed are kept aside.
        for (qsizetype i = done; i < plan.size(); ++i) {
            if (plan.at(i).oldNumber == 0)
                moveAside(plan.at(i).path, int(i) + 1);
        }
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            m_owned.insert(it.key(), it.value());
    }
    SyncDirectory(m_dir);
    m_staged.clear();
    return ok && !m_saveFailed;
}

} // namespace orvane
