// Three machines on one notes folder that Syncthing keeps in step: runs each scenario
// over a range of seeds and prints what the machines hold at the end. With --check, the
// exit status is 1 when a named scenario loses a typed word or leaves the machines with
// different notes (--check-same and --check-words each ask for one of the two).

#include "tests/syncsim/Simulation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace orvane::syncsim;

namespace {

// Expands a list such as "1-3,7" to 1, 2, 3, 7 in the order written, so a seed named twice runs
// twice. One bad item refuses the whole list: the result is then empty and *ok is false.
QList<quint32> ParseSeeds(const QString &list, bool *ok)
{
    QList<quint32> out;
    *ok = true;
    // Empty items are dropped, so "3,,7" reads as "3,7"; a list with no items at all is refused
    // after the loop.
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts)) {
        const QStringList range = item.split(u'-');
        // b starts true because a single number has no upper end to parse; from then serves as
        // both ends.
        bool a = false, b = true;
        const quint32 from = range.value(0).toUInt(&a);
        const quint32 to = range.size() > 1 ? range.value(1).toUInt(&b) : from;
        // "5-" and "-5" fail because their empty half does not parse, "1-2-3" because it has three
        // parts, and "9-3" because it runs downwards.
        if (!a || !b || range.size() > 2 || to < from) {
            *ok = false;
            return {};
        }
        for (quint32 s = from; s <= to; ++s)
            out << s;
    }
    *ok = *ok && !out.isEmpty();
    return out;
}

// One line of the table. The negative width pads the label on its right to 28 characters and the
// figures are aligned right; a longer label is not cut but pushes its figures out of line.
QString Row(const QString &label, const Figures &f)
{
    // Each arg() fills the lowest-numbered marker still there, so the order of the calls is the
    // order of the columns.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13")
        .arg(label, -28)
        .arg(f.typed, 6).arg(f.lost, 5).arg(f.diverged, 5).arg(f.otherMachine, 6).arg(f.copies, 6)
        .arg(f.duplicates, 5).arg(f.revived, 5).arg(f.rounds, 6)
        .arg(f.conflicts.copies, 6).arg(f.conflicts.olderKept, 6).arg(f.conflicts.modifiedOverDelete, 6)
        .arg(f.merged, 6);
}

// The headings depend on the same column order and widths as Row(); a change to one needs the same
// change in the other.
QString Header()
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13")
        .arg(QStringLiteral("scenario / seed"), -28)
        .arg(QStringLiteral("typed"), 6).arg(QStringLiteral("lost"), 5).arg(QStringLiteral("diff"), 5)
        .arg(QStringLiteral("other"), 6).arg(QStringLiteral("copy"), 6).arg(QStringLiteral("dup"), 5)
        .arg(QStringLiteral("back"), 5).arg(QStringLiteral("rounds"), 6).arg(QStringLiteral("st-cc"), 6)
        .arg(QStringLiteral("older"), 6).arg(QStringLiteral("m>del"), 6)
        .arg(QStringLiteral("merged"), 6);
}

} // namespace

// Exit status: 2 for bad arguments, 1 when a checked scenario broke its property, 0 otherwise.
// Without a check option, broken runs are reported but the status stays 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Three machines, each with the notes program, on one folder that a model of Syncthing keeps in step."));
    cli.addHelpOption();
    const QCommandLineOption seedsOption(QStringLiteral("seeds"), QStringLiteral("Seeds to run: 1-50 or 3,7,9."),
                                         QStringLiteral("list"), QStringLiteral("1-20"));
    const QCommandLineOption stepsOption(QStringLiteral("steps"), QStringLiteral("Events of a schedule."),
                                         QStringLiteral("n"), QStringLiteral("120"));
    const QCommandLineOption onlyOption(QStringLiteral("scenarios"), QStringLiteral("Only these scenarios."),
                                        QStringLiteral("names"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Fail when one of these scenarios loses a word or diverges."),
                                         QStringLiteral("names"));
    const QCommandLineOption sameOption(QStringLiteral("check-same"),
                                        QStringLiteral("Fail when one of these scenarios ends with machines not "
                                                       "in step or with different notes."),
                                        QStringLiteral("names"));
    const QCommandLineOption wordsOption(QStringLiteral("check-words"),
                                         QStringLiteral("Fail when one of these scenarios loses a typed word."),
                                         QStringLiteral("names"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QStringLiteral("Print the schedule of each run that breaks a property."));
    const QCommandLineOption traceAllOption(QStringLiteral("trace-all"), QStringLiteral("Print the schedule of every run."));
    const QCommandLineOption perRunOption(QStringLiteral("runs"), QStringLiteral("Print a row for every run."));
    cli.addOptions({seedsOption, stepsOption, onlyOption, checkOption, sameOption, wordsOption, traceOption,
                    traceAllOption, perRunOption});
    // For --help or an unknown option process() ends the program itself, so the code below runs
    // only with options that parsed.
    cli.process(app);

    bool ok = false;
    const QList<quint32> seeds = ParseSeeds(cli.value(seedsOption), &ok);
    // toInt() gives 0 for text that is not a number, so the test below catches that along with
    // zero and negative counts.
    const int steps = cli.value(stepsOption).toInt();
    if (!ok || steps <= 0) {
        std::fputs("syncsim: bad --seeds or --steps\n", stderr);
        return 2;
    }
    // An option not given yields an empty list, which for --scenarios means no filter.
    const QStringList only = cli.value(onlyOption).split(u',', Qt::SkipEmptyParts);
    const QStringList checked = cli.value(checkOption).split(u',', Qt::SkipEmptyParts);
    // A name given to --check goes into both lists, so either kind of failure counts against it.
    const QStringList checkedSame = checked + cli.value(sameOption).split(u',', Qt::SkipEmptyParts);
    const QStringList checkedWords = checked + cli.value(wordsOption).split(u',', Qt::SkipEmptyParts);
    QStringList known;
    for (const Scenario &s : Scenarios())
        known << s.name;
    // A misspelt name would match no scenario, and a check on it would then pass without testing
    // anything; it is refused before the first run.
    for (const QString &name : only + checkedSame + checkedWords)
        if (!known.contains(name)) {
            std::fprintf(stderr, "syncsim: no scenario %s (%s)\n", qPrintable(name), qPrintable(known.join(u' ')));
            return 2;
        }

    QTextStream out(stdout);
    out << "seeds " << cli.value(seedsOption) << " (" << seeds.size() << " runs each), " << steps
        << " events a schedule\n"
        << "typed: words typed; lost: of those not deleted, missing on some machine; diff: notes one machine "
           "has more often than another;\nother / copy: notes marked \"(other machine)\" / \"(conflict copy)\"; "
           "dup: unmarked notes beyond one per note; back: deleted notes there again;\nrounds: Syncthing rounds "
           "to be in step; st-cc: Syncthing conflict copies made; older: of those, where the version made\n"
           "earlier in truth kept the name; m>del: modifications that beat a delete;\nmerged: versions from elsewhere "
           "(conflict copies, mostly) that a program merged into their note\n\n";
    out << Header() << '\n';
    int failures = 0;
    for (const Scenario &scenario : Scenarios()) {
        // A scenario skipped here takes no part in the checks either.
        if (!only.isEmpty() && !only.contains(scenario.name))
            continue;
        // total sums the runs for the scenario's own row, while the lists keep the seeds by
        // property; one seed can be in several of them.
        Figures total;
        QList<quint32> broken, differ, losing;
        for (quint32 seed : seeds) {
            // sim has to outlive run(), as trace() and outcome() are read from it further down.
            Simulation sim(scenario, seed, steps);
            const Figures f = sim.run();
            total.add(f);
            if (!f.holds())
                broken << seed;
            if (!f.sameNotes())
                differ << seed;
            if (!f.keepsWords())
                losing << seed;
            if (cli.isSet(perRunOption))
                out << Row(QStringLiteral("  %1 %2%3").arg(scenario.name).arg(seed)
                               .arg(f.converged ? QString() : QStringLiteral(" (not in step)")), f) << '\n';
            if ((!f.holds() && cli.isSet(traceOption)) || cli.isSet(traceAllOption)) {
                out << "  schedule of " << scenario.name << " seed " << seed << ":\n";
                for (const QString &line : sim.trace())
                    out << "    " << line << '\n';
                for (const QString &line : sim.outcome())
                    out << "    " << line << '\n';
            }
            // Flushing after each run shows finished rows while a long series is still going.
            out.flush();
        }
        out << Row(scenario.name, total) << '\n';
        // Turns the seeds 3 and 7 into "3,7", a form that --seeds accepts, so the failing runs can
        // be repeated alone.
        const auto seedList = [](const QList<quint32> &list) {
            QStringList names;
            for (quint32 s : list)
                names << QString::number(s);
            return names.join(u',');
        };
        out << "  " << scenario.about << ": ";
        // A run can count under both properties: with losing 3,7 and differ 7, the line reports 2
        // runs that lose words and 1 with different notes.
        if (broken.isEmpty())
            out << "every run holds\n";
        else
            out << QStringLiteral("of %1 runs, %2 lose words (seeds %3), %4 end with different notes (seeds %5)")
                       .arg(seeds.size()).arg(losing.size()).arg(seedList(losing)).arg(differ.size())
                       .arg(seedList(differ))
                << '\n';
        // Adds at most one failure for a scenario, however many of its seeds broke and even if
        // both properties did.
        if ((!differ.isEmpty() && checkedSame.contains(scenario.name))
            || (!losing.isEmpty() && checkedWords.contains(scenario.name)))
            ++failures;
        out.flush();
    }
    // The count is reduced to 1, since a status of 2 would read as bad arguments.
    return failures ? 1 : 0;
}
