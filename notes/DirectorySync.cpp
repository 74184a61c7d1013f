#include "notes/DirectorySync.h"

#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>

namespace orvane {

DirectoryEntry ClassifyDirectoryEntry(const QString &name)
{
    static const QRegularExpression note(QStringLiteral(R"(^([1-9][0-9]{0,2})\.jtn$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression conflict(
        QStringLiteral(R"(^([1-9][0-9]{0,2})(?:\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}| \(conflicted copy[^/]*\))\.jtn$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = note.match(name); m.hasMatch())
        return {DirectoryEntryKind::NoteFile, m.captured(1).toInt()};
    if (const auto m = conflict.match(name); m.hasMatch())
        return {DirectoryEntryKind::ConflictCopy, m.captured(1).toInt()};
    return {};
}

namespace {

bool SameBytes(const FileFingerprint &a, const FileFingerprint &b)
{
    return a.size == b.size && a.crc == b.crc;
}

} // namespace

SyncPlan PlanDirectorySync(const QList<SyncedNote> &notes, const QList<FoundFile> &files)
{
    SyncPlan plan;
    QList<bool> claimed(files.size(), false);
    QList<bool> placed(notes.size(), false);

    // Unchanged notes, wherever their files are numbered now.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const SyncedNote &n = notes.at(i);
        if (!n.seen)
            continue;
        qsizetype best = -1;
        int distance = INT_MAX;
        for (qsizetype f = 0; f < files.size(); ++f) {
            const FoundFile &file = files.at(f);
            if (claimed.at(f) || file.entry.kind != DirectoryEntryKind::NoteFile
                || !SameBytes(file.print, *n.seen))
                continue;
            const int d = std::abs(file.entry.number - n.number);
            if (d < distance) {
                best = f;
                distance = d;
            }
        }
        if (best >= 0) {
            claimed[best] = true;
            placed[i] = true;
            plan.files.insert(n.id, files.at(best).name);
        }
    }

    // Notes whose content is nowhere: changed at their number, or gone.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const SyncedNote &n = notes.at(i);
        if (placed.at(i) || !n.seen)
            continue;
        qsizetype atNumber = -1;
        for (qsizetype f = 0; f < files.size() && atNumber < 0; ++f)
            if (!claimed.at(f) && files.at(f).entry.kind == DirectoryEntryKind::NoteFile
                && files.at(f).entry.number == n.number)
                atNumber = f;
        if (atNumber >= 0) {
            claimed[atNumber] = true;
            plan.actions.append({n.changedHere ? SyncStep::Conflict : SyncStep::Update, n.id,
                                 files.at(atNumber).name});
            plan.files.insert(n.id, files.at(atNumber).name);
        } else if (!n.changedHere) {
            plan.actions.append({SyncStep::Gone, n.id, QString()});
        }
    }

    // What is left holds no note of this run.
    for (qsizetype f = 0; f < files.size(); ++f) {
        if (claimed.at(f))
            continue;
        const FoundFile &file = files.at(f);
        if (file.entry.kind == DirectoryEntryKind::NoteFile) {
            plan.actions.append({SyncStep::New, 0, file.name});
            continue;
        }
        if (file.entry.kind != DirectoryEntryKind::ConflictCopy)
            continue;
        bool shown = false;
        for (const SyncedNote &n : notes)
            shown = shown || (n.seen && !n.changedHere && SameBytes(*n.seen, file.print));
        for (const SyncAction &a : std::as_const(plan.actions))
            for (const FoundFile &other : files)
                shown = shown || (a.step != SyncStep::Gone && other.name == a.name
                                  && SameBytes(other.print, file.print));
        plan.actions.append({shown ? SyncStep::Discard : SyncStep::New, 0, file.name});
    }
    return plan;
}

QStringList SyncIgnorePatterns()
{
    // Each machine keeps its own safety nets: deleted notes and daily backups.
    return {QStringLiteral("(?i)JOTPAD.JRN"), QStringLiteral("(?i)JOTPAD-*.JRN"),
            QStringLiteral(".jotpad-saving-*.tmp"), QStringLiteral("/Deleted"), QStringLiteral("/Backups")};
}

bool IsSynchronisedDirectory(const QString &dir)
{
    const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
    // A directory in Syncthing since 0.14, a file before.
    return QFileInfo::exists(base + QStringLiteral(".stfolder"));
}

bool EnsureSyncIgnores(const QString &dir)
{
    const QString base = dir.endsWith(u'/') ? dir : dir + u'/';
    if (!QFileInfo(base + QStringLiteral(".stfolder")).isDir())
        return true;
    const QString path = base + QStringLiteral(".stignore");
    QByteArray bytes;
    {
        QFile f(path);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly))
                return false;
            bytes = f.readAll();
        }
    }
    QStringList present;
    for (const QByteArray &line : bytes.split('\n'))
        present.append(QString::fromUtf8(line).trimmed());
    QByteArray added;
    for (const QString &pattern : SyncIgnorePatterns())
        if (!present.contains(pattern))
            added += pattern.toUtf8() + '\n';
    if (added.isEmpty())
        return true;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    if (!bytes.contains("// Orvane Notes"))
        bytes += "// Orvane Notes: this machine's recovery journal, a save in progress, deleted notes, backups\n";
    return ReplaceFile(path, bytes + added);
}

QString OtherMachineMark()
{
    return QCoreApplication::translate("orvane::DirectorySync", "(other machine) ");
}

QString ConflictCopyMark()
{
    return QCoreApplication::translate("orvane::DirectorySync", "(conflict copy) ");
}

QString WithOriginMark(const QString &text, const QString &mark)
{
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == u'\n' || text.at(at) == u'\r'))
        ++at;
    QString marked = text;
    // A note already marked keeps one mark: the other version of another version is
    // still the other machine's text, not a copy of a copy.
    for (bool again = true; again;) {
        again = false;
        for (const QString &old : {OtherMachineMark(), ConflictCopyMark()}) {
            if (QStringView(marked).mid(at).startsWith(old)) {
                marked.remove(at, old.size());
                again = true;
            }
        }
    }
    marked.insert(at, mark);
    return marked;
}

} // namespace orvane
