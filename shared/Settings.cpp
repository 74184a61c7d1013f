#include "shared/Settings.h"

#include "platform/FileNames.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <unistd.h>

namespace orvane {

namespace {

// The sixteen lines every copy reads, then the task bar line and the spelling line.
constexpr int LinesRead = 18;
constexpr int UsedLineLength = 255;
constexpr int FontNameLength = 40;

// The file's lines: CR LF, a lone CR or a lone LF ends one; Ctrl-Z ends the text.
QStringList SplitLines(const QByteArray &content)
{
    QByteArray bytes = content;
    const qsizetype eof = bytes.indexOf('\x1a');
    if (eof >= 0)
        bytes.truncate(eof);
    const QString text = DecodeText(bytes);
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (lines.size() == LinesRead)
                return lines;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString CutTo(const QString &s, int length)
{
    if (s.size() <= length)
        return s;
    // Never leave half of a surrogate pair behind.
    int n = length;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

template <typename T>
void ReadNumber(const QString &line, T &field, T fallback)
{
    if (const auto v = WholeNumber(line))
        field = static_cast<T>(*v);   // keeps the low bits
    else
        field = fallback;
}

bool ReadBool(const QString &line) { return line == QLatin1String("TRUE"); }

const char *WriteBool(bool v) { return v ? "TRUE" : "FALSE"; }

} // namespace

SettingsRecord SettingsRecord::defaultsForBadLines()
{
    SettingsRecord r;
    r.style3D = false;
    r.fontName.clear();
    r.bold = false;
    r.showHints = false;
    r.dateTime = false;
    return r;
}

SettingsRecord ParseSettings(const QByteArray &content)
{
    const SettingsRecord bad = SettingsRecord::defaultsForBadLines();
    QStringList lines = SplitLines(content);
    while (lines.size() < LinesRead)
        lines.append(QString());
    for (QString &line : lines)
        line = CutTo(line, UsedLineLength);

    SettingsRecord r;
    ReadNumber(lines[0], r.mainLeft, bad.mainLeft);
    ReadNumber(lines[1], r.mainTop, bad.mainTop);
    ReadNumber(lines[2], r.mainWidth, bad.mainWidth);
    ReadNumber(lines[3], r.mainHeight, bad.mainHeight);
    r.style3D = ReadBool(lines[4]);
    ReadNumber(lines[5], r.textColor, bad.textColor);
    ReadNumber(lines[6], r.noteColor, bad.noteColor);
    ReadNumber(lines[7], r.textColorIndex, bad.textColorIndex);
    ReadNumber(lines[8], r.noteColorIndex, bad.noteColorIndex);
    ReadNumber(lines[9], r.scrollBarMode, bad.scrollBarMode);
    r.fontName = CutTo(lines[10], FontNameLength);
    ReadNumber(lines[11], r.fontSize, bad.fontSize);
    r.bold = ReadBool(lines[12]);
    r.italic = ReadBool(lines[13]);
    r.showHints = ReadBool(lines[14]);
    r.dateTime = ReadBool(lines[15]);
    // A file without these lines is one of an older copy, or of the defaults.
    r.notesInTaskBar = lines[16] != QLatin1String("FALSE");
    r.spelling = lines[17] != QLatin1String("FALSE");
    return r;
}

QByteArray FormatSettings(const SettingsRecord &r)
{
    QByteArray out;
    auto line = [&out](const QByteArray &text) { out += text; out += "\r\n"; };
    line(QByteArray::number(r.mainLeft));
    line(QByteArray::number(r.mainTop));
    line(QByteArray::number(r.mainWidth));
    line(QByteArray::number(r.mainHeight));
    line(WriteBool(r.style3D));
    line(QByteArray::number(r.textColor));
    line(QByteArray::number(r.noteColor));
    line(QByteArray::number(r.textColorIndex));
    line(QByteArray::number(r.noteColorIndex));
    line(QByteArray::number(r.scrollBarMode));
    // A line break inside the name would shift every line after it.
    QString name = r.fontName;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line(EncodeText(name));
    line(QByteArray::number(r.fontSize));
    line(WriteBool(r.bold));
    line(WriteBool(r.italic));
    line(WriteBool(r.showHints));
    line(WriteBool(r.dateTime));
    // Each only when a value is not its default; the task bar line stands before the
    // spelling line whenever that one is written.
    if (!r.notesInTaskBar || !r.spelling)
        line(WriteBool(r.notesInTaskBar));
    if (!r.spelling)
        line(WriteBool(false));
    return out;
}

SettingsRecord LoadSettings(const QString &programDir)
{
    QString path;
    if (!ExistsCaseBlind(programDir, QString::fromLatin1(SettingsFileName), &path)
        || !QFileInfo(path).isFile())
        return SettingsRecord::defaultsWithoutFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SettingsRecord::defaultsWithoutFile();
    // Sixteen lines of 255 characters are far below this; more is not read.
    return ParseSettings(file.read(1 << 20));
}

namespace {

bool FileHolds(const QString &path, const QByteArray &bytes)
{
    // Told apart by the size alone, as most changes are, without opening the file.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != bytes.size())
        return false;
    QFile current(path);
    return current.open(QIODevice::ReadOnly) && current.readAll() == bytes;
}

} // namespace

bool SettingsFileHolds(const QString &programDir, const SettingsRecord &record)
{
    return FileHolds(ResolveCaseBlind(programDir, QString::fromLatin1(SettingsFileName)), FormatSettings(record));
}

bool SaveSettings(const QString &programDir, const SettingsRecord &record)
{
    const QString path = ResolveCaseBlind(programDir, QString::fromLatin1(SettingsFileName));
    // A settings file kept elsewhere through a link is saved there, the link left
    // as it is; a link that leads nowhere, or back into this directory, is replaced.
    QString target = path;
    if (IsLink(path)) {
        const QFileInfo resolved(QFileInfo(path).canonicalFilePath());
        if (!resolved.filePath().isEmpty() && resolved.isFile()
            && resolved.absolutePath() != QFileInfo(programDir).canonicalFilePath())
            target = resolved.filePath();
    }
    const QFileInfo info(target);
    // A write-protected settings file is a failure, as on the old system.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isFile() || !info.isWritable() || !(info.permissions() & anyWrite)))
        return false;

    // A file that holds these settings already keeps its time: the settings are shared
    // with other machines, and a new time alone would reach them as a change.
    const QByteArray bytes = FormatSettings(record);
    if (FileHolds(target, bytes))
        return true;

    // The old file stays until the new one is complete on the disk.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".jotpad-saving.tmp");
    const FileAccess access = AccessOf(target).value_or(DefaultAccess());
    if (!WriteNewFile(temp, bytes, access, true))
        return false;
    if (!RenameReplacing(temp, target)) {
        RemoveEntry(temp);
        return false;
    }
    return SyncDirectory(info.absolutePath());
}

namespace {

// The earlier writer's random suffixes mix letter cases; a name the user chose, like
// "backup" or a date, seldom does.
bool LooksGenerated(const QString &suffix)
{
    bool upper = false, other = false;
    for (const QChar c : suffix)
        (c.isUpper() ? upper : other) = true;
    return upper && other;
}

// Holds what a settings save writes (or its first part): not a file of the user's.
bool IsSettingsPrefix(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = f.readAll();
    return !content.isEmpty() && FormatSettings(ParseSettings(content)).startsWith(content);
}

} // namespace

void RemoveSettingsLeftovers(const QString &programDir)
{
    const QString name = QString::fromLatin1(SettingsFileName);
    // Ours, and those of the earlier writer (a six-character suffix, private to the
    // owner); a file of that shape the user made keeps other permissions or is large.
    const QRegularExpression ours(QStringLiteral("^\\.%1\\.jotpad-saving\\.tmp$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression earlier(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QStringList entries = QDir(programDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QString full = programDir + entry;
        if (ours.match(entry).hasMatch()) {
            RemoveEntry(full);
        } else if (earlier.match(entry).hasMatch() && !IsLink(full)) {
            const QFileInfo f(full);
            const auto access = AccessOf(full);
            if (f.isFile() && f.size() <= (1 << 20) && access && access->mode == 0600
                && f.ownerId() == ::geteuid() && LooksGenerated(entry.right(6))
                && IsSettingsPrefix(full))
                RemoveEntry(full);
        }
    }
}

} // namespace orvane
