"""What typing and making or deleting a note cost the real programs under one Xvfb
with openbox: jotpad, the floor of bare Qt editor windows, and xpad. Each starts on
99 stored notes of 32000 characters (leaving room for the one New makes). Measured from /proc: the CPU time of every
thread of the process (schedstat, nanoseconds) per typed word, and per New and per
Delete of a note; and how often each thread woke while typing. Programs take turns
in every round; medians of the rounds.

    python3 bench_typing.py JOTPAD BARE_WINDOWS [--threads] [--against OTHER_JOTPAD]

--threads prints, per program and round, the wakeups of each thread per typed key;
--against measures another build of jotpad in the same rounds (an earlier one, to
compare a change with).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from desktop import Desktop, wait_exit, _wait  # noqa: E402
from bench_desktop import (texts, store_jotpad, store_xpad, windows_of,  # noqa: E402
                           terminate, close_main)

NOTES = 99
ROUNDS = int(os.environ.get("BENCH_TYPING_ROUNDS", "5"))
WORDS = 40          # typed per round, each followed by a space
KEY_DELAY_MS = 40   # between keys, about a fast typist
CREATES = 6         # New and Delete pairs per round
# Long enough for the journal's one-second batch to be written inside the window.
SETTLE_S = 1.6


def cpu_ns(pid):
    """CPU time of every live thread of the process, in nanoseconds."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def wakeups(pid):
    """Voluntary context switches per thread, keyed by thread id and name."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        out[(tid, name)] = int(line.split()[1])
        except OSError:
            pass
    return out


def window_named(desk, pid, title):
    for line in desk.run(["wmctrl", "-lp"], check=False).stdout.splitlines():
        parts = line.split(None, 4)
        # A caption cut short ends in " ...".
        if len(parts) == 5 and parts[2] == str(pid) and parts[4] in (title, title + " ..."):
            return int(parts[0], 16)
    return None


def quiet(pid, seconds):
    time.sleep(seconds)
    return cpu_ns(pid), time.monotonic()


def idle_rate(pid, seconds=3.0):
    """CPU per second while nothing happens (a cursor blinking, timers): taken off
    each measured span, so that only the action's own work is counted."""
    c0, t0 = quiet(pid, 0)
    c1, t1 = quiet(pid, seconds)
    return (c1 - c0) / (t1 - t0)


def spent(pid, before, after_s, rate):
    c1, t1 = quiet(pid, after_s)
    return max(0.0, (c1 - before[0]) - rate * (t1 - before[1]))


def typing_round(desk, pid, title, show_threads, name):
    win = _wait(lambda: window_named(desk, pid, title), 30, name + "'s window " + title)
    desk.activate(win)
    desk.run(["xdotool", "key", "--clearmodifiers", "ctrl+End"])
    time.sleep(SETTLE_S)
    rate = idle_rate(pid)
    before = quiet(pid, 0)
    woken = wakeups(pid)
    text = " ".join(["word"] * WORDS) + " "
    desk.run(["xdotool", "type", "--delay", str(KEY_DELAY_MS), text], timeout=120)
    used = spent(pid, before, SETTLE_S, rate)
    if show_threads:
        now = wakeups(pid)
        keys = len(text)
        busy = sorted(((now[k] - woken.get(k, 0)) / keys, k[1]) for k in now)
        sys.stderr.write("%s: wakeups per key: %s; threads %d\n" % (
            name, ", ".join("%s %.2f" % (n, v) for v, n in reversed(busy) if v >= 0.05), len(now)))
    return used / WORDS / 1e6


def create_delete_round(desk, pid, name, main_title, note_count):
    """CPU per New and per Delete (ms): Ctrl+N in the main window, then Ctrl+D there."""
    main = _wait(lambda: window_named(desk, pid, main_title), 30, name + "'s main window")
    desk.activate(main)
    rate = idle_rate(pid)
    new_ns = delete_ns = 0
    for _ in range(CREATES):
        desk.activate(main)
        before = quiet(pid, 0.5)
        desk.run(["xdotool", "key", "--clearmodifiers", "ctrl+n"])
        _wait(lambda: note_count(pid) == NOTES + 1, 30, name + "'s new note")
        new_ns += spent(pid, before, SETTLE_S, rate)
        desk.activate(main)
        before = quiet(pid, 0.5)
        desk.run(["xdotool", "key", "--clearmodifiers", "ctrl+d"])
        _wait(lambda: note_count(pid) == NOTES, 30, name + "'s note deleted")
        delete_ns += spent(pid, before, SETTLE_S, rate)
    return new_ns / CREATES / 1e6, delete_ns / CREATES / 1e6


def start(desk, argv, env, cwd, name, main_title=None):
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)

    def up():
        if proc.poll() is not None:
            raise AssertionError(name + " ended at start-up")
        names = windows_of(desk, proc.pid)
        notes = sum(1 for w in names if w.startswith("Note "))
        return notes >= NOTES and (main_title is None or main_title in names)
    _wait(up, 120, name + "'s windows")
    time.sleep(2)   # the last paints and the first timers
    return proc


def stop(desk, proc, name, quit_how):
    try:
        quit_how(proc)
        wait_exit(proc, 60)
    except Exception:
        if name in ("jotpad", "other"):
            raise
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        _wait(lambda: not windows_of(desk, proc.pid), 30, name + "'s windows to go")


def main():
    jotpad, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    show_threads = "--threads" in sys.argv
    other = None
    if "--against" in sys.argv:
        other = os.path.abspath(sys.argv[sys.argv.index("--against") + 1])
    notes = texts()[:NOTES]
    programs = ["jotpad", "bare"] + (["xpad"] if shutil.which("xpad") else []) + (["other"] if other else [])
    typed = {p: [] for p in programs}
    made = {p: [] for p in ("jotpad", "bare", "other")}
    with Desktop() as desk:
        def note_windows(pid):
            return sum(1 for w in windows_of(desk, pid) if w.startswith("Note ") or w == "...")
        for r in range(ROUNDS):
            order = programs[r % len(programs):] + programs[:r % len(programs)]
            for name in order:
                root = tempfile.mkdtemp(prefix="orvane-bench-")
                env = dict(desk.env)
                try:
                    if name in ("jotpad", "other"):
                        d = store_jotpad(root, notes)
                        exe = os.path.join(d, "jotpad")
                        shutil.copy2(jotpad if name == "jotpad" else other, exe)
                        proc = start(desk, [exe], env, d, name, "Orvane Notes Pro")
                        typed[name].append(typing_round(desk, proc.pid, "Note 050", show_threads, name))
                        made[name].append(create_delete_round(desk, proc.pid, name, "Orvane Notes Pro",
                                                              note_windows))
                        stop(desk, proc, name, close_main(desk))
                    elif name == "bare":
                        d = store_jotpad(root, notes)
                        proc = start(desk, [bare, d, "--main"], env, d, name, "Bare notes")
                        typed[name].append(typing_round(desk, proc.pid, "Note 050", show_threads, name))
                        made[name].append(create_delete_round(desk, proc.pid, name, "Bare notes",
                                                              note_windows))
                        stop(desk, proc, name, terminate)
                    else:
                        env["HOME"] = root
                        env["XDG_CONFIG_HOME"] = os.path.join(root, ".config")
                        store_xpad(root, notes)
                        proc = start(desk, ["xpad"], env, root, name)
                        typed[name].append(typing_round(desk, proc.pid, "Note 050", show_threads, name))
                        stop(desk, proc, name, terminate)
                finally:
                    shutil.rmtree(root, ignore_errors=True)

    def ratio_row(what, a, b, unit, target_text, ok, i=None):
        pa = [x if i is None else x[i] for x in a]
        pb = [x if i is None else x[i] for x in b]
        ratio = statistics.median(x / y for x, y in zip(pa, pb))
        verdict = "-" if target_text == "-" else "met" if ok(ratio) else "MISSED"
        print("ROW|%s|%.2f|%.2f|%s|%.2f|%s|%s" % (what, statistics.median(pa), statistics.median(pb),
                                                   unit, ratio, target_text, verdict))
        sys.stdout.flush()

    ratio_row("typing: CPU per word, Xvfb (vs bare editors)", typed["jotpad"], typed["bare"], "ms",
              "<= 1.3x", lambda x: x <= 1.3)
    if "xpad" in typed:
        ratio_row("typing: CPU per word, Xvfb (vs xpad)", typed["jotpad"], typed["xpad"], "ms", "-",
                  lambda x: True)
    ratio_row("new note: CPU, Xvfb (vs bare editors)", made["jotpad"], made["bare"], "ms", "-",
              lambda x: True, 0)
    ratio_row("delete note: CPU, Xvfb (vs bare editors)", made["jotpad"], made["bare"], "ms", "-",
              lambda x: True, 1)
    if other:
        ratio_row("typing: CPU per word (vs the other build)", typed["jotpad"], typed["other"], "ms", "-",
                  lambda x: True)
        ratio_row("new note: CPU (vs the other build)", made["jotpad"], made["other"], "ms", "-",
                  lambda x: True, 0)
        ratio_row("delete note: CPU (vs the other build)", made["jotpad"], made["other"], "ms", "-",
                  lambda x: True, 1)


if __name__ == "__main__":
    main()
