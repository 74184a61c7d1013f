#pragma once
// Shared by the benchmarks: note texts, medians of alternating rounds, result rows.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace orvane::bench {

inline QString noteText(QRandomGenerator &rng, int length)
{
    static const char *words[] = {"alpha", "bravo", "note", "meeting", "Tuesday", "call",
                                  "shopping", "milk", "reminder", "project", "letter", "dentist"};
    QString t;
    while (t.size() < length) {
        t += QLatin1String(words[rng.bounded(12)]);
        t += rng.bounded(8) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    t.truncate(length);
    return t;
}

inline QStringList noteTexts(int count, int length, quint32 seed = 42)
{
    QRandomGenerator rng(seed);
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(noteText(rng, length));
    return texts;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Pair
{
    double program = 0;
    double baseline = 0;
    double ratio() const { return program / baseline; }
};

// Program and baseline run alternately, `rounds` times each; medians of both and
// the median of the per-round ratios (the fairest on a shared machine).
struct Rounds
{
    std::vector<double> program, baseline, ratios;
    void add(double p, double b)
    {
        program.push_back(p);
        baseline.push_back(b);
        ratios.push_back(p / b);
    }
    double medianProgram() const { return median(program); }
    double medianBaseline() const { return median(baseline); }
    double medianRatio() const { return median(ratios); }
};

inline Rounds alternate(int rounds, const std::function<double()> &program,
                        const std::function<double()> &baseline)
{
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        // Swap the order every round so neither side always runs on a warm cache.
        double p, b;
        if (i % 2 == 0) {
            p = program();
            b = baseline();
        } else {
            b = baseline();
            p = program();
        }
        r.add(p, b);
    }
    return r;
}

// One table row on stdout, for scripts/bench.sh:
// ROW|what|program|baseline|unit|ratio|target|verdict
inline bool row(const char *what, const Rounds &r, const char *unit, double target,
                const char *targetText = nullptr)
{
    const double ratio = r.medianRatio();
    const bool ok = ratio <= target;
    char tt[32];
    if (!targetText) {
        std::snprintf(tt, sizeof tt, "<= %.2gx", target);
        targetText = tt;
    }
    std::printf("ROW|%s|%.3f|%.3f|%s|%.2f|%s|%s\n", what, r.medianProgram(), r.medianBaseline(),
                unit, ratio, targetText, ok ? "met" : "MISSED");
    std::fflush(stdout);
    return ok;
}

} // namespace orvane::bench
