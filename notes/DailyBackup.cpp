/*
 * Copies the numbered note files of one directory, with the settings and options files beside
 * them, into a folder per day, and reads those folders back for restoring. The folders on disk are
 * the only record: their names tell which days exist and whether today's is still due. A backup is
 * filled under a temporary name and renamed to its day when complete, after which the oldest days
 * are pruned. Separately, an empty marker file in a second directory remembers that a failed
 * backup was already reported today.
 */
#include "notes/DailyBackup.h"

#include "notes/NoteOptions.h"

#include "install/FileUtils.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/SafeFile.h"
#include "shared/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

const QString BackupsName = QStringLiteral("Backups");
// A day's folder while it is being filled or removed; never listed, removed by the next backup.
const QString MakingPrefix = QStringLiteral(".making-");
const QString RemovingPrefix = QStringLiteral(".removing-");

const QRegularExpression &NoteFileNamePattern()
{
    // One to three digits, in either letter case: "7.jtn" and "012.JTN" match, "1234.jtn" does
    // not. The first capture is the note's number, which notesOf sorts by.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,3})\.jtn$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool IsRealDirectory(const QString &path)
{
    // lstat looks at the entry itself, so a link to a folder does not count as a folder here.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QStringList EntriesOf(const QString &dir)
{
    // Hidden is needed to find the dot-named temporary folders, and System to find entries such as
    // broken links. One left unseen would make the rmdir in RemoveFolder fail.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A folder inside a backup is not ours: that backup then stays whole.
bool HoldsFolder(const QString &path)
{
    const QString dir = path + QLatin1Char('/');
    for (const QString &name : EntriesOf(dir))
        if (IsRealDirectory(dir + name))
            return true;
    return false;
}

// Removes a folder of ours: its files, then itself.
bool RemoveFolder(const QString &path)
{
    // Checked before anything is deleted, so a refused folder loses none of its files.
    if (HoldsFolder(path))
        return false;
    const QString dir = path + QLatin1Char('/');
    bool ok = true;
    // RemoveEntry stands before "&& ok" so that the remaining files are still tried after one has
    // failed.
    for (const QString &name : EntriesOf(dir))
        ok = RemoveEntry(dir + name) && ok;
    if (ok && ::rmdir(QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcNotes, "cannot remove %s: %s", qUtf8Printable(path), std::strerror(errno));
        ok = false;
    }
    return ok;
}

bool MakeFolder(const QString &path)
{
    // The backups hold the user's notes: private to the user.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    qCWarning(lcNotes, "cannot make %s: %s", qUtf8Printable(path), std::strerror(errno));
    return false;
}

} // namespace

QString BackupFolderName(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The reverse of BackupFolderName. The anchored pattern rejects the temporary names, and the
// validity check rejects dates that do not exist, such as "2023-02-30".
std::optional<QDate> BackupFolderDay(const QString &name)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

bool MatchesCurrentNote(const QString &text, const QStringList &currentTexts)
{
    return currentTexts.contains(text);
}

// Blank lines are skipped and do not count, and the kept lines are not trimmed: "\n a\n\nb\nc"
// with a limit of 2 gives " a" and "b".
QStringList FirstLines(const QString &text, int lines)
{
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        if (out.size() >= lines)
            break;
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

DailyBackup::DailyBackup(QString notesDir, QString memoryDir)
    : m_notesDir(std::move(notesDir)), m_memoryDir(std::move(memoryDir))
{
    // Paths are built by plain concatenation, so both directories must end in a slash. An empty
    // memory directory stays empty, as that means there is no memory.
    if (!m_notesDir.endsWith(QLatin1Char('/')))
        m_notesDir += QLatin1Char('/');
    if (!m_memoryDir.isEmpty() && !m_memoryDir.endsWith(QLatin1Char('/')))
        m_memoryDir += QLatin1Char('/');
}

QString DailyBackup::backupsDir() const
{
    return ResolveCaseBlind(m_notesDir, BackupsName) + QLatin1Char('/');
}

QString DailyBackup::dayPath(QDate day) const
{
    return backupsDir() + BackupFolderName(day);
}

bool DailyBackup::isDue(QDate today) const
{
    // The day's folder appears only through the rename in makeIfDue, so a failed attempt leaves
    // the day due.
    return !IsRealDirectory(dayPath(today));
}

bool DailyBackup::copyInto(const QString &folder) const
{
    QStringList names;
    for (const QString &name : EntriesOf(m_notesDir))
        if (NoteFileNamePattern().match(name).hasMatch() && QFileInfo(m_notesDir + name).isFile())
            names << name;
    QString settings;
    if (ExistsCaseBlind(m_notesDir, QString::fromLatin1(SettingsFileName), &settings)
        && QFileInfo(settings).isFile())
        names << QFileInfo(settings).fileName();
    // What each note has of its own, beside them.
    QString options;
    if (ExistsCaseBlind(m_notesDir, QString::fromLatin1(NoteOptionsFileName), &options) && QFileInfo(options).isFile())
        names << QFileInfo(options).fileName();

    const QString dir = folder + QLatin1Char('/');
    for (const QString &name : std::as_const(names)) {
        // The copy keeps the file's time: the day's folder tells when each note last changed.
        if (!CopyFileTo(m_notesDir + name, dir + name) || !SyncFile(dir + name)) {
            qCWarning(lcNotes, "cannot back up %s into %s", qUtf8Printable(name), qUtf8Printable(folder));
            return false;
        }
    }
    // The new directory entries must reach the disk too, before the caller renames the folder to
    // its day.
    return SyncDirectory(folder);
}

DailyBackup::Outcome DailyBackup::makeIfDue(QDate today)
{
    if (!isDue(today))
        return Outcome::NotDue;
    // A settings file or one note name is enough. With neither, no folder is made, so a later call
    // on the same day can still make the backup.
    bool anything = ExistsCaseBlind(m_notesDir, QString::fromLatin1(SettingsFileName));
    for (const QString &name : EntriesOf(m_notesDir))
        anything = anything || NoteFileNamePattern().match(name).hasMatch();
    if (!anything)
        return Outcome::NothingToCopy;

    const QString backups = backupsDir();
    // Without its final slash, since the system follows a link when the path ends in one, and the
    // link test below is about the link itself.
    const QString root = backups.chopped(1);
    // A link to a folder elsewhere (another disk) is the user's choice and is followed.
    if (!QFileInfo(root).isDir()) {
        // A file in the folder's place, or a link that leads nowhere, is left alone and the backup
        // fails. exists() follows links, so the broken link needs its own test.
        if (QFileInfo::exists(root) || IsLink(root) || !MakeFolder(root))
            return Outcome::Failed;
        SyncDirectory(m_notesDir);
    }
    // What an interrupted backup left: never a backup, so not kept.
    for (const QString &name : EntriesOf(backups))
        if ((name.startsWith(MakingPrefix) || name.startsWith(RemovingPrefix)) && IsRealDirectory(backups + name))
            RemoveFolder(backups + name);

    // For example ".making-2024-03-05-4711", ending in the process number. It lies beside the
    // final folder, so the rename only changes a name.
    const QString making = backups + MakingPrefix + BackupFolderName(today)
                           + QStringLiteral("-%1").arg(::getpid());
    if (!MakeFolder(making))
        return Outcome::Failed;
    if (!copyInto(making) || !RenameReplacing(making, dayPath(today))) {
        RemoveFolder(making);
        return Outcome::Failed;
    }
    // The files are on the disk; should the rename itself be lost, the next save makes the day again.
    if (!SyncDirectory(root))
        qCWarning(lcNotes, "cannot flush %s", qUtf8Printable(root));
    // Runs once the new day is in place, so that day counts among those kept. Trouble in pruning
    // is logged and does not change the outcome.
    prune();
    return Outcome::Made;
}

void DailyBackup::prune()
{
    // Relies on days() giving the newest first: with nine days and a limit of seven, indexes 7 and
    // 8 go.
    const QList<QDate> kept = days();
    for (qsizetype i = BackupDaysKept; i < kept.size(); ++i) {
        // Out of the list in one step, so that no day is ever listed half removed.
        const QString day = dayPath(kept.at(i));
        const QString removing = backupsDir() + RemovingPrefix + BackupFolderName(kept.at(i));
        // The order matters: a backup holding a folder is refused before the rename and keeps its
        // day name. If removal fails after the rename, the rest keeps the removing prefix, and the
        // sweep in makeIfDue tries again.
        if (HoldsFolder(day) || !RenameReplacing(day, removing) || !RemoveFolder(removing))
            qCWarning(lcNotes, "cannot remove the backup of %s", qUtf8Printable(BackupFolderName(kept.at(i))));
    }
}

QList<QDate> DailyBackup::days() const
{
    QList<QDate> out;
    const QString backups = backupsDir();
    for (const QString &name : EntriesOf(backups))
        if (const auto day = BackupFolderDay(name); day && IsRealDirectory(backups + name))
            out << *day;
    std::sort(out.begin(), out.end(), [](QDate a, QDate b) { return a > b; });
    return out;
}

// A file that cannot be opened is left out, but one that fails to parse stays in the list with its
// parse result, so the caller can show it. Sorting by number puts 2.jtn before 10.jtn, which name
// order would not.
QList<BackedUpNote> DailyBackup::notesOf(QDate day, DateTime now) const
{
    QList<BackedUpNote> out;
    const QString dir = dayPath(day) + QLatin1Char('/');
    for (const QString &name : EntriesOf(dir)) {
        const QRegularExpressionMatch m = NoteFileNamePattern().match(name);
        if (!m.hasMatch())
            continue;
        QFile file(dir + name);
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        BackedUpNote note;
        note.number = m.captured(1).toInt();
        note.fileName = name;
        note.parse = ParseNoteFile(file.readAll(), now);
        out << note;
    }
    std::sort(out.begin(), out.end(), [](const BackedUpNote &a, const BackedUpNote &b) { return a.number < b.number; });
    return out;
}

QString DailyBackup::memoryName(QDate day) const
{
    // One notes directory's memory apart from another's.
    const QString dir = QFileInfo(m_notesDir).canonicalFilePath();
    // The resolved path gives the same key when the directory is reached through a link. It is
    // empty when the directory does not exist, and then the path as given is hashed.
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(dir.isEmpty() ? m_notesDir : dir),
                                                    QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("backup-failure-told-") + QString::fromLatin1(key) + QLatin1Char('-')
           + (day.isValid() ? BackupFolderName(day) : QString());
}

// True means the failure should be told now. The marker for today makes later calls return false;
// without a memory directory, or when the marker cannot be written, the answer stays true, so a
// failure is told twice rather than not at all.
bool DailyBackup::firstFailureToday(QDate today)
{
    if (m_memoryDir.isEmpty())
        return true;
    const QString name = memoryName(today);
    if (QFileInfo::exists(m_memoryDir + name))
        return false;
    QDir().mkpath(m_memoryDir);
    // An invalid date yields the name without its day, which is the common start of this notes
    // directory's markers. Markers of other notes directories have another key and are kept.
    const QString ofOtherDays = memoryName(QDate());
    for (const QString &old : EntriesOf(m_memoryDir))
        if (old.startsWith(ofOtherDays))
            RemoveEntry(m_memoryDir + old);
    // An empty file: it needs no room for data on a disk that is full.
    if (!WriteNewFile(m_memoryDir + name, QByteArray(), DefaultAccess(), false))
        qCWarning(lcNotes, "cannot remember in %s that the backup failure was told", qUtf8Printable(m_memoryDir));
    return true;
}

} // namespace orvane
