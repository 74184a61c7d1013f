/*
 * Models one device's side of a synchronised folder, with real files on disk and an index of the
 * version known for each name. scan() turns changes on disk into new versions, neededFrom()
 * compares two indexes, and pull() takes one file from a peer's index and writes it here. Because
 * the index is what travels, a peer's change can't be pulled before the peer has scanned it.
 * Deleted files keep an entry, which is how a delete reaches other devices. Version vectors tell
 * newer from concurrent, and Wins() settles the concurrent case.
 */
#include "tests/syncsim/SyncthingModel.h"

#include "platform/DateTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace orvane::syncsim {

VersionVector::Order VersionVector::compare(const VersionVector &other) const
{
    bool more = false;
    bool less = false;
    QSet<QChar> devices;
    for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it)
        devices.insert(it.key());
    for (auto it = other.m_counters.cbegin(); it != other.m_counters.cend(); ++it)
        devices.insert(it.key());
    // A device missing from one vector counts as 0 there. A5 B2 against A4 B3 is more in one and
    // less in the other, so Concurrent; A5 against an empty vector is Greater.
    for (QChar d : std::as_const(devices)) {
        const quint64 mine = m_counters.value(d);
        const quint64 theirs = other.m_counters.value(d);
        more = more || mine > theirs;
        less = less || mine < theirs;
    }
    if (more && less)
        return Order::Concurrent;
    return more ? Order::Greater : less ? Order::Lesser : Order::Equal;
}

VersionVector VersionVector::merged(const VersionVector &other) const
{
    VersionVector out = *this;
    // The larger counter of each device: A5 B2 with A4 C3 gives A5 B2 C3, which is not behind
    // either of the two.
    for (auto it = other.m_counters.cbegin(); it != other.m_counters.cend(); ++it)
        out.m_counters[it.key()] = qMax(out.m_counters.value(it.key()), it.value());
    return out;
}

// Two devices in conflict ask this with the arguments swapped, so the rules must not depend on
// which side asks. The times compared are those the devices' own clocks gave, right or wrong.
bool Wins(const FileVersion &one, const FileVersion &other)
{
    // A modification beats a delete; else the newer modification time, and at the same
    // time the device with the smaller id.
    if (one.deleted != other.deleted)
        return !one.deleted;
    if (one.modifiedMs != other.modifiedMs)
        return one.modifiedMs > other.modifiedMs;
    return ShortDeviceId(one.modifiedBy) < ShortDeviceId(other.modifiedBy);
}

QString ShortDeviceId(QChar device)
{
    // Syncthing orders devices by their ids: these keep the letters' order.
    static const QMap<QChar, QString> ids{{u'A', QStringLiteral("AQ7RHVZ")},
                                          {u'B', QStringLiteral("BX3KLMN")},
                                          {u'C', QStringLiteral("CJ4PTWE")}};
    // A letter not in the table is repeated to the same length, as "DDDDDDD" for D.
    return ids.value(device, QString(7, device));
}

SyncFolder::SyncFolder(QChar device, QString dir, std::function<qint64()> clockMs, std::function<qint64()> trueMs)
    : m_device(device), m_dir(std::move(dir)), m_clockMs(std::move(clockMs)), m_trueMs(std::move(trueMs))
{
    // Paths are made by appending the name to m_dir, so the slash must be there.
    if (!m_dir.endsWith(u'/'))
        m_dir += u'/';
}

void SyncFolder::readIgnores()
{
    // Syncthing's own names and the folder's ".stignore", of which only the patterns for
    // files at the top are taken: the notes folder has no others.
    m_ignores.clear();
    QStringList patterns{QStringLiteral(".stfolder"), QStringLiteral(".stignore"),
                         QStringLiteral(".syncthing.*.tmp"), QStringLiteral("~syncthing~*.tmp")};
    QFile f(m_dir + QStringLiteral(".stignore"));
    if (f.open(QIODevice::ReadOnly))
        patterns += QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString p : std::as_const(patterns)) {
        p = p.trimmed();
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (p.startsWith(QStringLiteral("(?i)"))) {
            options |= QRegularExpression::CaseInsensitiveOption;
            p = p.mid(4);
        }
        if (p.startsWith(u'/'))
            p = p.mid(1);
        if (p.isEmpty() || p.startsWith(QStringLiteral("//")))
            continue;
        m_ignores << QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                            p, QRegularExpression::UnanchoredWildcardConversion),
                                        options);
        // The pattern has to cover the whole name: "*.tmp" must not ignore "1.tmp.JTN".
        m_ignores.last().setPattern(u'^' + m_ignores.last().pattern() + u'$');
    }
}

// Uses the patterns of the last readIgnores(), which scan() therefore calls first.
bool SyncFolder::ignored(const QString &name) const
{
    for (const QRegularExpression &re : m_ignores)
        if (re.match(name).hasMatch())
            return true;
    return false;
}

bool SyncFolder::scanFile(const QString &name)
{
    QFile f(m_dir + name);
    // A directory of that name, or a file that can't be opened, counts as absent.
    const bool present = QFileInfo(f.fileName()).isFile() && f.open(QIODevice::ReadOnly);
    const auto known = m_index.constFind(name);
    // Starts from the known version, so its vector is carried on and the change counts as made
    // with knowledge of it.
    FileVersion v = known == m_index.constEnd() ? FileVersion{} : *known;
    if (present) {
        const QByteArray bytes = f.readAll();
        // The content decides, not the file's time. A file that put() has just written equals its
        // entry, so receiving it makes no new version here.
        if (known != m_index.constEnd() && !known->deleted && known->bytes == bytes)
            return false;
        v.bytes = bytes;
        v.deleted = false;
    } else {
        if (known == m_index.constEnd() || known->deleted)
            return false;
        // The entry stays, marked as deleted, so that peers can learn of the delete.
        v.bytes.clear();
        v.deleted = true;
    }
    // Kept from going below 0, because a negative time would turn into a huge unsigned counter.
    v.version.bump(m_device, quint64(qMax<qint64>(0, m_clockMs() / 1000)));
    v.modifiedMs = m_clockMs();
    v.madeAtMs = m_trueMs();
    v.modifiedBy = m_device;
    m_index.insert(name, v);
    return true;
}

int SyncFolder::scan()
{
    readIgnores();
    QSet<QString> names;
    for (const QString &name : QDir(m_dir).entryList(QDir::Files | QDir::Hidden))
        if (!ignored(name))
            names.insert(name);
    // Names known but gone from disk are the deletes. They are gathered in a set first because
    // scanFile() changes m_index, which must not happen while it is being walked.
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        names.insert(it.key());
    int changed = 0;
    for (const QString &name : std::as_const(names))
        changed += scanFile(name) ? 1 : 0;
    return changed;
}

QStringList SyncFolder::neededFrom(const SyncFolder &peer) const
{
    QStringList out;
    for (auto it = peer.m_index.cbegin(); it != peer.m_index.cend(); ++it) {
        const auto mine = m_index.constFind(it.key());
        if (mine == m_index.constEnd()) {
            // A delete of a file this folder never had asks for nothing.
            if (!it->deleted)
                out << it.key();
            continue;
        }
        const VersionVector::Order o = it->version.compare(mine->version);
        // Of two versions made without knowing of each other, only the one that wins is
        // the folder's: the device holding it needs nothing.
        if (o == VersionVector::Order::Greater || (o == VersionVector::Order::Concurrent && Wins(*it, *mine)))
            out << it.key();
    }
    return out;
}

// Asked both ways, because a folder that is ahead of its peer needs nothing from it either.
bool SyncFolder::inStepWith(const SyncFolder &peer) const
{
    return neededFrom(peer).isEmpty() && peer.neededFrom(*this).isEmpty();
}

void SyncFolder::put(const QString &name, const FileVersion &v)
{
    // As Syncthing replaces a file: the new one under a temporary name, the old one
    // removed, the new one renamed into place and only then given its time.
    const QString path = m_dir + name;
    if (v.deleted) {
        QFile::remove(path);
        return;
    }
    // The name matches one of the built-in ignore patterns, so a scan doesn't take the unfinished
    // file for a new one. The block closes the file before it is renamed.
    const QString temp = m_dir + QStringLiteral(".syncthing.") + name + QStringLiteral(".tmp");
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(v.bytes) != v.bytes.size())
            qFatal("cannot write %s", qUtf8Printable(temp));
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path))
        qFatal("cannot rename %s", qUtf8Printable(temp));
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(DateTime::fromMSecs(v.modifiedMs).toQDateTime(), QFileDevice::FileModificationTime);
}

QString SyncFolder::conflictName(const QString &name, QChar modifiedBy) const
{
    // A dot in first place starts a hidden name, not an extension. "3.JTN" becomes
    // "3.sync-conflict-20270104-093000-BX3KLMN.JTN", which still ends like a note file.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // The moment is this device's own clock at the conflict.
    QDateTime at = DateTime::fromMSecs(m_clockMs()).toQDateTime();
    for (;;) {
        const QString candidate = stem + QStringLiteral(".sync-conflict-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                  + u'-' + ShortDeviceId(modifiedBy) + ext;
        // The index is asked too, so the name of a deleted copy isn't used again. A taken name
        // moves the time on by a second, 093000 to 093001.
        if (!QFileInfo::exists(m_dir + candidate) && !m_index.contains(candidate))
            return candidate;
        at = at.addSecs(1);
    }
}

QString SyncFolder::pull(const SyncFolder &peer, const QString &name)
{
    const auto found = peer.m_index.constFind(name);
    if (found == peer.m_index.constEnd())
        return QString();
    const FileVersion theirs = *found;
    readIgnores();
    // Takes in an edit made here since the last scan. Without it the edit would have no version,
    // and the peer's file would overwrite it instead of meeting it as a conflict.
    scanFile(name);
    const auto mine = m_index.find(name);
    if (mine == m_index.end()) {
        m_index.insert(name, theirs);
        // The delete is noted in the index, and there is nothing on disk to remove.
        if (theirs.deleted)
            return QString();
        put(name, theirs);
        return QStringLiteral("new");
    }
    const VersionVector::Order order = theirs.version.compare(mine->version);
    if (order == VersionVector::Order::Equal || order == VersionVector::Order::Lesser)
        return QString();
    if (order == VersionVector::Order::Greater) {
        // Worked out before the entry is overwritten. If both sides are deletes, only the version
        // is taken over.
        const bool change = !(theirs.deleted && mine->deleted);
        *mine = theirs;
        if (!change)
            return QString();
        put(name, theirs);
        return theirs.deleted ? QStringLiteral("deleted") : QStringLiteral("updated");
    }

    // Made without knowing of each other. Only the losing device takes the winning
    // version (the winner needs nothing); what it had goes aside as a conflict copy, a
    // new file here that the next scan finds, and it holds the winner's version as is.
    if (!Wins(theirs, *mine))
        return QString();
    if (theirs.deleted && mine->deleted) {
        *mine = theirs;
        return QString();
    }
    // Theirs is a modification here, since two deletes were handled above, and there is no local
    // content to keep aside.
    if (mine->deleted) {
        *mine = theirs;
        put(name, theirs);
        ++conflicts.modifiedOverDelete;
        return QStringLiteral("brought back over a delete here");
    }
    // Both versions are modifications now: a delete of theirs would have lost to ours in Wins().
    ++conflicts.copies;
    // Compares the true times of making, not the devices' clocks, and so counts the conflicts in
    // which the version made earlier was kept.
    if (theirs.madeAtMs < mine->madeAtMs)
        ++conflicts.olderKept;
    // Named after the device that made the losing version, which need not be this one, so it must
    // be read before the entry is replaced.
    const QString aside = conflictName(name, mine->modifiedBy);
    if (!QFile::rename(m_dir + name, m_dir + aside))
        qFatal("cannot keep %s aside", qUtf8Printable(name));
    *mine = theirs;
    // Comes after the rename above, because put() removes whatever stands under the name.
    put(name, theirs);
    return QStringLiteral("conflict, theirs kept, ours to ") + aside;
}

} // namespace orvane::syncsim
