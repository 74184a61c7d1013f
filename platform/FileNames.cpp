/*
 * Finds directory entries whatever the case of their names, and locates the running program's
 * directory. The exact spelling is tried first, and the directory is listed only when that fails.
 */
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace orvane {

bool ExistsCaseBlind(const QString &dir, const QString &name, QString *path)
{
    const QString exact = dir + name;
    if (QFileInfo::exists(exact)) {
        if (path)
            *path = exact;
        return true;
    }
    if (name.isEmpty())
        return false;
    // One unsorted pass over the directory; it stops at the first match.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        // Where several entries differ only in case, whichever the listing yields first wins.
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            if (path)
                *path = dir + entry;
            return true;
        }
    }
    return false;
}

QString ResolveCaseBlind(const QString &dir, const QString &name)
{
    QString path;
    if (ExistsCaseBlind(dir, name, &path))
        return path;
    return dir + name;
}

QString ProgramDirectory()
{
    QString dir = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    // canonicalPath() is empty when the executable's file cannot be found.
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    // Callers join names directly to this; a root directory already ends in a slash.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace orvane
