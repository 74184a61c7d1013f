#include "notes/NoteJournal.h"

#include "platform/Log.h"
#include "shared/ProgramState.h"
#include "notes/DirectorySync.h"
#include "notes/NoteStore.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

// Journalled notes compared without their ids, which are new in every run.
bool sameNotes(const QList<JournalNote> &a, const QList<JournalNote> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        JournalNote x = a.at(i);
        JournalNote y = b.at(i);
        x.id = y.id = 0;
        if (!(x == y))
            return false;
    }
    return true;
}

} // namespace

NoteJournal::NoteJournal(ProgramState &state, NoteStore &store)
    : m_state(state), m_store(store)
{
}

NoteJournal::~NoteJournal()
{
    m_active = false;
}

QString NoteJournal::path() const
{
    return ResolveCaseBlind(m_state.notesDir, QString::fromLatin1(JournalFileName));
}

QList<quint64> NoteJournal::noteOrder() const
{
    QList<quint64> order;
    const NoteBook &t = m_state.notes;
    for (int s = 1; s <= t.count(); ++s)
        order.append(t.idAt(s));
    return order;
}

namespace {
JournalNote journalNoteOf(const NoteBook &t, int s)
{
    const NoteRecord r = t.record(s);
    JournalNote n;
    n.id = t.idAt(s);
    n.text = r.text;
    n.bounds = r.bounds;
    n.state = r.state;
    n.updated = r.updated;
    n.alarm = r.alarm;
    n.repeat = r.repeat;
    return n;
}
} // namespace

JournalMark NoteJournal::journalMark(quint64 id) const
{
    const NoteBook &t = m_state.notes;
    const int s = t.slotOf(id);
    const NoteEntry *note = s ? &t.slot(s) : nullptr;
    if (!note || !note->view)
        return {};
    return JournalMark{note->view->textMark(), t.bounds(s), t.stateDigit(s), note->updated, note->alarm,
                       note->repeat};
}

std::optional<JournalFileRef> NoteJournal::loadedFile(quint64 id) const
{
    const auto it = m_loadedFiles.constFind(id);
    if (it == m_loadedFiles.constEnd())
        return std::nullopt;
    return *it;
}

void NoteJournal::fingerprintLoadedFiles()
{
    // Right after loading, slot n shows note file n.
    m_loadedFiles.clear();
    const QHash<int, JournalFileRef> read = m_store.takeLoadedPrints();
    const NoteBook &t = m_state.notes;
    for (int s = 1; s <= t.count(); ++s) {
        JournalFileRef ref;
        // An empty note is journalled whole: a save writes no file for it, so no file
        // would name it after a save that did not end.
        if (t.isEmpty(s))
            continue;
        if (const auto it = read.constFind(s); it != read.constEnd())
            m_loadedFiles.insert(t.idAt(s), *it);
        else if (FingerprintFile(ResolveCaseBlind(m_state.notesDir, NoteFileName(s)), s, &ref))
            m_loadedFiles.insert(t.idAt(s), ref);
    }
}

bool NoteJournal::resolveFiles(JournalState &journalled) const
{
    QHash<int, QByteArray> unloaded;   // other note files, read once when needed
    bool unloadedRead = false;
    QSet<quint64> claimed;          // loaded notes that a journalled file named
    QList<quint64> unresolved;      // journalled notes whose file bytes are nowhere now
    // Only the notes of the journalled run's last order are wanted.
    const QSet<quint64> wanted(journalled.order.cbegin(), journalled.order.cend());
    for (auto it = journalled.files.cbegin(); it != journalled.files.cend(); ++it) {
        if (!wanted.contains(it.key()))
            continue;
        const JournalFileRef &ref = it.value();
        // A note loaded now from the same bytes shows what that file holds; a Delete in the
        // journalled run moved files down, so the nearest number is taken first.
        quint64 best = 0;
        int distance = INT_MAX;
        for (auto l = m_loadedFiles.cbegin(); l != m_loadedFiles.cend(); ++l) {
            if (l->size == ref.size && l->crc == ref.crc && std::abs(l->number - ref.number) < distance) {
                best = l.key();
                distance = std::abs(l->number - ref.number);
            }
        }
        if (best) {
            claimed.insert(best);
            JournalNote n = journalNote(best);
            n.id = it.key();
            journalled.notes.insert(it.key(), n);
            continue;
        }
        if (!unloadedRead) {
            unloadedRead = true;
            for (int n = 1; n <= MaxNotes; ++n) {
                QString file;
                if (n <= m_state.notes.count() || !ExistsCaseBlind(m_state.notesDir, NoteFileName(n), &file))
                    continue;
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    unloaded.insert(n, f.readAll());
            }
        }
        bool found = false;
        for (auto u = unloaded.cbegin(); u != unloaded.cend() && !found; ++u) {
            if (u.value().size() != ref.size || Crc32(u.value()) != ref.crc)
                continue;
            const NoteParse parsed = ParseNoteFile(u.value(), m_state.clock.now());
            if (!parsed.ok)
                continue;
            JournalNote n;
            n.id = it.key();
            n.text = parsed.note.text;
            n.bounds = parsed.note.bounds;
            n.state = parsed.note.state;
            n.updated = parsed.note.updated;
            n.alarm = parsed.note.alarm;
            n.repeat = parsed.note.repeat;
            journalled.notes.insert(it.key(), n);
            found = true;
        }
        if (!found)
            unresolved.append(it.key());
    }
    // A save that did not end may have rewritten an unchanged note in other bytes (another
    // encoding, a dropped byte): its text is then in one of the loaded notes that no
    // journalled file named. Those take the unresolved places, nearest number first, so no
    // note of the files is dropped for want of a match.
    for (quint64 id : std::as_const(unresolved)) {
        const int number = journalled.files.value(id).number;
        quint64 best = 0;
        int distance = INT_MAX;
        for (auto l = m_loadedFiles.cbegin(); l != m_loadedFiles.cend(); ++l) {
            if (!claimed.contains(l.key()) && std::abs(l->number - number) < distance) {
                best = l.key();
                distance = std::abs(l->number - number);
            }
        }
        if (!best)
            return false;
        claimed.insert(best);
        JournalNote n = journalNote(best);
        n.id = id;
        journalled.notes.insert(id, n);
    }
    journalled.files.clear();
    return true;
}

JournalNote NoteJournal::journalNote(quint64 id) const
{
    const NoteBook &t = m_state.notes;
    const int s = t.slotOf(id);
    return s ? journalNoteOf(t, s) : JournalNote{};
}

void NoteJournal::startAfterLoad()
{
    if (m_state.readOnlyMedium)
        return;
    // Only for measuring what the journal costs; not offered to users.
    if (qEnvironmentVariable("ORVANE_JOURNAL") == QLatin1String("off"))
        return;
    fingerprintLoadedFiles();
    const QString file = path();
    const QByteArray fileName = QFile::encodeName(file);
    struct stat st;
    if (::lstat(fileName.constData(), &st) == 0) {
        // A link there was not made by this program: it is kept aside, not read through.
        JournalReading reading;
        reading.status = JournalStatus::Damaged;
        const int fd = ::open(fileName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QFile f;
        if (fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            const QByteArray bytes = f.readAll();
            if (f.error() == QFileDevice::NoError)
                reading = ParseJournal(bytes, m_state.notesDir);
        } else if (fd >= 0) {
            ::close(fd);
        }
        f.close();
        // Notes the journal names by their files must still be found there.
        if (reading.status == JournalStatus::Recovered && !resolveFiles(reading.state))
            reading.status = JournalStatus::Damaged;
        if (reading.status == JournalStatus::Recovered) {
            if (recover(reading.state) && !QFile::remove(file))
                qCWarning(lcNotes, "cannot remove the recovered journal %s", qUtf8Printable(file));
        } else {
            const QString kept = keepAside();
            m_state.prompter.message(
                MessageKind::Warning,
                QCoreApplication::translate("orvane::NoteJournal", "A recovery file from an earlier run could not be used. It was kept as \"%1\". "
                               "Your notes were loaded from their files as usual.")
                    .arg(QFileInfo(kept).fileName()));
        }
    }
    m_recorder = std::make_unique<JournalRecorder>(m_state.notesDir, *this);
    QObject::connect(m_recorder.get(), &JournalRecorder::writeFailed, m_recorder.get(),
                     [this] { reportUnwritable(); });
    if (m_recorder->start()) {
        m_active = true;
        m_noteChanges = QObject::connect(&m_state.notes, &NoteBook::changed, m_recorder.get(),
                                         [recorder = m_recorder.get()](NoteId id) { recorder->noteChanged(id); });
        m_added = QObject::connect(&m_state.notes, &NoteBook::added, m_recorder.get(),
                                   &JournalRecorder::orderChanged);
        m_removed = QObject::connect(&m_state.notes, &NoteBook::removed, m_recorder.get(),
                                     &JournalRecorder::orderChanged);
    } else {
        reportUnwritable();
    }
}

bool NoteJournal::recover(const JournalState &journalled)
{
    const QList<JournalNote> notes = journalled.notesInOrder().mid(0, MaxNotes);
    QList<JournalNote> loaded;
    for (quint64 id : noteOrder())
        loaded.append(journalNote(id));
    // A run that changed nothing leaves nothing to recover.
    if (sameNotes(notes, loaded))
        return true;

    // A note file that the journalled run never named, holding a text none of the journalled
    // notes has, came from elsewhere after that run (a synchronised directory): it is kept.
    QSet<QPair<qint64, quint32>> named;
    for (const JournalFileRef &f : journalled.named)
        named.insert({f.size, f.crc});
    QSet<QString> texts;
    for (const JournalNote &n : notes)
        texts.insert(n.text);
    QSet<quint64> arrived;
    for (auto it = m_loadedFiles.cbegin(); it != m_loadedFiles.cend(); ++it)
        if (!named.contains({it->size, it->crc}) && !texts.contains(journalNote(it.key()).text))
            arrived.insert(it.key());

    // The notes no longer show their files as loaded.
    m_loadedFiles.clear();
    NoteBook &t = m_state.notes;
    // An arrived note in the place of a journalled one comes in beside it.
    QList<JournalNote> displaced;
    for (int s = 1; s <= t.count() && s <= notes.size(); ++s)
        if (arrived.contains(t.idAt(s)))
            displaced.append(journalNote(t.idAt(s)));
    QList<NoteId> shown;
    auto recordOf = [](const JournalNote &n, const QString &text) {
        NoteRecord r;
        r.text = text;
        r.bounds = n.bounds;
        r.state = n.state;
        r.updated = n.updated;
        r.alarm = n.alarm;
        r.repeat = n.repeat;
        return r;
    };
    for (int i = 1; i <= notes.size(); ++i) {
        const NoteRecord r = recordOf(notes.at(i - 1), notes.at(i - 1).text);
        const bool created = i > t.count();
        const NoteId id = created ? t.add(r, ChangeSource::Journal) : t.idAt(i);
        if (!created)
            t.apply(id, r, ChangeSource::Journal);
        shown.append(id);
    }
    // Notes deleted after the last save stay deleted; notes that arrived since stay.
    QList<NoteId> gone;
    for (int s = int(notes.size()) + 1; s <= t.count(); ++s)
        if (!arrived.contains(t.idAt(s)))
            gone.append(t.idAt(s));
    for (NoteId id : std::as_const(gone))
        t.remove(id);
    for (const JournalNote &n : std::as_const(displaced)) {
        const NoteId id = t.add(recordOf(n, WithOriginMark(n.text, OtherMachineMark())), ChangeSource::Journal);
        if (!id)
            break;
        shown.append(id);
    }
    shown.removeIf([&t](NoteId id) { return !t.slotOf(id); });
    if (recovered)
        recovered(shown);

    m_state.prompter.message(
        MessageKind::Information,
        QCoreApplication::translate("orvane::NoteJournal", "Orvane Notes did not close properly last time. "
                       "The changes you made to your notes then have been recovered."));

    // Put the recovered notes into their files at once, so a second crash loses nothing.
    const bool saved = m_store.saveAll(t);
    t.nextFileNumber = t.count() + 1;
    return saved;
}

QString NoteJournal::keepAside()
{
    const QString file = path();
    // The same bytes are never kept twice: a journal that failed the same way at an
    // earlier start is already kept.
    const QFileInfo info(file);
    if (!info.isSymLink()) {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QStringList kept = QDir(m_state.notesDir)
                                     .entryList({QStringLiteral("JOTPAD-*.JRN")}, QDir::Files | QDir::NoSymLinks);
        for (const QString &name : kept) {
            const QString other = m_state.notesDir + name;
            if (bytes.isEmpty() || QFileInfo(other).size() != bytes.size())
                continue;
            QFile o(other);
            if (o.open(QIODevice::ReadOnly) && o.readAll() == bytes && QFile::remove(file))
                return other;
        }
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = m_state.notesDir + QStringLiteral("JOTPAD-") + stamp + QStringLiteral(".JRN");
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = m_state.notesDir + QStringLiteral("JOTPAD-%1-%2.JRN").arg(stamp).arg(i);
    if (!QFile::rename(file, target)) {
        qCWarning(lcNotes, "cannot keep the journal %s aside as %s", qUtf8Printable(file), qUtf8Printable(target));
        return file;
    }
    return target;
}

void NoteJournal::reportUnwritable()
{
    qCWarning(lcNotes, "cannot write the recovery journal in %s", qUtf8Printable(m_state.notesDir));
    if (m_toldUnwritable)
        return;
    m_toldUnwritable = true;
    m_state.prompter.message(
        MessageKind::Warning,
        QCoreApplication::translate("orvane::NoteJournal", "Orvane Notes cannot keep a recovery copy of your changes in \"%1\". "
                       "Your notes will still be saved when you quit.")
            .arg(QDir::toNativeSeparators(m_state.notesDir)));
}

void NoteJournal::flush()
{
    if (JournalRecorder *r = recorder())
        r->flush();
}

void NoteJournal::finish()
{
    if (!m_recorder)
        return;
    m_active = false;
    QObject::disconnect(m_noteChanges);
    QObject::disconnect(m_added);
    QObject::disconnect(m_removed);
    m_recorder->finish();
}

} // namespace orvane
