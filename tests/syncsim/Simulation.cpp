/*
 * Plays one seeded scenario on three machines, A, B and C, and measures what their note books hold
 * once the folders have exchanged their files. A run writes the first notes, plays typing, new
 * notes, deletes, scans and single transfers against a simulated clock, then syncs in rounds until
 * no folder needs a file from another. The random choices come from one generator, so an added,
 * removed or reordered draw changes the rest of a seed's run. Typed words are unique, which lets a
 * loss be found by comparing sets of words. Events have to be pumped after a change before the
 * books are read or compared.
 */
#include "tests/syncsim/Simulation.h"

#include "notes/DirectorySync.h"
#include "platform/DateTime.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace orvane::syncsim {

namespace {

// In milliseconds, the unit of m_now and of the machines' skews.
constexpr qint64 Minute = 60 * 1000;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;
// The machine that goes offline for the week.
constexpr int Returning = 2;

// Line breaks separate words just as spaces do: "nI1\nwI1 wI2" gives three tokens, and an empty
// text gives none.
QStringList Tokens(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// The first word of every note names it: "nI3" for the notes all start with, "nB7" for
// the seventh note made, on machine B.
QString TagOf(const QString &text)
{
    // Anchored at both ends and tried on each token in turn, because a mark such as "(other
    // machine) " can stand before the tag.
    static const QRegularExpression tag(QStringLiteral("^n[A-Z]\\d+$"));
    for (const QString &t : Tokens(text))
        if (tag.match(t).hasMatch())
            return t;
    // Callers test for the empty result; deleteNote() keeps it out of m_deletedTags, so a note
    // without a tag is never taken for a revived one.
    return QString();
}

// Both sides are trimmed, so the space that ends a mark isn't required of the text: a note that is
// nothing but the mark still counts as marked.
bool StartsWithMark(const QString &text, const QString &mark)
{
    return QStringView(text).trimmed().startsWith(mark.trimmed());
}

} // namespace

namespace {

// The run whose trace the programs' own log lines go to.
Simulation *g_tracing = nullptr;
// The handler in place before the run. ToTrace() passes messages on to it, and the destructor puts
// it back.
QtMessageHandler g_previousHandler = nullptr;

// During a run debug messages go to the trace alone, warnings and the like go to both the trace
// and the earlier handler, and a fatal one goes just to the earlier handler. Without a run
// everything is passed on.
void ToTrace(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_tracing && type != QtFatalMsg)
        g_tracing->programLog(message);
    if ((!g_tracing || type != QtDebugMsg) && g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QList<Scenario> Scenarios()
{
    using K = Scenario::Kind;
    // Each entry is name, description, kind, deletes and arrival. run() reads the deletes flag for
    // the kinds that draw random events; the delete-while-typing kind makes its one delete itself.
    return {
        {QStringLiteral("week-returning-first"),
         QStringLiteral("C offline a week, edits and new notes on all three; C's files travel first"),
         K::WeekOffline, false, Arrival::ReturningFirst},
        {QStringLiteral("week-others-first"),
         QStringLiteral("C offline a week, edits and new notes on all three; A's and B's files reach C first"),
         K::WeekOffline, false, Arrival::OthersFirst},
        {QStringLiteral("week-with-deletes"),
         QStringLiteral("C offline a week, edits, new notes and deletes on all three"), K::WeekOffline, true,
         Arrival::Any},
        {QStringLiteral("same-note-skew"),
         QStringLiteral("A and B type into one note unconnected, B's clock an hour behind"), K::SameNoteSkew,
         false, Arrival::Any},
        {QStringLiteral("delete-while-typing"),
         QStringLiteral("A deletes a note while B types into a later one"), K::DeleteWhileTyping, true,
         Arrival::Any},
        {QStringLiteral("online-with-deletes"),
         QStringLiteral("all online, edits, new notes and deletes, files one at a time"), K::AllOnline, true,
         Arrival::Any},
    };
}

// The counts add up over runs while rounds keeps the slowest one: 3 rounds and then 5 give 5, not
// 8. The converged flag belongs to a single run and isn't combined here.
void Figures::add(const Figures &o)
{
    typed += o.typed;
    lost += o.lost;
    diverged += o.diverged;
    otherMachine += o.otherMachine;
    copies += o.copies;
    duplicates += o.duplicates;
    revived += o.revived;
    merged += o.merged;
    rounds = qMax(rounds, o.rounds);
    conflicts.copies += o.conflicts.copies;
    conflicts.olderKept += o.conflicts.olderKept;
    conflicts.modifiedOverDelete += o.conflicts.modifiedOverDelete;
}

// At least 5 steps, so that the week scenario has at least one step before C leaves and four while
// it is away; the latter number is a divisor in run().
Simulation::Simulation(const Scenario &scenario, quint32 seed, int steps)
    : m_scenario(scenario), m_seed(seed), m_steps(qMax(steps, 5)), m_rng(seed)
{
    // log() counts its times from this same moment, so the two dates must be changed together.
    m_now = DateTime::encode(2027, 1, 4, 9, 0)->msecs();
    g_tracing = this;
    g_previousHandler = qInstallMessageHandler(ToTrace);
}

// The body runs before the members are destroyed, so whatever the machines log while they go down
// already reaches the earlier handler and not a trace that is about to vanish.
Simulation::~Simulation()
{
    if (g_tracing == this) {
        g_tracing = nullptr;
        qInstallMessageHandler(g_previousHandler);
    }
}

// Gives 0 to below - 1. For 1 or less the answer is 0 and nothing is drawn, so the generator
// doesn't move. The standard leaves the distribution's method to the library, so one seed can give
// another schedule on another standard library.
int Simulation::pick(int below)
{
    return below <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, below - 1)(m_rng));
}

// The message is a copy because the folder paths in it are replaced in place, which keeps the
// temporary directory's random name out of the trace.
void Simulation::programLog(QString message)
{
    // Each machine's folder by its letter.
    for (const auto &m : m_machines)
        message.replace(m->folder().dir(), QString(m->letter()) + u' ');
    log(QStringLiteral("  [") + message + u']');
}

// The time is days, hours and minutes since the start: 1565 minutes show as "1d02:05" (1565 / 1440
// = 1, 26 % 24 = 2, 1565 % 60 = 5). The line is filled in last, so a "%1" within a note's text
// stays as it is.
void Simulation::log(const QString &line)
{
    const qint64 minutes = (m_now - DateTime::encode(2027, 1, 4, 9, 0)->msecs()) / Minute;
    m_trace << QStringLiteral("%1d%2:%3  %4")
                   .arg(minutes / (24 * 60))
                   .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
                   .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                   .arg(line);
}

// Once the run has begun, this is the one place that changes m_now, and each machine is ticked
// right after it so that its clock follows.
void Simulation::advance(qint64 ms)
{
    m_now += ms;
    for (auto &m : m_machines)
        m->tick();
}

void Simulation::pump()
{
    QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
    // Handling an event can post another, so the loop ends only after three passes in a row that
    // found nothing; a pass with work sets the count back to 0. The limit of 100000 passes ends it
    // should events never stop. AllEvents doesn't wait, so an idle pass returns at once.
    for (int idle = 0, i = 0; idle < 3 && i < 100000; ++i) {
        QCoreApplication::sendPostedEvents();
        idle = events->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
    }
    logBookChanges();
}

void Simulation::logBookChanges()
{
    // The lists start empty, so the first look, at the end of setUp(), logs each starting note as
    // gained.
    while (m_seenTexts.size() < qsizetype(m_machines.size()))
        m_seenTexts.append(QStringList());
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        const QStringList now = m_machines[i]->texts();
        // A copy, from which each current text strikes one equal entry, so notes with the same
        // text are counted one by one: before x, x, y and now x, z logs x and y as lost and z as
        // gained. An edited note thus shows as a loss of its old text and a gain of the new.
        QStringList before = m_seenTexts[qsizetype(i)];
        QStringList added;
        for (const QString &t : now)
            if (!before.removeOne(t))
                added << t;
        for (const QString &t : std::as_const(before))
            log(QStringLiteral("  %1's notes lose: %2").arg(m_machines[i]->letter()).arg(QString(t).replace(u'\n', u'|')));
        for (const QString &t : std::as_const(added))
            log(QStringLiteral("  %1's notes gain: %2").arg(m_machines[i]->letter()).arg(QString(t).replace(u'\n', u'|')));
        m_seenTexts[qsizetype(i)] = now;
    }
    // A word typed and kept that is now in no note and no file anywhere: the step just
    // logged lost its last copy.
    QSet<QString> held;
    for (const auto &m : m_machines) {
        for (const QString &t : m->texts())
            for (const QString &w : Tokens(t))
                held.insert(w);
        const QDir dir(m->folder().dir());
        // Temporary files count as holders too, since a look can fall into the middle of a file's
        // replacement. Those that Syncthing's side makes begin with a dot, hence the Hidden
        // filter. Conflict copies keep the .JTN ending and are read with the rest.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            if (name.endsWith(QStringLiteral(".JTN"), Qt::CaseInsensitive) || name.endsWith(QStringLiteral(".tmp")))
                for (const QString &w : Tokens(ParseNoteFile(testing::ReadFile(dir.filePath(name)), DateTime()).note.text))
                    held.insert(w);
    }
    for (const QString &w : std::as_const(m_typed))
        if (!held.contains(w) && !m_deletedWords.contains(w) && !m_goneEverywhere.contains(w)) {
            // Remembered so that a lost word is reported once, at the step that lost it, and not
            // again at each later look.
            m_goneEverywhere.insert(w);
            log(QStringLiteral("  LAST COPY GONE: %1").arg(w));
        }
    // Conflict copies come and go between two looks; those still there are named.
    while (m_seenCopies.size() < qsizetype(m_machines.size()))
        m_seenCopies.append(QStringList());
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        const QStringList copies = QDir(m_machines[i]->folder().dir())
                                       .entryList({QStringLiteral("*.sync-conflict-*")}, QDir::Files);
        for (const QString &name : copies)
            if (!m_seenCopies[qsizetype(i)].contains(name))
                log(QStringLiteral("  %1 still holds %2").arg(m_machines[i]->letter()).arg(name));
        // Replaced rather than extended, so a copy that went away and came back under the same
        // name is logged again.
        m_seenCopies[qsizetype(i)] = copies;
    }
}

void Simulation::setUp(const QStringList &texts)
{
    // The clocks: up to an hour apart.
    QList<qint64> skews{0, qint64(pick(61) - 30) * Minute, qint64(pick(61) - 30) * Minute};
    // pick(61) - 30 gives -30 to 30 minutes. B's value is overwritten only after both draws were
    // made, so C's skew for a seed is the same in each kind of scenario.
    if (m_scenario.kind == Scenario::Kind::SameNoteSkew)
        skews[1] = -Hour;
    for (int i = 0; i < 3; ++i) {
        const QChar letter(u'A' + i);
        const QString dir = m_dir.path() + u'/' + letter + u'/';
        QDir().mkpath(dir + QStringLiteral(".stfolder"));
        // m_now goes in by reference and the machine keeps that reference, so the simulation must
        // stay where it is while its machines live.
        m_machines.push_back(std::make_unique<Machine>(letter, dir, skews[i], m_now));
    }
    // The notes all three start with, in step.
    for (int n = 1; n <= texts.size(); ++n) {
        // Just A's folder is written; B and C pull the files from it. Writing them three times
        // would give each file three versions that don't know of each other, and the run would
        // begin with conflicts.
        if (!testing::WriteFile(machine(0).folder().dir() + QString::number(n) + QStringLiteral(".JTN"),
                                testing::NoteBytes(texts[n - 1])))
            qFatal("cannot write the first notes");
        // The first notes' words count as typed, so losing one of them is a loss like any other.
        for (const QString &t : Tokens(texts[n - 1]))
            m_typed.insert(t);
    }
    // A peer is offered what the index holds, not what is on disk, so this scan has to come before
    // the pulls below.
    machine(0).folder().scan();
    for (int i = 1; i < 3; ++i)
        for (const QString &name : machine(i).folder().neededFrom(machine(0).folder()))
            machine(i).folder().pull(machine(0).folder(), name);
    // The programs start only when the three folders are filled, so they load the notes from
    // complete files and don't see them arrive one at a time.
    for (auto &m : m_machines) {
        m->start();
        log(QStringLiteral("%1 starts, its clock %2%3 min").arg(m->letter())
                .arg(m->skewMs() >= 0 ? QStringLiteral("+") : QString()).arg(m->skewMs() / Minute));
    }
    pump();
}

void Simulation::type(Machine &m, int slot)
{
    // The counter is shared by the machines and the first notes, so no two words are equal and
    // each one in m_typed stands for one act of typing.
    const QString word = QStringLiteral("w%1%2").arg(m.letter()).arg(++m_words);
    const int lines = int(m.book().text(slot).count(u'\n')) + 1;
    const bool ownLine = chance(50);
    // Lines count from 0. In a note of four lines a line of its own goes in at 1 to 4, never at 0,
    // where it would push the tag from the first line; an addition to a line's end takes 0 to 3.
    const int line = ownLine ? 1 + pick(lines) : pick(lines);
    m.type(slot, word, line, ownLine);
    m_typed.insert(word);
    log(QStringLiteral("%1 types %2 into note %3 (%4), %5 %6").arg(m.letter()).arg(word).arg(slot)
            .arg(TagOf(m.book().text(slot)), ownLine ? QStringLiteral("new line") : QStringLiteral("end of line"))
            .arg(line + 1));
}

void Simulation::type(Machine &m)
{
    // With no note to type into the step becomes a new note. Slots count from 1, so pick(0) below
    // would otherwise name a slot that isn't there.
    if (m.book().count() == 0) {
        addNote(m);
        return;
    }
    type(m, 1 + pick(m.book().count()));
}

void Simulation::addNote(Machine &m)
{
    // A full book makes this a step without effect, and neither counter moves.
    if (m.book().isFull())
        return;
    const QString tag = QStringLiteral("n%1%2").arg(m.letter()).arg(++m_notes);
    const QString word = QStringLiteral("w%1%2").arg(m.letter()).arg(++m_words);
    m.addNote(tag + u'\n' + word);
    m_typed.insert(tag);
    m_typed.insert(word);
    log(QStringLiteral("%1 adds note %2 (%3) with %4").arg(m.letter()).arg(m.book().count()).arg(tag, word));
}

void Simulation::deleteNote(Machine &m, int slot)
{
    // What the user saw go is deleted on purpose; what others typed meanwhile is not.
    const QString text = m.book().text(slot);
    // Taken before the delete, after which the slot holds the next note. The words stay exempt
    // from the loss count for good, even if the note lives on elsewhere.
    for (const QString &t : Tokens(text))
        m_deletedWords.insert(t);
    const QString tag = TagOf(text);
    if (!tag.isEmpty())
        m_deletedTags.insert(tag);
    // Logged before the delete is made, so that whatever the program logs while deleting stands
    // below its cause.
    log(QStringLiteral("%1 deletes note %2 (%3)").arg(m.letter()).arg(slot).arg(tag));
    m.deleteNote(slot);
}

void Simulation::syncStep()
{
    // Three steps in ten are a scan. It may fall on an offline machine as well, because recording
    // local changes needs no connection.
    if (chance(30)) {
        Machine &m = machine(pick(3));
        if (const int changed = m.folder().scan())
            log(QStringLiteral("Syncthing on %1 scans: %2 changed").arg(m.letter()).arg(changed));
        return;
    }
    struct Transfer { int to; int from; QString name; };
    // Collects each transfer now possible between two online machines and then makes one of them,
    // so a file needed from two peers has two chances to be drawn.
    QList<Transfer> needed;
    for (int to = 0; to < 3; ++to)
        for (int from = 0; from < 3; ++from)
            if (to != from && machine(to).online && machine(from).online)
                for (const QString &name : machine(to).folder().neededFrom(machine(from).folder()))
                    needed.append({to, from, name});
    if (needed.isEmpty())
        return;
    const Transfer &t = needed.at(pick(int(needed.size())));
    const QString did = machine(t.to).folder().pull(machine(t.from).folder(), t.name);
    if (!did.isEmpty())
        log(QStringLiteral("%1 <- %2: %3 %4").arg(machine(t.to).letter()).arg(machine(t.from).letter()).arg(t.name, did));
}

void Simulation::randomEvent(bool deletes, qint64 stepMs)
{
    Machine &m = machine(pick(3));
    // Out of 100 draws 40 type, 7 add a note and 5 delete one, the last only where deletes are on
    // and the book has more than three notes. The others, a refused delete among them, go to
    // Syncthing.
    const int r = pick(100);
    if (r < 40)
        type(m);
    else if (r < 47)
        addNote(m);
    else if (r < 52 && deletes && m.book().count() > 3)
        deleteNote(m, 1 + pick(m.book().count()));
    else
        syncStep();
    // The programs react before the clock moves, so what they do about an event happens at the
    // moment of the event.
    pump();
    // Half a step plus up to a whole one, so about one step on average: ten minutes become 5 to
    // just under 15.
    advance(stepMs / 2 + pick(int(qMax<qint64>(stepMs, 1))));
}

bool Simulation::converge(Arrival arrival, int *rounds)
{
    for (auto &m : m_machines)
        m->online = true;
    log(QStringLiteral("all online"));
    // A round scans the folders, lists the transfers needed, makes them in random order and lets
    // the programs react. What they write in reply is found by the next round's scans, so a single
    // quiet round after scanning proves the folders in step.
    for (int round = 0; round < 40; ++round) {
        for (auto &m : m_machines)
            m->folder().scan();
        struct Transfer { int to; int from; QString name; };
        QList<Transfer> first, rest;
        for (int to = 0; to < 3; ++to)
            for (int from = 0; from < 3; ++from) {
                if (to == from)
                    continue;
                // ReturningFirst puts what comes from C ahead, OthersFirst what goes to C. With
                // Any nothing is early and the transfers mix freely.
                const bool early = (arrival == Arrival::ReturningFirst && from == Returning)
                                   || (arrival == Arrival::OthersFirst && to == Returning);
                for (const QString &name : machine(to).folder().neededFrom(machine(from).folder()))
                    (early ? first : rest).append({to, from, name});
            }
        // The number of rounds that moved files: folders in step at the first look give 0.
        if (first.isEmpty() && rest.isEmpty()) {
            *rounds = round;
            return true;
        }
        std::shuffle(first.begin(), first.end(), m_rng);
        std::shuffle(rest.begin(), rest.end(), m_rng);
        for (const Transfer &t : first + rest) {
            SyncFolder &to = machine(t.to).folder();
            SyncFolder &from = machine(t.from).folder();
            // The list dates from the start of the round. If C needed one file from both A and B,
            // A's copy may have settled it by now.
            if (!to.neededFrom(from).contains(t.name))
                continue;
            const QString did = to.pull(from, t.name);
            if (!did.isEmpty())
                log(QStringLiteral("%1 <- %2: %3 %4").arg(to.device()).arg(from.device()).arg(t.name, did));
            // A program reads after some files, not after each: a folder is never
            // changed in one step, and a reading may come at any point of it.
            if (chance(50))
                pump();
        }
        pump();
        advance(Minute);
    }
    *rounds = 40;
    // Files were still moving after 40 rounds. The run is measured all the same, with converged
    // false, so sameNotes() fails.
    return false;
}

Figures Simulation::run()
{
    QStringList first;
    const int noteCount = m_scenario.kind == Scenario::Kind::SameNoteSkew ? 3 : 5;
    for (int n = 1; n <= noteCount; ++n) {
        QStringList lines{QStringLiteral("nI%1").arg(n)};
        // Three lines of two words after the tag make 7 words a note, so m_typed starts with 35
        // words for five notes and 21 for three.
        for (int l = 0; l < 3; ++l)
            lines << QStringLiteral("wI%1 wI%2").arg(++m_words).arg(++m_words);
        first << lines.join(u'\n');
    }
    setUp(first);

    int rounds = 0;
    bool converged = false;
    switch (m_scenario.kind) {
    case Scenario::Kind::WeekOffline: {
        // A fifth of the steps come before C leaves: of 100 steps, 20 before and 80 during the
        // week.
        const int before = m_steps / 5;
        const int during = m_steps - before;
        for (int i = 0; i < before; ++i)
            randomEvent(m_scenario.deletes, 10 * Minute);
        int ignored = 0;
        // C has to leave in step with the others, so that the differences at its return come from
        // the week alone. These rounds aren't part of the result.
        converge(Arrival::Any, &ignored);
        machine(Returning).online = false;
        log(QStringLiteral("C goes offline"));
        const qint64 until = m_now + 7 * Day;
        // C still takes its share of typing, adding, deleting and scanning; being offline stops
        // just its transfers.
        for (int i = 0; i < during; ++i)
            randomEvent(m_scenario.deletes, 7 * Day / during);
        // The steps have random lengths and can end before or after the week does. What is left is
        // added, and an overrun adds nothing.
        advance(qMax<qint64>(0, until - m_now));
        log(QStringLiteral("C comes back"));
        converged = converge(m_scenario.arrival, &rounds);
        break;
    }
    case Scenario::Kind::SameNoteSkew: {
        // Two machines unconnected type into one note, minutes apart in truth; the one
        // whose clock is behind types last.
        machine(0).online = machine(1).online = false;
        const int slot = 1 + pick(machine(0).book().count());
        const bool aFirst = chance(50);
        for (Machine *m : aFirst ? QList<Machine *>{&machine(0), &machine(1)} : QList<Machine *>{&machine(1), &machine(0)}) {
            for (int k = 1 + pick(2); k > 0; --k) {
                type(*m, slot);
                pump();
            }
            // Scanned before the clock moves on, so the version bears the time of the typing.
            // Neither machine has the other's version yet, so the two are concurrent when they
            // meet.
            m->folder().scan();
            // From 1 to 50 minutes, less than B's hour of skew. If A types at 10:00 and B at
            // 10:50, B's clock says 9:50 and its later version looks older.
            advance(Minute + pick(50) * Minute);
        }
        converged = converge(Arrival::Any, &rounds);
        break;
    }
    case Scenario::Kind::DeleteWhileTyping: {
        Machine &a = machine(0);
        Machine &b = machine(1);
        const int count = a.book().count();
        // The deleted slot is 1 to count - 1, which leaves a later one to type into. With five
        // notes and slot 2 deleted, B types into slot 3, 4 or 5, whose file A has just moved down.
        // No file travels until converge().
        const int deleted = 1 + pick(count - 1);
        const int typed = deleted + 1 + pick(count - deleted);
        deleteNote(a, deleted);
        pump();
        for (int k = 1 + pick(2); k > 0; --k) {
            type(b, typed);
            pump();
        }
        advance(5 * Minute);
        converged = converge(Arrival::Any, &rounds);
        break;
    }
    case Scenario::Kind::AllOnline:
        for (int i = 0; i < m_steps; ++i)
            randomEvent(m_scenario.deletes, 10 * Minute);
        converged = converge(Arrival::Any, &rounds);
        break;
    }
    // Nothing may be pending when the books are read; this also logs the last changes.
    pump();
    return measure(rounds, converged);
}

Figures Simulation::measure(int rounds, bool converged) const
{
    Figures f;
    f.rounds = rounds;
    f.converged = converged;
    f.typed = int(m_typed.size());
    for (const auto &m : m_machines) {
        f.merged += m->merges();
        const ConflictCount &c = m->folder().conflicts;
        f.conflicts.copies += c.copies;
        f.conflicts.olderKept += c.olderKept;
        f.conflicts.modifiedOverDelete += c.modifiedOverDelete;
    }

    QList<QSet<QString>> words;
    QList<QHash<QString, int>> notes;
    QSet<QString> allTexts;
    QSet<QString> revived;
    for (const auto &m : m_machines) {
        QSet<QString> w;
        QHash<QString, int> n;
        QSet<QString> tags;
        int other = 0, copies = 0, unmarked = 0;
        for (const QString &text : m->texts()) {
            for (const QString &t : Tokens(text))
                w.insert(t);
            ++n[text];
            allTexts.insert(text);
            const QString tag = TagOf(text);
            // A set of tags, so a deleted note that is back on three machines, or back as a marked
            // copy, counts once.
            if (m_deletedTags.contains(tag))
                revived.insert(tag);
            if (StartsWithMark(text, OtherMachineMark())) {
                ++other;
            } else if (StartsWithMark(text, ConflictCopyMark())) {
                ++copies;
            } else {
                ++unmarked;
                if (!tag.isEmpty())
                    tags.insert(tag);
            }
        }
        // The largest figure of one machine, not the sum, since machines in step hold the same
        // marked notes. Duplicates are unmarked notes less their distinct tags: two with nA1 and
        // one with nI2 give 3 - 2 = 1.
        f.otherMachine = qMax(f.otherMachine, other);
        f.copies = qMax(f.copies, copies);
        f.duplicates = qMax(f.duplicates, unmarked - int(tags.size()));
        words << w;
        notes << n;
    }
    for (const QString &w : m_typed) {
        if (m_deletedWords.contains(w))
            continue;
        // One machine without the word is enough, and the word counts once however many lack it.
        if (std::any_of(words.cbegin(), words.cend(), [&w](const QSet<QString> &s) { return !s.contains(w); }))
            ++f.lost;
    }
    for (const QString &text : std::as_const(allTexts)) {
        // Counted per exact text, with 0 where a machine lacks it. If A has x where B and C have
        // y, x gives 1 - 0 and y gives 1 - 0, so one differing note adds 2.
        int most = 0, least = INT_MAX;
        for (const auto &n : notes) {
            most = qMax(most, n.value(text));
            least = qMin(least, n.value(text));
        }
        f.diverged += most - least;
    }
    f.revived = int(revived.size());
    return f;
}

QStringList Simulation::outcome() const
{
    QStringList out;
    for (const auto &m : m_machines) {
        QSet<QString> have;
        for (const QString &text : m->texts())
            for (const QString &t : Tokens(text))
                have.insert(t);
        QStringList missing;
        for (const QString &w : m_typed)
            if (!m_deletedWords.contains(w) && !have.contains(w))
                missing << w;
        // A QSet has no fixed order, so without sorting the same seed could print its words
        // differently from run to run.
        missing.sort();
        out << QStringLiteral("%1 lacks: %2").arg(m->letter()).arg(missing.join(u' '));
        // What the book shows and what the folder holds, where they differ.
        QStringList inFiles;
        const QDir dir(m->folder().dir());
        for (const QString &name : dir.entryList({QStringLiteral("*.JTN")}, QDir::Files))
            inFiles << ParseNoteFile(testing::ReadFile(dir.filePath(name)), DateTime()).note.text;
        QStringList shown = m->texts();
        // Walks a fresh list because shown shrinks in the loop. Each file cancels one equal note,
        // so a text shown twice but held in one file is still reported once; what remains in
        // inFiles is in no note.
        for (const QString &t : m->texts())
            if (inFiles.removeOne(t))
                shown.removeOne(t);
        for (const QString &t : std::as_const(shown))
            out << QStringLiteral("  %1 shows, in no file: %2").arg(m->letter()).arg(QString(t).replace(u'\n', u'|'));
        for (const QString &t : std::as_const(inFiles))
            out << QStringLiteral("  %1 holds in a file, shows in no note: %2").arg(m->letter()).arg(QString(t).replace(u'\n', u'|'));
        const QStringList texts = m->texts();
        for (int s = 0; s < texts.size(); ++s)
            out << QStringLiteral("  %1 note %2 (%3): %4").arg(m->letter()).arg(s + 1)
                       .arg(m->fileOf(s + 1).isEmpty() ? QStringLiteral("no file") : m->fileOf(s + 1))
                       .arg(QString(texts[s]).replace(u'\n', u'|'));
    }
    return out;
}

} // namespace orvane::syncsim
