#include "notes/DirectorySync.h"

#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>

namespace orvane {

DirectoryEntry ClassifyDirectoryEntry(const QString &name)
{
    // Numbers run from 1 to 999 without leading zeros, so "0.jtn", "012.jtn" and "1000.jtn" end up
    // as Other.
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

// Whether a file holds what the note's file holds, or held before.
bool IsVersionOf(const FileFingerprint &print, const SyncedNote &n)
{
    bool version = n.seen && SameBytes(print, *n.seen);
    for (const FileFingerprint &p : n.earlier)
        version = version || SameBytes(print, p);
    return version;
}

// The note that left a file of this number here a moment ago, or 0.
quint64 LeftBy(const QList<SyncedNote> &notes, int number)
{
    for (const SyncedNote &n : notes)
        for (const QString &name : n.left)
            if (ClassifyDirectoryEntry(name).number == number)
                return n.id;
    return 0;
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

    // A version of a note at another number: renumbered by another machine's delete,
    // which moves a file under the bytes it had. The lower number is where the other
    // machine put the note; the higher one goes.
    QHash<quint64, qsizetype> fileOf;
    for (auto it = plan.files.cbegin(); it != plan.files.cend(); ++it)
        for (qsizetype f = 0; f < files.size(); ++f)
            if (files.at(f).name == it.value())
                fileOf.insert(it.key(), f);
    for (qsizetype f = 0; f < files.size(); ++f) {
        const FoundFile &file = files.at(f);
        if (claimed.at(f) || file.entry.kind != DirectoryEntryKind::NoteFile)
            continue;
        // A number a delete here left is the other machine's to put right; only a note
        // with no file takes it, by its own bytes.
        const bool leftHere = LeftBy(notes, file.entry.number);
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const SyncedNote &n = notes.at(i);
            if (leftHere && placed.at(i))
                continue;
            // A note without a file (its move set aside, say) is known by what it held.
            if (file.entry.number == n.number || !IsVersionOf(file.print, n))
                continue;
            claimed[f] = true;
            if (!placed.at(i)) {
                placed[i] = true;
                plan.actions.append({SyncStep::Moved, n.id, file.name});
                plan.files.insert(n.id, file.name);
                fileOf.insert(n.id, f);
            } else if (const qsizetype at = fileOf.value(n.id, -1);
                       at >= 0 && file.entry.number < files.at(at).entry.number) {
                plan.actions.append({SyncStep::Moved, n.id, file.name});
                plan.actions.append({SyncStep::Stale, n.id, files.at(at).name});
                plan.files.insert(n.id, file.name);
                fileOf.insert(n.id, f);
            } else if (n.seen && SameBytes(file.print, *n.seen) && n.movedFrom.contains(file.name)) {
                plan.actions.append({SyncStep::Stale, n.id, file.name});
            } else {
                // A version at a higher number may be another machine's note still:
                // taken away, it would go there too. It comes in as any file does.
                claimed[f] = false;
            }
            break;
        }
    }

    // A conflict copy holding the only version of a note: the other machine's delete
    // moved the note's file onto a number whose file was being changed, and the
    // synchroniser set the move aside. The note is not gone; it takes that number when
    // the note that had it moves away, else a number of its own.
    QList<std::pair<qsizetype, qsizetype>> copyHomes;   // note, copy
    for (qsizetype f = 0; f < files.size(); ++f) {
        const FoundFile &file = files.at(f);
        if (claimed.at(f) || file.entry.kind != DirectoryEntryKind::ConflictCopy)
            continue;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const SyncedNote &n = notes.at(i);
            if (placed.at(i) || !IsVersionOf(file.print, n))
                continue;
            // A changed file at the note's own number is an edit of it, and the copy this
            // machine's version that the edit won over.
            bool edited = false;
            for (qsizetype g = 0; g < files.size(); ++g)
                edited = edited || (!claimed.at(g) && files.at(g).entry.kind == DirectoryEntryKind::NoteFile
                                    && files.at(g).entry.number == n.number && !LeftBy(notes, n.number));
            if (edited)
                continue;
            placed[i] = true;
            claimed[f] = true;
            copyHomes.append({i, f});
            break;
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
            // Left alone even when it holds what the note's file holds now: the other
            // machine may be putting another note there.
            const quint64 leftBy = LeftBy(notes, file.entry.number);
            plan.actions.append({leftBy ? SyncStep::Held : SyncStep::New, leftBy, file.name});
            continue;
        }
        if (file.entry.kind != DirectoryEntryKind::ConflictCopy)
            continue;
        // Made from a file a delete here just gave to another note: most likely the other
        // machine's edit of the note that had it, which that machine moves to the note's
        // new number once it sees the delete.
        if (const quint64 leftBy = LeftBy(notes, file.entry.number)) {
            plan.actions.append({SyncStep::Held, leftBy, file.name});
            continue;
        }
        // A version of a note at another number: another machine's renumbering of it, set
        // aside, may be that machine's only version, though this machine's own file has not
        // been renumbered yet. Left until it has; the note then takes the copy in.
        bool renumbering = false;
        for (qsizetype i = 0; i < notes.size(); ++i)
            renumbering = renumbering
                          || (placed.at(i) && notes.at(i).number != file.entry.number
                              && IsVersionOf(file.print, notes.at(i)));
        if (renumbering)
            continue;
        // Shown by a note whose file still holds it; not by one that takes another
        // version now, which is what the synchroniser set this one aside for.
        bool shown = false;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const SyncedNote &n = notes.at(i);
            shown = shown || (placed.at(i) && n.seen && !n.changedHere && SameBytes(*n.seen, file.print));
        }
        for (const SyncAction &a : std::as_const(plan.actions))
            for (const FoundFile &other : files)
                shown = shown || ((a.step == SyncStep::Update || a.step == SyncStep::Conflict || a.step == SyncStep::New)
                                  && other.name == a.name
                                  && SameBytes(other.print, file.print));
        plan.actions.append({shown ? SyncStep::Discard : SyncStep::New, 0, file.name});
    }

    for (const auto &[i, f] : std::as_const(copyHomes)) {
        const SyncedNote &n = notes.at(i);
        const int number = files.at(f).entry.number;
        qsizetype freed = -1;
        bool held = false;
        for (qsizetype a = 0; a < plan.actions.size(); ++a) {
            const SyncAction &act = plan.actions.at(a);
            if (ClassifyDirectoryEntry(act.name).kind != DirectoryEntryKind::NoteFile
                || ClassifyDirectoryEntry(act.name).number != number)
                continue;
            if (act.step == SyncStep::Stale)
                freed = a;
            held = held || act.step == SyncStep::Held;
        }
        if (held)
            continue;   // the other machine puts it right; the copy waits
        if (freed >= 0) {
            const QString name = plan.actions.at(freed).name;
            plan.actions[freed] = {SyncStep::Moved, n.id, name};
            plan.files.insert(n.id, name);
        }
        plan.actions.append({SyncStep::Rehome, n.id, files.at(f).name});
    }
    return plan;
}

// EnsureSyncIgnores() looks for these strings as whole lines, so a changed spelling adds a line
// and leaves the old one in the user's file. "(?i)" makes Syncthing ignore case; a leading "/"
// ties a pattern to the folder's root.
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
            // Without the old content the rewrite below would drop the user's own patterns, so an
            // unreadable file ends the attempt.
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
    // Otherwise the first added line would run on from the user's last one.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    // The heading is written once; later additions find its first words and follow without
    // another.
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
