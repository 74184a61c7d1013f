#pragma once

// A small stand-in for Syncthing between folders on this disk, after its documented
// behaviour: a per-file version vector on each device, scans that turn what changed on
// the disk into a version of this device, and files that arrive one at a time. Two
// versions made without knowing of each other are a conflict: the one with the newer
// modification time (ties: the smaller device id) keeps the name, the other is renamed
// to a ".sync-conflict-" copy; a modification beats a concurrent delete. Modification
// times come from the clock of the device that made the change.

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvane::syncsim {

class VersionVector
{
public:
    enum class Order { Equal, Greater, Lesser, Concurrent };
    // How this version stands to the other.
    Order compare(const VersionVector &other) const;
    VersionVector merged(const VersionVector &other) const;
    // A change on the device: as Syncthing, its counter becomes the device's clock in
    // seconds, or one more than it was when that is larger, so that a device that took
    // another's vector in a conflict never uses a value of its own twice.
    void bump(QChar device, quint64 nowSeconds = 0)
    {
        quint64 &c = m_counters[device];
        c = qMax(c + 1, nowSeconds);
    }
    bool operator==(const VersionVector &) const = default;

private:
    QMap<QChar, quint64> m_counters;
};

struct FileVersion
{
    VersionVector version;
    qint64 modifiedMs = 0;      // by the clock of the device that made it (DateTime ms)
    qint64 madeAtMs = 0;        // the true moment, for the figures only
    QChar modifiedBy;
    bool deleted = false;
    QByteArray bytes;
};

// What a conflict came to, for the figures.
struct ConflictCount
{
    int copies = 0;             // versions renamed to a conflict copy
    int olderKept = 0;          // ... where the version made earlier in truth kept the name
    int modifiedOverDelete = 0; // a modification that brought back a file deleted elsewhere
};

class SyncFolder
{
public:
    // clockMs is the device's own clock, trueMs the simulated moment.
    SyncFolder(QChar device, QString dir, std::function<qint64()> clockMs, std::function<qint64()> trueMs);

    QChar device() const { return m_device; }
    const QString &dir() const { return m_dir; }

    // What changed on the disk since the last scan becomes versions of this device.
    // Returns how many files changed.
    int scan();
    // The files this folder lacks a version of that the peer has.
    QStringList neededFrom(const SyncFolder &peer) const;
    // Brings one file from the peer: looks at the local file first, as Syncthing does
    // before it replaces one, then updates, deletes or resolves a conflict. Returns
    // what it did, empty when nothing changed on the disk.
    QString pull(const SyncFolder &peer, const QString &name);
    bool inStepWith(const SyncFolder &peer) const;

    ConflictCount conflicts;

private:
    bool scanFile(const QString &name);
    bool ignored(const QString &name) const;
    void readIgnores();
    void put(const QString &name, const FileVersion &v);
    QString conflictName(const QString &name, QChar modifiedBy) const;

    QChar m_device;
    QString m_dir;
    std::function<qint64()> m_clockMs;
    std::function<qint64()> m_trueMs;
    QMap<QString, FileVersion> m_index;
    QList<QRegularExpression> m_ignores;
};

// Which of two versions made without knowing of each other the folder keeps.
bool Wins(const FileVersion &one, const FileVersion &other);

// The seven-character id the model gives a device, in the order of the devices.
QString ShortDeviceId(QChar device);

} // namespace orvane::syncsim
