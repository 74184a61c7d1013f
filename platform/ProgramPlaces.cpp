/*
 * Works out from the executable's directory where the program reads its files and keeps its notes.
 * ResolveProgramPlaces starts with everything beside the program, then moves the data directory if
 * it finds the packaged layout, and the notes if that layout holds or the directory cannot be
 * written. Nothing is created on the disk until MakeNotesDirectory is called.
 */
#include "platform/ProgramPlaces.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace orvane {

namespace {

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

QString PackagedDataDirectory(const QString &programDir)
{
    // A distribution set or an installed copy carries its help file beside the program.
    if (ExistsCaseBlind(programDir, QStringLiteral("JOTPAD.HLP")))
        return QString();
    const QDir bin(programDir);
    if (bin.dirName() != QLatin1String("bin"))
        return QString();
    // For "/usr/bin/" this gives "/usr/share/orvane-notes": cleanPath folds the doubled slash and
    // the ".." as text, without asking the disk.
    const QString data = QDir::cleanPath(programDir + QStringLiteral("../share/orvane-notes"));
    if (!QFileInfo(data).isDir())
        return QString();
    return WithSlash(data);
}

QString PackagedLauncherDirectory(const QString &programDir)
{
    if (PackagedDataDirectory(programDir).isEmpty())
        return QString();
    const QString dir = QDir::cleanPath(WithSlash(programDir) + QStringLiteral("../libexec/orvane-notes"));
    return QFileInfo(dir).isDir() ? WithSlash(dir) : QString();
}

QString UserNotesDirectory()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(QDir::cleanPath(base + QStringLiteral("/orvane-notes")));
}

QString UserStateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return WithSlash(QDir::cleanPath(base + QStringLiteral("/orvane-notes")));
}

bool MakeNotesDirectory(const QString &dir)
{
    QFileInfo info(dir);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    // Reached only when the directory was missing: one that was already there keeps its
    // permissions.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

ProgramPlaces ResolveProgramPlaces(const QString &programDir, bool readOnlyMedium)
{
    ProgramPlaces places;
    places.programDir = WithSlash(programDir);
    places.dataDir = places.programDir;
    places.notesDir = places.programDir;

    const QString packaged = PackagedDataDirectory(places.programDir);
    if (!packaged.isEmpty())
        places.dataDir = packaged;
    // Making an entry in a directory takes both write and search permission.
    const bool writable = ::access(QFile::encodeName(places.programDir).constData(), W_OK | X_OK) == 0;
    // A package goes on to the user's directory even where its own is writable, as /usr/bin is for
    // root; a read-only medium stays beside though the test fails.
    if (packaged.isEmpty() && (writable || readOnlyMedium))
        return places;

    places.notesDir = UserNotesDirectory();
    places.beside = false;
    return places;
}

} // namespace orvane
