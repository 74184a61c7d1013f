#pragma once

// Three machines on one synchronised notes folder, driven by a seeded schedule of what
// their users and Syncthing do, and what they hold once all are back in step.

#include "tests/syncsim/Machine.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace orvane::syncsim {

// Whose files travel first once every machine is online again.
enum class Arrival { Any, ReturningFirst, OthersFirst };

struct Scenario
{
    QString name;
    QString about;
    enum class Kind { WeekOffline, SameNoteSkew, DeleteWhileTyping, AllOnline } kind;
    bool deletes = false;
    Arrival arrival = Arrival::Any;
};

QList<Scenario> Scenarios();

struct Figures
{
    int typed = 0;          // words typed, the first notes' words with them
    int lost = 0;           // words typed and not deleted that some machine holds in no note
    int diverged = 0;       // notes that one machine has more often than another
    int otherMachine = 0;   // notes marked "(other machine) " (the machine with most)
    int copies = 0;         // notes marked "(conflict copy) " (the machine with most)
    int duplicates = 0;     // unmarked notes beyond one per note (the machine with most)
    int revived = 0;        // deleted notes that are there again
    int merged = 0;         // versions from elsewhere the programs merged into their note
    int rounds = 0;         // rounds of Syncthing to be in step at the end
    bool converged = false;
    ConflictCount conflicts;    // what Syncthing's conflicts came to, all folders

    // The two properties: every machine ends with the same notes, and no word typed
    // (and not deleted) is missing on any of them.
    bool sameNotes() const { return converged && diverged == 0; }
    bool keepsWords() const { return lost == 0; }
    bool holds() const { return sameNotes() && keepsWords(); }
    void add(const Figures &o);
};

class Simulation
{
public:
    Simulation(const Scenario &scenario, quint32 seed, int steps);
    ~Simulation();

    Figures run();
    // What happened, one line per event.
    const QStringList &trace() const { return m_trace; }
    // At the end: the words some machine lacks, and every machine's notes.
    QStringList outcome() const;
    // A line the programs logged (QT_LOGGING_RULES), into the trace.
    void programLog(QString message);

private:
    Machine &machine(int i) { return *m_machines.at(std::size_t(i)); }
    int pick(int below);
    bool chance(int percent) { return pick(100) < percent; }
    void setUp(const QStringList &texts);
    void advance(qint64 ms);
    // Serves the programs' events until none is left: the watchers' readings and the
    // live writes they lead to.
    void pump();
    void randomEvent(bool deletes, qint64 stepMs);
    void type(Machine &m);
    void type(Machine &m, int slot);
    void addNote(Machine &m);
    void deleteNote(Machine &m, int slot);
    // One file from one online machine to another, or a scan.
    void syncStep();
    // Every machine online until none needs a file from another.
    bool converge(Arrival arrival, int *rounds);
    Figures measure(int rounds, bool converged) const;
    void log(const QString &line);

    Scenario m_scenario;
    quint32 m_seed;
    int m_steps;
    std::mt19937 m_rng;
    qint64 m_now = 0;
    // Outlives the machines, whose folders are in it.
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<Machine>> m_machines;
    QSet<QString> m_typed;
    QSet<QString> m_deletedWords;
    QSet<QString> m_deletedTags;
    // Kept words that some step left in no note and no file on any machine.
    QSet<QString> m_goneEverywhere;
    int m_words = 0;
    int m_notes = 0;
    QStringList m_trace;
    // What each machine's notes were at the last look, to log what changed.
    QList<QStringList> m_seenTexts;
    QList<QStringList> m_seenCopies;
    void logBookChanges();
};

} // namespace orvane::syncsim
