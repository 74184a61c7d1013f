"""Idle cost: what the programs do while nobody touches them. jotpad, the floor of
bare Qt editor windows and the sticky-notes peers (xpad, wmstickynotes) each run on
100 stored notes of 32000 characters, each under its own Xvfb with openbox, all at
the same time, so that every program's display server serves that program alone and
the machine's load is the same for all. Once started, a note window is activated
and clicked into (or, for jotpad, also the main window alone), then left alone for a
settling spell (the text cursors of the toolkits stop blinking some seconds after the
last input) and measured over DURATION seconds from /proc: the voluntary context
switches of every thread of the program (its wakeups), its CPU ticks, and the same
of its X server. Several rounds; medians of the rounds.

    python3 bench_idle.py JOTPAD BARE_WINDOWS [OTHER_JOTPAD]

OTHER_JOTPAD, when given, is a second build of jotpad measured the same way (before
and after a change). BENCH_IDLE_ROUNDS (default 3), BENCH_IDLE_SECONDS (default 120)
and BENCH_IDLE_SETTLE (default 15) set the rounds, the measured and the settling time.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from desktop import Desktop, _wait  # noqa: E402
from bench_desktop import (NOTES, texts, store_jotpad, store_xpad, store_wmstickynotes,  # noqa: E402
                           windows_of)

ROUNDS = int(os.environ.get("BENCH_IDLE_ROUNDS", "3"))
DURATION = float(os.environ.get("BENCH_IDLE_SECONDS", "120"))
SETTLE = float(os.environ.get("BENCH_IDLE_SETTLE", "15"))
TICK = os.sysconf("SC_CLK_TCK")


def counters(pid):
    """Voluntary context switches summed over the live threads, CPU ticks of the
    process, and each thread's switches by name."""
    switches = 0
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                status = f.read()
        except OSError:
            continue
        name = re.search(r"^Name:\s*(.*)$", status, re.M).group(1)
        n = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", status, re.M).group(1))
        switches += n
        threads[tid] = (name, n)
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])   # utime, stime
    return switches, ticks, threads


def thread_wakeups(before, after, minutes):
    """Wakeups per minute of each thread that lived through the spell, by name."""
    out = {}
    for tid, (name, n) in after.items():
        if tid in before:
            out.setdefault(name, []).append((n - before[tid][1]) / minutes)
    return {k: sum(v) for k, v in out.items() if sum(v) > 0}


class Case:
    def __init__(self, name, kind, focus, exe=None):
        self.name, self.kind, self.focus, self.exe = name, kind, focus, exe
        self.results = []   # (program wakeups/min, program ticks/min, X wakeups/min, X ticks/min)
        self.threads = []

    def store_and_argv(self, root, notes, env, bare):
        if self.kind == "jotpad":
            d = store_jotpad(root, notes)
            exe = os.path.join(d, "jotpad")
            shutil.copy2(self.exe, exe)
            return [exe], d
        if self.kind == "bare":
            d = store_jotpad(root, notes)
            return [bare, d], d
        if self.kind == "xpad":
            env["HOME"] = root
            env["XDG_CONFIG_HOME"] = os.path.join(root, ".config")
            store_xpad(root, notes)
            return ["xpad"], root
        env["HOME"] = root
        d = os.path.join(root, "notes")
        store_wmstickynotes(d, notes)
        return ["wmstickynotes", "-d", d], root


is_note = re.compile(r"^Note \d{3}( \.\.\.)?$").match


def run_case(case, notes, bare, start_gate, measure_gate, out):
    root = tempfile.mkdtemp(prefix="orvane-idle-")
    try:
        with Desktop() as desk:
            xserver = desk._procs[0].pid
            env = dict(desk.env)
            argv, cwd = case.store_and_argv(root, notes, env, bare)
            proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            try:
                note_test = (lambda w: True) if case.kind == "wmstickynotes" else is_note
                _wait(lambda: sum(1 for w in windows_of(desk, proc.pid) if note_test(w)) >= NOTES,
                      180, case.name + "'s note windows")
                if case.kind == "jotpad":
                    desk.wait_window("^Orvane Notes Pro$", 60)
                # Start-up's own after-work (painting, first scans) is not idle time.
                start_gate.wait()
                time.sleep(3)
                if case.focus == "main":
                    win = desk.wait_window("^Orvane Notes Pro$")
                    desk.activate(win)
                else:
                    wins = desk.windows("^Note 050") if case.kind != "wmstickynotes" else []
                    if not wins:
                        wins = [w for w in desk.windows(".*") if w]
                    win = wins[0]
                    desk.activate(win)
                    desk.run(["xdotool", "mousemove", "--window", str(win), "100", "80",
                              "click", "1"], check=False)
                time.sleep(SETTLE)
                measure_gate.wait()
                p0, x0 = counters(proc.pid), counters(xserver)
                t0 = time.monotonic()
                time.sleep(DURATION)
                p1, x1 = counters(proc.pid), counters(xserver)
                minutes = (time.monotonic() - t0) / 60.0
                if proc.poll() is not None:
                    raise AssertionError(case.name + " ended while idle")
                out.append(((p1[0] - p0[0]) / minutes, (p1[1] - p0[1]) / minutes,
                            (x1[0] - x0[0]) / minutes, (x1[1] - x0[1]) / minutes))
                case.threads.append(thread_wakeups(p0[2], p1[2], minutes))
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    jotpad, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    other = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    notes = texts()
    cases = [Case("jotpad, note focused", "jotpad", "note", jotpad),
             Case("jotpad, main window focused", "jotpad", "main", jotpad),
             Case("bare editors, one focused", "bare", "note")]
    if other:
        cases += [Case("other jotpad, note focused", "jotpad", "note", other),
                  Case("other jotpad, main window focused", "jotpad", "main", other)]
    for peer in ("xpad", "wmstickynotes"):
        if shutil.which(peer):
            cases.append(Case(peer + ", note focused", peer, "note"))
    for r in range(ROUNDS):
        start_gate = threading.Barrier(len(cases))
        measure_gate = threading.Barrier(len(cases))
        outs = {c.name: [] for c in cases}
        errors = []

        def one(c):
            try:
                run_case(c, notes, bare, start_gate, measure_gate, outs[c.name])
            except BaseException as e:   # noqa: B902
                errors.append("%s: %s" % (c.name, e))
                start_gate.abort()
                measure_gate.abort()
        threads = [threading.Thread(target=one, args=(c,)) for c in cases]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if errors:
            raise SystemExit("round %d: %s" % (r + 1, "; ".join(errors)))
        for c in cases:
            c.results += outs[c.name]
        load = os.getloadavg()[0]
        print("round %d of %d done, load average %.1f" % (r + 1, ROUNDS, load))
        sys.stdout.flush()

    by = {c.name: c for c in cases}

    def med(name, i):
        return statistics.median(x[i] for x in by[name].results)

    def both(name):
        return statistics.median(x[0] + x[2] for x in by[name].results)

    for c in cases:
        names = {}
        for t in c.threads:
            for k, v in t.items():
                names.setdefault(k, []).append(v)
        busiest = sorted(((statistics.median(v), k) for k, v in names.items()), reverse=True)[:8]
        print("%s: program %.1f wakeups/min (%s), %.1f CPU ticks/min; X server %.1f wakeups/min, %.1f ticks/min"
              % (c.name, med(c.name, 0), ", ".join("%s %.1f" % (k, v) for v, k in busiest),
                 med(c.name, 1), med(c.name, 2), med(c.name, 3)))

    def row(what, a, b, unit, target_text, ok):
        ratio = a / b if b else float("inf")
        verdict = "-" if target_text == "-" else "met" if ok(a, b) else "MISSED"
        print("ROW|%s|%.1f|%.1f|%s|%.2f|%s|%s" % (what, a, b, unit, ratio, target_text, verdict))

    note, main_ = "jotpad, note focused", "jotpad, main window focused"
    floor = "bare editors, one focused"
    if "xpad, note focused" in by:
        row("idle, note focused: wakeups/min, with X (vs xpad)", both(note), both("xpad, note focused"),
            "1/min", "<= 1.2x", lambda a, b: a <= 1.2 * b)
    else:
        print("ROW|peer xpad|-|-|-|-|not installed|MISSED")
    row("idle, note focused: wakeups/min, with X (vs floor)", both(note), both(floor), "1/min", "-", None)
    row("idle, note focused: CPU ticks/min (vs floor)", med(note, 1) + med(note, 3),
        med(floor, 1) + med(floor, 3), "tick", "-", None)
    row("idle, main window focused: program wakeups/min", med(main_, 0), 5, "1/min", "<= 5/min",
        lambda a, b: a <= 5)
    row("idle, main window focused: X server wakeups/min", med(main_, 2), med(floor, 2), "1/min", "-", None)
    if other:
        row("idle, note focused: this vs the other build", both(note), both("other jotpad, note focused"),
            "1/min", "-", None)
        row("idle, main window: this vs the other build", med(main_, 0),
            med("other jotpad, main window focused", 0), "1/min", "-", None)
    if "wmstickynotes, note focused" in by:
        row("idle, note focused: wakeups/min, with X (vs wmstickynotes)", both(note),
            both("wmstickynotes, note focused"), "1/min", "-", None)


if __name__ == "__main__":
    main()
