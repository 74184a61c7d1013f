/*
 * Keeps the moment of an alarm scan on disk as a small text file: a 14-digit stamp on the first
 * line, the notes directory on the second. write() builds the whole content in a temporary file
 * and renames it over the record, so a failed write leaves the earlier record standing. read()
 * answers with no moment unless both lines are as expected.
 */
#include "alarm/AlarmScanRecord.h"

#include "platform/Log.h"
#include "platform/ProgramPlaces.h"
#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvane {

namespace {
// Limits how much read() loads, however large the file is.
constexpr qint64 MaxRecordSize = 4096;

// "yyyymmddhhnnss"; the seconds keep a scan early in a minute apart from one late in it.
QString StampOf(DateTime moment)
{
    return moment.minuteStamp() + QStringLiteral("%1").arg(moment.time().second(), 2, 10, QLatin1Char('0'));
}
}

AlarmScanRecord::AlarmScanRecord(QString file, QString notesDir)
    : m_file(std::move(file)), m_notesDir(std::move(notesDir))
{
}

AlarmScanRecord AlarmScanRecord::forNotesDirectory(const QString &notesDir)
{
    // Sixteen hex digits make a valid file name out of a path of any length or characters.
    const QByteArray hash = QCryptographicHash::hash(notesDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return AlarmScanRecord(UserStateDirectory() + QStringLiteral("alarms-") + QString::fromLatin1(hash)
                               + QStringLiteral(".scan"),
                           notesDir);
}

std::optional<DateTime> AlarmScanRecord::read() const
{
    if (m_file.isEmpty())
        return std::nullopt;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(f.read(MaxRecordSize)).split(u'\n');
    // Should two directories share a shortened hash, this comparison keeps one from using the
    // other's moment.
    if (lines.size() < 2 || lines.at(1) != m_notesDir)
        return std::nullopt;
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = stamp.match(lines.at(0));
    if (!m.hasMatch())
        return std::nullopt;
    // Six groups of digits can still be no real date, so encode decides whether there is a moment.
    return DateTime::encode(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
}

bool AlarmScanRecord::write(DateTime moment) const
{
    if (m_file.isEmpty())
        return false;
    const QFileInfo info(m_file);
    // Private: it names the notes directory.
    if (!info.absoluteDir().exists() && !MakeNotesDirectory(info.absolutePath())) {
        qCWarning(lcNotes, "cannot make %s", qUtf8Printable(info.absolutePath()));
        return false;
    }
    const QByteArray bytes = (StampOf(moment) + u'\n' + m_notesDir + u'\n').toUtf8();
    // Placed beside the record so that the rename stays within one directory.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new");
    if (!WriteNewFile(temp, bytes, FileAccess{0600}, true) || !RenameReplacing(temp, m_file)) {
        // Reached when either step failed, so no temporary file is left behind.
        RemoveEntry(temp);
        qCWarning(lcNotes, "cannot keep the moment of the alarm scan in %s", qUtf8Printable(m_file));
        return false;
    }
    return true;
}

} // namespace orvane
