#pragma once

// Whole files and directories as the tests set them up and look at them afterwards.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orvane::testing {

// The bytes of the whole file, or "<missing>" when it cannot be read, so that a
// missing file never passes for an empty one.
inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The whole file as UTF-8 text; empty when it cannot be read.
inline QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Makes the file anew with exactly these bytes; false when any of them is not written.
inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size()
           && f.flush();
}

// Every name in the directory, hidden ones, links to nothing and sockets too, in order.
inline QStringList EntryNames(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

namespace detail {
inline QMap<QString, QByteArray> Files(const QString &dir, QDirIterator::IteratorFlags flags)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, flags);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(dir).relativeFilePath(path), ReadFile(path));
    }
    return out;
}
} // namespace detail

// Every file in the directory itself, hidden ones too, with its bytes, by name.
inline QMap<QString, QByteArray> FilesIn(const QString &dir)
{
    return detail::Files(dir, QDirIterator::NoIteratorFlags);
}

// Every file below the directory, hidden ones too, with its bytes, by relative path.
inline QMap<QString, QByteArray> FileTree(const QString &dir)
{
    return detail::Files(dir, QDirIterator::Subdirectories);
}

// Bytes that do not repeat every 256, so that a block copied to the wrong place shows.
inline QByteArray PatternBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    return data;
}

} // namespace orvane::testing
