/*
 * Stores a deleted note as one file whose name carries the deletion time, a sequence number and
 * the caption, so that listing and expiry need no index. keep writes such a file, list reads the
 * files back, and removeExpired and remove take them away. DeletedFileName and
 * ParseDeletedFileName have to stay in step: a file whose name does not parse is neither listed
 * nor expired. Besides the path of the notes directory no state is held; the folder is read anew
 * at each call.
 */
#include "notes/DeletedNotes.h"

#include "platform/FileNames.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <sys/stat.h>

namespace orvane {

namespace {

const QString FolderName = QStringLiteral("Deleted");
const QString KeepingName = QStringLiteral(".jotpad-deleting.tmp");
const QString Extension = QStringLiteral(".JTN");

// Room for the caption in a name: file systems allow 255 bytes in all.
constexpr qsizetype CaptionBytes = 150;
// Needs 64 bits: 30 days come to 2,592,000,000 ms, beyond a 32-bit int.
constexpr qint64 DayMsecs = 24LL * 60 * 60 * 1000;

bool Escaped(char16_t c)
{
    // "%" has to be in the set because the name is percent-decoded when parsed: a caption "50%25"
    // written as it stands would come back as "50%".
    return c < 0x20 || c == 0x7f || QStringView(u"%/\\:*?\"<>|").contains(QChar(c));
}

// Builds the name piece by piece and counts the UTF-8 bytes as written: "a/b" becomes "a%2Fb" and
// takes 5 bytes, not 3. The first piece that would pass the limit ends the loop, so neither an
// escape nor a surrogate pair is split.
QString SafeCaption(const QString &caption)
{
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        QString piece;
        if (c.isHighSurrogate() && i + 1 < caption.size() && caption.at(i + 1).isLowSurrogate()) {
            piece = caption.mid(i, 2);
            ++i;
        } else if (c.isSurrogate()) {
            continue;   // half a character, as a cut caption may end
        } else if (Escaped(c.unicode())) {
            piece = QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            piece = c;
        }
        const qsizetype size = piece.toUtf8().size();
        if (bytes + size > CaptionBytes)
            break;
        out += piece;
        bytes += size;
    }
    return out;
}

// Captures 1 to 7 are the date and time, 8 the optional sequence, 9 the caption. Six digits at
// most keep the sequence within an int, and the greedy last group lets a caption contain ".JTN"
// itself.
const QRegularExpression &NamePattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-(\d{3})(?:-(\d{1,6}))? (.*)\.JTN$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

bool EntryExists(const QString &path)
{
    // exists() follows links and is false for a dangling one, whose name is taken all the same.
    return QFileInfo::exists(path) || IsLink(path);
}

} // namespace

QString DeletedFileName(const DeletedName &name)
{
    const QDate d = name.deletedAt.date();
    const QTime t = name.deletedAt.time();
    // Zero-padded because the pattern demands fixed widths: 9:05:07 and 42 ms give "090507-042",
    // and sequence 2 makes that "090507-042-2".
    QString stamp = QString::asprintf("%04d%02d%02d-%02d%02d%02d-%03d", d.year(), d.month(), d.day(),
                                      t.hour(), t.minute(), t.second(), t.msec());
    if (name.sequence > 1)
        stamp += QStringLiteral("-%1").arg(name.sequence);
    return stamp + u' ' + SafeCaption(name.caption) + Extension;
}

std::optional<DeletedName> ParseDeletedFileName(const QString &fileName)
{
    const QRegularExpressionMatch m = NamePattern().match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const auto part = [&m](int i) { return m.captured(i).toInt(); };
    // The pattern checks digits only; a stamp for which encode yields no value makes the whole
    // name a foreign one.
    const auto when = DateTime::encode(part(1), part(2), part(3), part(4), part(5), part(6), part(7));
    if (!when)
        return std::nullopt;
    DeletedName name;
    name.deletedAt = *when;
    name.sequence = m.captured(8).isEmpty() ? 1 : part(8);
    // The escapes are undone on bytes and the result read as UTF-8. A caption that was cut to fit
    // the name stays cut.
    name.caption = QString::fromUtf8(QByteArray::fromPercentEncoding(m.captured(9).toUtf8()));
    return name;
}

QStringList DeletedNote::firstLines(int count) const
{
    QStringList lines;
    // Lines of mere white space are skipped, but the lines taken keep their indentation.
    for (const QString &line : note.text.split(u'\n')) {
        if (lines.size() >= count)
            break;
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

DeletedNotes::DeletedNotes(QString notesDir) : m_notesDir(std::move(notesDir))
{
    if (!m_notesDir.endsWith(u'/'))
        m_notesDir += u'/';
}

QString DeletedNotes::folder() const
{
    return ResolveCaseBlind(m_notesDir, FolderName) + u'/';
}

QString DeletedNotes::keep(const NoteRecord &note, const QString &caption, DateTime now,
                           const FileAccess &access)
{
    const QString dir = folder();
    // Remembered for the end of the method: a new folder's own entry in the notes directory has to
    // be flushed too.
    const bool made = !EntryExists(dir.chopped(1));
    // File names carry the notes' first lines: the folder is the user's alone.
    if (made && ::mkdir(QFile::encodeName(dir).constData(), 0700) != 0) {
        qCWarning(lcNotes, "cannot make the folder %s", qUtf8Printable(dir));
        return QString();
    }
    if (!QFileInfo(dir).isDir()) {
        qCWarning(lcNotes, "%s is not a folder", qUtf8Printable(dir));
        return QString();
    }
    DeletedName name{now, 1, caption};
    QString target = dir + DeletedFileName(name);
    // The rename below replaces what it finds, so a free name is needed first. Only an equal full
    // name counts as taken: a second note of the same millisecond with another caption keeps
    // sequence 1.
    while (EntryExists(target)) {
        ++name.sequence;
        target = dir + DeletedFileName(name);
    }
    // Written aside and flushed, then put in place in one step: a kept note is whole or absent.
    const QString temp = dir + KeepingName;
    if (!WriteNewFile(temp, FormatNoteFile(note), access, true)) {
        qCWarning(lcNotes, "cannot write %s", qUtf8Printable(temp));
        return QString();
    }
    if (!RenameReplacing(temp, target)) {
        RemoveEntry(temp);
        return QString();
    }
    // The rename is on the disk only once the directory is flushed. If that fails, the file is
    // taken back, since the empty result tells the caller that nothing was kept.
    if (!SyncDirectory(dir) || (made && !SyncDirectory(m_notesDir))) {
        qCWarning(lcNotes, "cannot flush the folder %s", qUtf8Printable(dir));
        RemoveEntry(target);
        return QString();
    }
    return target;
}

QList<DeletedNote> DeletedNotes::list() const
{
    QList<DeletedNote> notes;
    const QString dir = folder();
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString &fileName : names) {
        const auto name = ParseDeletedFileName(fileName);
        if (!name)
            continue;
        QFile f(dir + fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcNotes, "cannot read %s", qUtf8Printable(f.fileName()));
            continue;
        }
        const NoteParse parsed = ParseNoteFile(f.readAll(), name->deletedAt);
        if (!parsed.ok) {
            qCWarning(lcNotes, "%s: %s", qUtf8Printable(f.fileName()), qUtf8Printable(parsed.error));
            continue;
        }
        notes.append(DeletedNote{dir + fileName, *name, parsed.note});
    }
    // Sequence and path break ties, so the order does not depend on how the directory lists its
    // files.
    std::sort(notes.begin(), notes.end(), [](const DeletedNote &a, const DeletedNote &b) {
        if (a.name.deletedAt != b.name.deletedAt)
            return a.name.deletedAt > b.name.deletedAt;
        if (a.name.sequence != b.name.sequence)
            return a.name.sequence > b.name.sequence;
        return a.path > b.path;
    });
    return notes;
}

// Age is taken from the time in the name, so copying or touching a file does not prolong its stay.
// The comparison is strict: a note exactly 30 days old stays, one a millisecond older goes. It
// must not run between the write and the rename of keep, whose temporary file it removes.
int DeletedNotes::removeExpired(DateTime now)
{
    const QString dir = folder();
    if (!QFileInfo(dir).isDir())
        return 0;
    RemoveEntry(dir + KeepingName);
    const qint64 oldest = now.msecs() - DeletedKeepDays * DayMsecs;
    int removed = 0;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString &fileName : names) {
        const auto name = ParseDeletedFileName(fileName);
        // RemoveEntry stands last in the condition, so it is reached for expired notes only, and a
        // failed removal is not counted.
        if (name && name->deletedAt.msecs() < oldest && RemoveEntry(dir + fileName))
            ++removed;
    }
    if (removed)
        SyncDirectory(dir);
    return removed;
}

// True says that the entry was removed, not that the removal has reached the disk: the result of
// the flush is not passed on.
bool DeletedNotes::remove(const QString &path)
{
    if (!RemoveEntry(path))
        return false;
    SyncDirectory(QFileInfo(path).absolutePath());
    return true;
}

} // namespace orvane
