#include "notes/NoteDirectoryWatcher.h"


#include "notes/DirectorySync.h"
#include "notes/JournalRecorder.h"
#include "notes/NoteStore.h"
#include "notes/ScreenRescue.h"
#include "notes/TextMerge.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "shared/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>

namespace orvane {

NoteDirectoryWatcher::NoteDirectoryWatcher(ProgramState &state, NoteStore &store, QObject *parent)
    : QObject(parent), m_state(state), m_store(store)
{
    m_sinceStart.start();
    m_settle.setSingleShot(true);
    m_settle.setInterval(m_state.syncTimings.settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { takeIn(false); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &NoteDirectoryWatcher::schedule);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &NoteDirectoryWatcher::schedule);
}

QString NoteDirectoryWatcher::conflictMark()
{
    return OtherMachineMark();
}

QString NoteDirectoryWatcher::conflictMessage()
{
    return QCoreApplication::translate("orvane::NoteDirectoryWatcher",
        "A note was changed on this machine and on another one at the same time. "
        "Both are kept: the other machine's text is a new note beginning with \"%1\".")
        .arg(conflictMark().trimmed());
}

QString NoteDirectoryWatcher::mergedMessage()
{
    return QCoreApplication::translate("orvane::NoteDirectoryWatcher",
        "A note was changed on this machine and on another one at the same time. "
        "The changes were merged.");
}

QString NoteDirectoryWatcher::copyMark()
{
    return ConflictCopyMark();
}

namespace {

// Tells a text from the one it was; no protection against a text made to match.
size_t TextDigest(const QString &text)
{
    return qHash(QStringView(text), size_t(0x9e3779b97f4a7c15ULL));
}

} // namespace

void NoteDirectoryWatcher::start()
{
    if (m_state.readOnlyMedium)
        return;
    if (!EnsureSyncIgnores(m_state.notesDir))
        qCWarning(lcNotes, "cannot write the synchroniser's ignore file in %s", qUtf8Printable(m_state.notesDir));
    const NoteBook &t = m_state.notes;
    const QMap<int, QString> files = m_store.ownedFiles();
    for (int s = 1; s <= t.count(); ++s) {
        remember(s);
        const QString path = files.value(s);
        if (path.isEmpty())
            continue;
        m_fileAtReading.insert(t.idAt(s), QFileInfo(path).fileName());
        if (const auto print = m_store.seenFile(path))
            rememberPrint(t.idAt(s), *print);
    }
    QSet<QString> owned;
    for (const QString &path : m_store.ownedFiles())
        owned.insert(QFileInfo(path).fileName());
    const QStringList names = QDir(m_state.notesDir).entryList(QDir::Files);
    for (const QString &name : names) {
        FileFingerprint print;
        if (ClassifyDirectoryEntry(name).kind == DirectoryEntryKind::NoteFile && !owned.contains(name)
            && FingerprintFile(m_state.notesDir + name, 0, &print))
            m_notLoaded.insert(name, print);
    }
    rewatch();
    // Conflict copies left while the program was not running come in at once.
    schedule();
}

void NoteDirectoryWatcher::takeInNow()
{
    if (m_state.readOnlyMedium)
        return;
    m_settle.stop();
    takeIn(true);
    m_stopped = true;
    m_watcher.disconnect(this);
}

void NoteDirectoryWatcher::noteWritten(int slot)
{
    const NoteBook &t = m_state.notes;
    if (const NoteId id = t.idAt(slot)) {
        // Only a text typed here makes a version arriving next one made at the same time;
        // a window moved here, or a text taken in, is not.
        const auto before = m_baseline.constFind(id);
        const bool typedHere = before == m_baseline.constEnd() || before->textDigest != TextDigest(t.text(slot));
        const QString lastText = before == m_baseline.constEnd() ? QString() : before->text;
        remember(slot);
        if (const auto print = m_store.seenFile(m_store.ownedFiles().value(slot)))
            rememberPrint(id, *print);
        if (typedHere) {
            m_baseline[id].writtenAt = m_sinceStart.elapsed() + 1;
            m_baseline[id].textBeforeWrite = lastText;
        }
    }
}

void NoteDirectoryWatcher::schedule()
{
    if (!m_stopped)
        m_settle.start();
}

void NoteDirectoryWatcher::rewatch()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (m_watcher.directories().isEmpty())
        m_watcher.addPath(m_state.notesDir);
    QStringList files;
    for (const QString &name : QDir(m_state.notesDir).entryList(QDir::Files))
        if (ClassifyDirectoryEntry(name).kind == DirectoryEntryKind::NoteFile)
            files.append(m_state.notesDir + name);
    if (!files.isEmpty())
        m_watcher.addPaths(files);
}

bool NoteDirectoryWatcher::changedHere(int slot) const
{
    const NoteBook &t = m_state.notes;
    const NoteEntry &s = t.slot(slot);
    const auto it = m_baseline.constFind(s.id);
    if (it == m_baseline.constEnd())
        return true;
    if (!(s.alarm == it->alarm) || s.repeat != it->repeat)
        return true;
    // A text changed and changed back is the same.
    return s.view && s.view->textMark() != it->textMark && TextDigest(t.text(slot)) != it->textDigest;
}

bool NoteDirectoryWatcher::writtenJustNow(quint64 id) const
{
    const auto it = m_baseline.constFind(id);
    return it != m_baseline.constEnd() && it->writtenAt
           && m_sinceStart.elapsed() + 1 - it->writtenAt < m_state.syncTimings.sameTimeMs;
}

QRect NoteDirectoryWatcher::besideNote(const QRect &copy, int slot) const
{
    const NoteBook &t = m_state.notes;
    QList<QRect> others;
    for (int s = 1; s <= t.count(); ++s)
        if (s != slot && t.inUse(s))
            others.append(t.bounds(s));
    return PlaceBeside(copy, t.bounds(slot), screenAreas ? screenAreas() : QList<QRect>{}, BesideGap,
                       qMax(24, int(m_state.cascadeStep)), others);
}

int NoteDirectoryWatcher::slotOfFile(const QMap<int, QString> &owned, int number) const
{
    for (auto it = owned.cbegin(); it != owned.cend(); ++it)
        if (ClassifyDirectoryEntry(QFileInfo(it.value()).fileName()).number == number
            && m_state.notes.inUse(it.key()))
            return it.key();
    return 0;
}

void NoteDirectoryWatcher::remember(int slot)
{
    const NoteBook &t = m_state.notes;
    const NoteEntry &s = t.slot(slot);
    const QString text = t.text(slot);
    m_baseline.insert(s.id, Baseline{TextDigest(text), text, text, s.view ? s.view->textMark() : 0, s.alarm, s.repeat});
}

qint64 NoteDirectoryWatcher::clockMs() const
{
    return m_state.clock.now().msecs();
}

qint64 NoteDirectoryWatcher::ageOf(qint64 since) const
{
    // The clock set back: what waited has waited long enough.
    const qint64 age = clockMs() - since;
    return age < 0 ? std::numeric_limits<qint64>::max() / 2 : age;
}

void NoteDirectoryWatcher::lookAgain()
{
    if (m_holding)
        schedule();
}

void NoteDirectoryWatcher::rememberPrint(quint64 id, const FileFingerprint &print)
{
    // Enough for the versions written while another machine's delete travels.
    constexpr qsizetype kept = 16;
    QList<FileFingerprint> &prints = m_earlierPrints[id];
    if (!prints.isEmpty() && prints.first().size == print.size && prints.first().crc == print.crc)
        return;
    prints.prepend(print);
    if (prints.size() > kept)
        prints.removeLast();
}

void NoteDirectoryWatcher::noteWhatWasLeft(const QMap<int, QString> &owned)
{
    const NoteBook &t = m_state.notes;
    const qint64 now = clockMs();
    for (auto it = owned.cbegin(); it != owned.cend(); ++it) {
        const NoteId id = t.idAt(it.key());
        const QString name = QFileInfo(it.value()).fileName();
        const QString before = m_fileAtReading.value(id);
        if (!before.isEmpty() && before != name)
            m_left.insert(before, {id, now});
    }
    for (auto it = m_movedFrom.begin(); it != m_movedFrom.end();)
        it = !t.slotOf(it->id) || ageOf(it->at) >= m_state.syncTimings.renumberHoldMs ? m_movedFrom.erase(it) : std::next(it);
    // A number another note lives in now still tells whose edit a file there may be.
    // Kept past its time, for a file that comes back late to be told apart.
    for (auto it = m_left.begin(); it != m_left.end();) {
        if (!t.slotOf(it->id) || ageOf(it->at) >= 2 * qint64(m_state.syncTimings.renumberHoldMs))
            it = m_left.erase(it);
        else
            ++it;
    }
}

bool NoteDirectoryWatcher::heldByTheNoteAt(const QMap<int, QString> &owned, int number, const QString &text) const
{
    // Only the note the copy was made from: any other may hold its letters in order
    // without holding its text.
    const int s = slotOfFile(owned, number);
    return s && HoldsAllOf(m_state.notes.text(s), text);
}

NoteDirectoryWatcher::Kept NoteDirectoryWatcher::keepOtherVersion(NoteId original, NoteRecord record,
                                                                  const QString &mark, bool quiet)
{
    NoteBook &t = m_state.notes;
    record.text = WithOriginMark(record.text, mark);
    // However long both machines go on typing, a note has one other version beside it.
    if (const int kept = t.slotOf(m_otherVersion.value(original))) {
        if (t.text(kept) != record.text)
            t.takeMergedText(t.idAt(kept), record.text, ChangeSource::Elsewhere);
        return Kept::Updated;
    }
    // The other version has its place: it would come up over the note.
    if (const int s = t.slotOf(original))
        record.bounds = besideNote(record.bounds, s);
    const NoteId id = addNote(record, !quiet);
    if (!id)
        return Kept::No;
    m_otherVersion.insert(original, id);
    return Kept::Added;
}

NoteId NoteDirectoryWatcher::addNote(const NoteRecord &record, bool visible)
{
    const NoteId id = m_state.notes.add(record, ChangeSource::Elsewhere);
    if (id && visible)
        emit arrived(id);
    return id;
}

void NoteDirectoryWatcher::takeIn(bool quiet)
{
    NoteBook &t = m_state.notes;
    if (m_stopped || t.saving)
        return;

    // The recovery journal and the settings change the directory too: a reading is
    // taken only when a note file or conflict copy is not as at the last one.
    const QFileInfoList entries = QDir(m_state.notesDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList signature;
    for (const QFileInfo &e : entries)
        if (ClassifyDirectoryEntry(e.fileName()).kind != DirectoryEntryKind::Other)
            signature << QStringLiteral("%1 %2 %3 %4").arg(e.fileName()).arg(e.size())
                             .arg(e.lastModified().toMSecsSinceEpoch()).arg(e.metadataChangeTime().toMSecsSinceEpoch());
    // Nothing changed since the last reading; so too before the shutdown save, which
    // would otherwise read every note file again.
    if (m_readOnce && signature == m_lastSignature && !m_holding)
        return;

    QList<FoundFile> files;
    QHash<QString, QByteArray> bytes;
    QStringList names;
    for (const QFileInfo &e : entries)
        names << e.fileName();
    for (const QString &name : names) {
        const DirectoryEntry entry = ClassifyDirectoryEntry(name);
        if (entry.kind == DirectoryEntryKind::Other)
            continue;
        QFile f(m_state.notesDir + name);
        if (!f.open(QIODevice::ReadOnly)) {
            if (!f.exists())
                continue;   // gone since the listing
            // A file that cannot be read is not a note deleted: nothing is decided now.
            qCWarning(lcNotes, "cannot read %s", qUtf8Printable(f.fileName()));
            return;
        }
        const QByteArray b = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return;
        const FileFingerprint print = FingerprintOf(b, entry.number);
        const auto skipped = m_notLoaded.constFind(name);
        if (skipped != m_notLoaded.constEnd() && skipped->size == print.size && skipped->crc == print.crc)
            continue;
        files.append({name, entry, print});
        bytes.insert(name, b);
    }

    const QMap<int, QString> owned = m_store.ownedFiles();
    noteWhatWasLeft(owned);
    QList<SyncedNote> notes;
    for (int s = 1; s <= t.count(); ++s) {
        SyncedNote n;
        n.id = t.idAt(s);
        const QString path = owned.value(s);
        if (!path.isEmpty()) {
            n.number = ClassifyDirectoryEntry(QFileInfo(path).fileName()).number;
            n.seen = m_store.seenFile(path);
        } else if (const auto from = m_goneFrom.constFind(n.id); from != m_goneFrom.constEnd()) {
            // A number another note has taken since is that note's: a change of its file
            // is not this note's.
            n.number = slotOfFile(owned, from->first) ? 0 : from->first;
            n.seen = from->second;
        } else if (const auto earlier = m_earlierPrints.constFind(n.id); earlier != m_earlierPrints.constEnd()
                   && !earlier->isEmpty()) {
            // A note whose file was taken from it (its move set aside, its new file not
            // written) is known by what it last held, and goes when that is nowhere.
            n.seen = earlier->first();
        }
        n.changedHere = changedHere(s);
        n.earlier = m_earlierPrints.value(n.id);
        for (auto it = m_left.cbegin(); it != m_left.cend(); ++it)
            if (it->id == n.id)
                n.left.append(it.key());
        for (auto it = m_movedFrom.cbegin(); it != m_movedFrom.cend(); ++it)
            if (it->id == n.id)
                n.movedFrom.append(it.key());
        notes.append(n);
    }
    SyncPlan plan = PlanDirectorySync(notes, files);
    if (lcNotes().isDebugEnabled()) {
        QStringList read;
        for (const FoundFile &f : std::as_const(files))
            read << QStringLiteral("%1:%2").arg(f.name).arg(f.print.crc, 8, 16, QLatin1Char('0'));
        QStringList known;
        for (const SyncedNote &n : std::as_const(notes))
            known << QStringLiteral("%1@%2:%3%4%5").arg(n.id).arg(n.number)
                         .arg(n.seen ? n.seen->crc : 0, 8, 16, QLatin1Char('0'))
                         .arg(n.changedHere ? QStringLiteral("*") : QString(), n.left.isEmpty() ? QString() : u'<' + n.left.join(u','));
        QStringList steps;
        for (const SyncAction &a : std::as_const(plan.actions))
            steps << QStringLiteral("%1 %2 %3").arg(int(a.step)).arg(a.id).arg(a.name);
        qCDebug(lcNotes, "directory read %s: %s | notes: %s | plan: %s", qUtf8Printable(m_state.notesDir),
                qUtf8Printable(read.join(u' ')),
                qUtf8Printable(known.join(u' ')), qUtf8Printable(steps.join(u", ")));
    }

    const DateTime now = m_state.clock.now();
    QList<quint64> gone;
    QStringList copiesTakenIn;
    QList<NoteId> keptNotes;
    QList<NoteId> mergedNotes;
    bool added = false;
    QList<NoteId> moved;
    QList<std::pair<QString, quint64>> stale;   // file name, the note it is a version of
    QList<std::pair<QString, quint64>> rehomed;   // conflict copy, the note it holds
    m_holding = false;
    qint64 lookAgainIn = -1;
    // Conflict copies last: the note a copy was made from has taken in its own file by then.
    QList<SyncAction> actions = plan.actions;
    std::stable_partition(actions.begin(), actions.end(), [](const SyncAction &a) {
        return ClassifyDirectoryEntry(a.name).kind != DirectoryEntryKind::ConflictCopy;
    });
    QSet<quint64> goneNow;
    for (SyncAction a : std::as_const(actions)) {
        if (a.step == SyncStep::Gone) {
            goneNow.insert(a.id);
            const qint64 since = m_goneSince.value(a.id, clockMs());
            m_goneSince.insert(a.id, since);
            for (const SyncedNote &n : std::as_const(notes))
                if (n.id == a.id && n.seen)
                    m_goneFrom.insert(a.id, {n.number, *n.seen});
            const qint64 age = ageOf(since);
            // Before the shutdown save a note deleted elsewhere goes at once: the save
            // would write it back.
            if (quiet || age >= m_state.syncTimings.goneAfterMs) {
                gone.append(a.id);
            } else {
                m_holding = true;
                const qint64 left = m_state.syncTimings.goneAfterMs - age;
                lookAgainIn = lookAgainIn < 0 ? left : qMin(lookAgainIn, left);
            }
            continue;
        }
        const QString path = m_state.notesDir + a.name;
        if (a.step == SyncStep::Discard) {
            if (!QFile::remove(path))
                qCWarning(lcNotes, "cannot remove the conflict copy %s", qUtf8Printable(path));
            continue;
        }
        if (a.step == SyncStep::Moved) {
            moved.append(a.id);
            if (const QString from = m_fileAtReading.value(a.id); !from.isEmpty() && from != a.name)
                m_movedFrom.insert(from, {a.id, clockMs()});
            continue;
        }
        if (a.step == SyncStep::Stale) {
            stale.append({a.name, a.id});
            continue;
        }
        if (a.step == SyncStep::Rehome) {
            rehomed.append({a.name, a.id});
            continue;
        }
        if (a.step == SyncStep::Held) {
            // The machine that typed into the note moves its text to the note's new number
            // once it sees the delete, and takes this file away; a file still here when
            // the time is up is a note of its own. Before the shutdown save it stays as
            // it is, for the next run to read.
            const qint64 age = ageOf(m_left.value(a.name).at);
            if (quiet)
                continue;
            if (age < m_state.syncTimings.renumberHoldMs) {
                m_holding = true;
                const qint64 left = m_state.syncTimings.renumberHoldMs - age;
                lookAgainIn = lookAgainIn < 0 ? left : qMin(lookAgainIn, left);
                continue;
            }
            m_left.remove(a.name);
            const NoteParse held = ParseNoteFile(bytes.value(a.name), now);
            if (const int s = t.slotOf(a.id); s && held.ok && held.note.text == t.text(s)) {
                stale.append({a.name, a.id});   // what the note holds already
                continue;
            }
            a = {SyncStep::New, 0, a.name};
        }
        const NoteParse parsed = ParseNoteFile(bytes.value(a.name), now);
        if (!parsed.ok) {
            // Half written, perhaps: read again at the next change.
            plan.files.remove(a.id);
            continue;
        }
        SyncStep step = a.step;
        const bool afterOurWrite = step == SyncStep::Update && writtenJustNow(a.id)
                                   && parsed.note.text != t.text(t.slotOf(a.id));
        if (afterOurWrite)
            step = SyncStep::Conflict;
        if (step == SyncStep::Update) {
            const int s = m_state.notes.slotOf(a.id);
            // A text that is not this one carried on is another note's, put at this number
            // by a renumbering elsewhere: a file holding what this note held before is
            // not an older version of it now, to be written over.
            if (!HoldsAllOf(parsed.note.text, t.text(s)))
                m_earlierPrints.remove(a.id);
            t.apply(a.id, parsed.note, ChangeSource::Elsewhere);
            remember(s);
            continue;
        }
        NoteRecord record = parsed.note;
        const bool copy = ClassifyDirectoryEntry(a.name).kind == DirectoryEntryKind::ConflictCopy;
        // A version changed here and elsewhere since the one both had is merged against
        // that one. A synchroniser's conflict copy is not: which version it and the note
        // both came from is not known, so it comes in as a note of its own.
        const NoteId original = step == SyncStep::Conflict ? a.id : 0;
        if (original) {
            const int s = t.slotOf(original);
            const Baseline base = m_baseline.value(original);
            const TextMerge merge = MergeTexts(afterOurWrite ? base.textBeforeWrite : base.text, t.text(s),
                                               record.text, NoteTextLimit);
            bool toldChanged = false;
            if (merge.clean) {
                if (merge.text != t.text(s)) {
                    t.takeMergedText(original, merge.text, ChangeSource::Elsewhere);
                    toldChanged = true;
                }
                if (t.slot(s).alarm == base.alarm && t.slot(s).repeat == base.repeat)
                    t.setAlarm(original, record.alarm, record.repeat, ChangeSource::Elsewhere);
                mergedNotes.append(original);
            } else {
                const Kept kept = keepOtherVersion(original, record, conflictMark(), quiet);
                if (kept == Kept::No) {
                    // No room: the file stays, and the save keeps it rather than overwrite it.
                    plan.files.remove(a.id);
                    continue;
                }
                added = added || kept == Kept::Added;
                if (kept == Kept::Added)
                    keptNotes.append(m_otherVersion.value(original));
            }
            {
                // What the folder holds now is the version both machines last had; a
                // text merged or kept here differs from it and goes to the file next.
                remember(s);
                Baseline &b = m_baseline[original];
                if (b.text != record.text) {
                    b.text = record.text;
                    b.textDigest = TextDigest(record.text);
                    b.textMark = 0;
                }
                b.textBeforeWrite = b.text;
                b.alarm = record.alarm;
                b.repeat = record.repeat;
                // A text that holds the other's changes already still has to reach the file.
                if (!toldChanged && t.text(s) != record.text)
                    t.tellChanged(original, NoteAspect::Text, ChangeSource::Elsewhere);
            }
            continue;
        }
        if (copy && heldByTheNoteAt(owned, ClassifyDirectoryEntry(a.name).number, record.text)) {
            // Two machines wrote the note at once and the synchroniser kept the older
            // write aside: a note holds all of it already, with what was typed since.
            copiesTakenIn.append(path);
            continue;
        }
        if (copy) {
            // Which version the copy was made from is not known: the one before this
            // machine's last write, or the last both had. A merge is taken only when it
            // loses nothing of either text, so that no change of one is undone.
            const NoteId of = t.idAt(slotOfFile(owned, ClassifyDirectoryEntry(a.name).number));
            const Baseline base = m_baseline.value(of);
            bool merged = false;
            for (const QString &from : {base.textBeforeWrite, base.text}) {
                const int s = t.slotOf(of);
                if (!s || merged)
                    break;
                const QString ours = t.text(s);
                const TextMerge merge = MergeTexts(from, ours, record.text, NoteTextLimit);
                if (merge.clean && HoldsAllOf(merge.text, ours) && HoldsAllOf(merge.text, record.text)) {
                    if (merge.text != ours)
                        t.takeMergedText(of, merge.text, ChangeSource::Elsewhere);
                    mergedNotes.append(of);
                    merged = true;
                }
            }
            if (merged) {
                copiesTakenIn.append(path);
                continue;
            }
        }
        if (copy) {
            record.text = WithOriginMark(record.text, copyMark());
            // The other version of a note has its place: it would come up over the note.
            if (const int of = slotOfFile(owned, ClassifyDirectoryEntry(a.name).number))
                record.bounds = besideNote(record.bounds, of);
        }
        const NoteId id = addNote(record, !quiet);
        if (!id) {
            // No room: the file stays, and the save keeps it rather than overwrite it.
            plan.files.remove(a.id);
            continue;
        }
        added = true;
        if (copy) {
            copiesTakenIn.append(path);
        } else {
            plan.files.insert(id, a.name);
            remember(t.count());
        }
    }
    for (auto it = m_goneSince.begin(); it != m_goneSince.end();)
        it = goneNow.contains(it.key()) ? std::next(it) : m_goneSince.erase(it);
    for (auto it = m_goneFrom.begin(); it != m_goneFrom.end();)
        it = goneNow.contains(it.key()) ? std::next(it) : m_goneFrom.erase(it);
    for (NoteId id : std::as_const(gone)) {
        m_goneSince.remove(id);
        m_goneFrom.remove(id);
        m_earlierPrints.remove(id);
        m_baseline.remove(id);
        if (removeGone)
            removeGone(id);
    }

    QMap<int, QString> bound;
    QHash<QString, FileFingerprint> seen;
    QHash<QString, FileFingerprint> prints;
    for (const FoundFile &f : std::as_const(files))
        prints.insert(f.name, f.print);
    for (auto it = plan.files.cbegin(); it != plan.files.cend(); ++it) {
        if (const int s = m_state.notes.slotOf(it.key())) {
            bound.insert(s, m_state.notesDir + it.value());
            seen.insert(m_state.notesDir + it.value(), prints.value(it.value()));
        }
    }
    m_store.adopt(bound, seen);
    m_fileAtReading.clear();
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        m_fileAtReading.insert(t.idAt(it.key()), QFileInfo(it.value()).fileName());
    // A note moved to another file holds an older version of it, or another note's: what
    // it holds is known once the note is written there.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        for (auto b = bound.cbegin(); b != bound.cend(); ++b)
            if (b.value() == it.key() && !moved.contains(t.idAt(b.key())))
                rememberPrint(t.idAt(b.key()), it.value());

    // A note whose file another machine renumbered goes to its new file at once, before
    // the file it leaves is taken away.
    QSet<quint64> unwritten;
    for (NoteId id : std::as_const(moved)) {
        const int s = t.slotOf(id);
        const NoteStore::LiveWrite w = s ? m_store.writeLive(t, s) : NoteStore::LiveWrite::Skipped;
        if (w == NoteStore::LiveWrite::Written || w == NoteStore::LiveWrite::Unchanged) {
            noteWritten(s);
        } else {
            // Its new file does not hold it: the note has none until the next reading.
            unwritten.insert(id);
            bound.remove(s);
            m_fileAtReading.remove(id);
        }
    }
    if (!unwritten.isEmpty())
        m_store.adopt(bound, {});
    for (const auto &[copy, id] : std::as_const(rehomed)) {
        const int s = t.slotOf(id);
        if (!s || moved.contains(id))
            continue;
        // No file to take: a number of its own.
        const NoteStore::LiveWrite w = m_store.writeLive(t, s);
        if (w == NoteStore::LiveWrite::Written || w == NoteStore::LiveWrite::Unchanged)
            noteWritten(s);
        else
            unwritten.insert(id);
    }
    stale.append(rehomed);
    if (!stale.isEmpty() && flushJournal)
        flushJournal();
    for (const auto &[name, of] : std::as_const(stale)) {
        if (unwritten.contains(of))
            continue;
        // Only the version read just now: a file changed since is read at the next change.
        const QString path = m_state.notesDir + name;
        FileFingerprint now;
        const FileFingerprint read = prints.value(name);
        if (!FingerprintFile(path, ClassifyDirectoryEntry(name).number, &now) || now.size != read.size
            || now.crc != read.crc)
            continue;
        if (!QFile::remove(path)) {
            qCWarning(lcNotes, "cannot remove %s, an older version of a note", qUtf8Printable(path));
            continue;
        }
        // Left and taken away: a file of that name that comes later is another machine's
        // new one, perhaps the one that keeps the note while its other file goes there.
        m_movedFrom.remove(name);
    }
    if (lookAgainIn >= 0)
        QTimer::singleShot(lookAgainIn + 1, this, &NoteDirectoryWatcher::lookAgain);

    if (added || !gone.isEmpty())
        emit listChanged();
    if (!copiesTakenIn.isEmpty()) {
        // Removed only once the journal holds the notes made from them.
        if (flushJournal)
            flushJournal();
        for (const QString &path : std::as_const(copiesTakenIn))
            if (!QFile::remove(path))
                qCWarning(lcNotes, "cannot remove the conflict copy %s", qUtf8Printable(path));
    }
    if (!quiet) {
        // After this reading is done; nothing of it waits for the user.
        QTimer::singleShot(0, this, [this, keptNotes, mergedNotes] {
            for (NoteId id : keptNotes)
                emit conflictKept(id);
            for (NoteId id : mergedNotes)
                emit merged(id);
        });
    }
    m_readOnce = true;
    m_lastSignature = signature;
    if (!m_stopped)
        rewatch();
    emit takenIn();
}

} // namespace orvane
