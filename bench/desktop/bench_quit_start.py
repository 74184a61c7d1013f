"""The quit and a small start of the real jotpad under Xvfb with openbox, side by
side with plain programs measured in the same rounds (taking turns, order swapped
each round; medians):

- quit with nothing changed, 100 stored notes of 32000 characters (the second run
  on them, the first of the day to quit): from the close of the main window
  (wmctrl -c, whose own start is included) until the process is gone, against `cat` reading
  the same 100 files (from its start until it is gone), and against the toolkit's floor
  (bench_bare_windows --main on the same notes, closed by its main window, which ends
  it at once) timed the same way; and, in a round of its own
  under strace, the note files the quit writes, its renames and its fsync/fdatasync;
- start with 10 small notes: from the start of the process until the main window
  and the 10 note windows are listed, and the proportional set size (PSS) once it
  has settled, against the toolkit's floor (bench_bare_windows on the same files);
  the threads then, and the system calls of a start (strace -c -f, until the
  windows are up and settled), recorded beside the floor's; in one more round, the
  PSS of both after BENCH_ALONE_SECONDS (default 90) alone against their PSS once
  started, the two side by side (what a program left running holds once its
  spelling dictionary is let go).

    python3 bench_quit_start.py JOTPAD BARE_WINDOWS [--against OTHER_JOTPAD]

--against measures another build of jotpad (an earlier one) in the same rounds, its
quit and start taking turns with the others, and prints its rows after them.
"""
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_desktop import jotpad_file, settled, status_value, texts, windows_of  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from desktop import Desktop, wait_exit, _wait  # noqa: E402

ROUNDS = int(os.environ.get("BENCH_DESKTOP_ROUNDS", "5"))
ALONE = float(os.environ.get("BENCH_ALONE_SECONDS", "90"))
SMALL = 10
IS_MAIN = re.compile(r"^Orvane Notes Pro$").match
IS_NOTE = re.compile(r"^Note \d{3}").match


def store(root, notes):
    d = os.path.join(root, "prog")
    os.makedirs(d)
    for n, t in enumerate(notes, 1):
        body, trailer = jotpad_file(t, n)
        with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
            f.write(body + trailer)
    return d


def small_notes():
    return ["Note %03d\nmilk, bread and a call to the dentist on Tuesday" % n for n in range(1, SMALL + 1)]


def start(desk, argv, cwd, notes, with_main, env=None):
    """The process, and the seconds until its windows are listed."""
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env or desk.env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)

    def up():
        if proc.poll() is not None:
            raise AssertionError(argv[0] + " ended at start-up")
        names = windows_of(desk, proc.pid)
        return sum(1 for w in names if IS_NOTE(w)) >= notes and (not with_main or any(IS_MAIN(w) for w in names))
    # Looked at every few milliseconds: a start of a tenth of a second would otherwise
    # be timed in the steps of the look.
    deadline = t0 + 120
    while not up():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + os.path.basename(argv[0]) + "'s windows")
        time.sleep(0.005)
    return proc, time.monotonic() - t0


def stop(desk, proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            wait_exit(proc, 60)
        except Exception:
            proc.kill()
            proc.wait()
    _wait(lambda: not windows_of(desk, proc.pid), 30, "the windows to go")


def wait_gone(proc, timeout):
    """Waits until the process has ended, woken by the kernel the moment it does:
    Popen.wait with a timeout looks in steps that grow to 50 ms, and those steps, not
    the quit, would be timed."""
    fd = os.pidfd_open(proc.pid)
    try:
        if not select.select([fd], [], [], timeout)[0]:
            raise subprocess.TimeoutExpired(proc.args, timeout)
    finally:
        os.close(fd)
    proc.wait()


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def threads(pid):
    return status_value(pid, "Threads:")


def settled_pss(pid, timeout=6.0):
    return settled(pss_kib, pid, timeout)


def quit_jotpad(desk, jotpad, notes, trace=None):
    """Seconds from the close of the main window until the process is gone; with
    trace, the quit runs under strace writing there."""
    root = tempfile.mkdtemp(prefix="orvane-bench-quit-")
    try:
        d = store(root, notes)
        exe = os.path.join(d, "jotpad")
        shutil.copy2(jotpad, exe)
        # A first run writes what the program's own files hold (the settings file, the
        # notes' places as the window manager gave them); the second has nothing to change.
        proc, _ = start(desk, [exe], d, len(notes), True)
        time.sleep(1.0)
        subprocess.run(["wmctrl", "-c", "Orvane Notes Pro"], env=desk.env, check=False)
        proc.wait(timeout=60)
        _wait(lambda: not windows_of(desk, proc.pid), 30, "jotpad's windows to go")
        shutil.rmtree(os.path.join(d, "Backups"), ignore_errors=True)   # the quit is the day's first again
        proc, _ = start(desk, [exe], d, len(notes), True)
        time.sleep(1.5)   # settled: painted, the directory read, the day's backup taken
        tracer = None
        if trace:
            tracer = subprocess.Popen(["strace", "-f", "-qq", "-ttt", "-o", trace, "-e",
                                       "trace=%file,%desc,fsync,fdatasync,sync_file_range,syncfs",
                                       "-p", str(proc.pid)],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)   # attached to every thread
        t0 = time.monotonic()
        subprocess.run(["wmctrl", "-c", "Orvane Notes Pro"], env=desk.env, check=False)
        wait_gone(proc, 60)
        elapsed = time.monotonic() - t0
        if tracer:
            tracer.wait(timeout=30)
        _wait(lambda: not windows_of(desk, proc.pid), 30, "jotpad's windows to go")
        return elapsed, d
    finally:
        if not trace:
            shutil.rmtree(root, ignore_errors=True)


def quit_floor(desk, bare, notes):
    """The same for bare editor windows: seconds from the close of their main window
    until the process is gone."""
    root = tempfile.mkdtemp(prefix="orvane-bench-quit-floor-")
    try:
        d = store(root, notes)
        proc, _ = start(desk, [bare, d, "--main"], d, len(notes), False)
        _wait(lambda: "Bare notes" in windows_of(desk, proc.pid), 30, "the floor's main window")
        time.sleep(1.5)
        t0 = time.monotonic()
        subprocess.run(["wmctrl", "-c", "Bare notes"], env=desk.env, check=False)
        wait_gone(proc, 60)
        elapsed = time.monotonic() - t0
        _wait(lambda: not windows_of(desk, proc.pid), 30, "the floor's windows to go")
        return elapsed
    finally:
        shutil.rmtree(root, ignore_errors=True)


def read_plainly(files):
    t0 = time.monotonic()
    subprocess.run(["cat"] + files, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - t0


def quit_calls(trace, prog):
    """Note files written, renames, and flushes in an strace log of the quit."""
    written = renames = syncs = 0
    with open(trace) as f:
        for line in f:
            if re.search(r"\b(fsync|fdatasync|sync_file_range|syncfs)\(", line) and "= -1" not in line:
                syncs += 1
            if re.search(r"\brename(at2?)?\(", line) and prog in line:
                renames += 1
            m = re.search(r'\bopenat\([^,]+, "([^"]+)", ([^)]*)\)', line)
            if m and "O_CREAT" in m.group(2) and m.group(1).startswith(prog) \
                    and re.search(r"(\.JTN|jotpad-saving-\d+\.tmp)$", m.group(1)):
                written += 1
    return written, renames, syncs


def start_calls(desk, argv, cwd, notes, with_main):
    """System calls of a start (all threads) until the windows are up and settled."""
    out = tempfile.mktemp(prefix="orvane-bench-strace-")
    proc, _ = start(desk, ["strace", "-f", "-c", "-o", out, "--"] + argv, cwd, 0, False)
    try:
        def up():
            names = subprocess.run(["wmctrl", "-l"], env=desk.env, capture_output=True, text=True).stdout
            titles = [line.split(None, 3)[3] if len(line.split(None, 3)) == 4 else "" for line in names.splitlines()]
            return sum(1 for w in titles if IS_NOTE(w)) >= notes and (not with_main or any(IS_MAIN(w) for w in titles))
        _wait(up, 120, "the traced windows")
        time.sleep(1.5)
        # The traced program itself, not strace: strace then writes its table and ends.
        for child in subprocess.run(["pgrep", "-P", str(proc.pid)], capture_output=True,
                                    text=True).stdout.split():
            os.kill(int(child), signal.SIGKILL)
        proc.wait(timeout=60)
        with open(out) as f:
            for line in f:
                if line.strip().endswith("total"):
                    return int(line.split()[3])
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if os.path.exists(out):
            os.unlink(out)


def ratio_row(what, program, baseline, unit, target_text, ok, scale=1.0):
    ratio = statistics.median(p / b for p, b in zip(program, baseline))
    verdict = "-" if target_text == "-" else "met" if ok(ratio) else "MISSED"
    print("ROW|%s|%.1f|%.1f|%s|%.2f|%s|%s" % (what, statistics.median(program) * scale,
                                               statistics.median(baseline) * scale, unit, ratio,
                                               target_text, verdict))
    sys.stdout.flush()


def count_row(what, count, target_text, ok):
    print("ROW|%s|%d|0|%s|-|%s|%s" % (what, count, "calls", target_text, "met" if ok(count) else "MISSED"))
    sys.stdout.flush()


def main():
    jotpad, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    other = os.path.abspath(sys.argv[sys.argv.index("--against") + 1]) if "--against" in sys.argv else None
    big = texts()
    small = small_notes()
    res = {k: [] for k in ("quit", "cat", "floor-quit", "start", "floor", "pss", "floor-pss", "threads", "floor-threads",
                           "other-quit", "other-start", "other-pss", "other-threads")}
    with Desktop() as desk:
        cat_dir = store(tempfile.mkdtemp(prefix="orvane-bench-cat-"), big)
        cat_files = [os.path.join(cat_dir, "%d.JTN" % n) for n in range(1, len(big) + 1)]
        for r in range(ROUNDS):
            steps = ["quit", "cat", "floor-quit", "start", "floor"] + (["other-quit", "other-start"] if other else [])
            if r % 2:
                steps.reverse()
            for step in steps:
                if step in ("quit", "other-quit"):
                    res[step].append(quit_jotpad(desk, jotpad if step == "quit" else other, big)[0])
                elif step == "cat":
                    res["cat"].append(read_plainly(cat_files))
                elif step == "floor-quit":
                    res["floor-quit"].append(quit_floor(desk, bare, big))
                else:
                    root = tempfile.mkdtemp(prefix="orvane-bench-small-")
                    try:
                        d = store(root, small)
                        if step in ("start", "other-start"):
                            exe = os.path.join(d, "jotpad")
                            shutil.copy2(jotpad if step == "start" else other, exe)
                            proc, t = start(desk, [exe], d, SMALL, True)
                        else:
                            proc, t = start(desk, [bare, d], d, SMALL, False)
                        pss = settled_pss(proc.pid)
                        res[step].append(t)
                        kind = {"start": "", "floor": "floor-", "other-start": "other-"}[step]
                        res[kind + "pss"].append(pss)
                        res[kind + "threads"].append(threads(proc.pid))
                        stop(desk, proc)
                    finally:
                        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(os.path.dirname(cat_dir), ignore_errors=True)

        trace = tempfile.mktemp(prefix="orvane-bench-quit-trace-")
        _, prog = quit_jotpad(desk, jotpad, big, trace)
        written, renames, syncs = quit_calls(trace, prog)
        os.unlink(trace)
        shutil.rmtree(os.path.dirname(prog), ignore_errors=True)

        root = tempfile.mkdtemp(prefix="orvane-bench-calls-")
        try:
            d = store(root, small)
            exe = os.path.join(d, "jotpad")
            shutil.copy2(jotpad, exe)
            calls = start_calls(desk, [exe], d, SMALL, True)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        root = tempfile.mkdtemp(prefix="orvane-bench-calls-")
        try:
            d = store(root, small)
            floor_calls = start_calls(desk, [bare, d], d, SMALL, False)
        finally:
            shutil.rmtree(root, ignore_errors=True)

        # What each holds once left alone, against what it held once started: side by
        # side, so the shared pages are divided between them and only the change counts.
        root = tempfile.mkdtemp(prefix="orvane-bench-alone-")
        try:
            d = store(os.path.join(root, "a"), small)
            fd = store(os.path.join(root, "b"), small)
            exe = os.path.join(d, "jotpad")
            shutil.copy2(jotpad, exe)
            proc, _ = start(desk, [exe], d, SMALL, True)
            floor_proc, _ = start(desk, [bare, fd], fd, SMALL, False)
            started_pss, floor_started_pss = settled_pss(proc.pid), settled_pss(floor_proc.pid)
            time.sleep(ALONE)
            alone_pss, floor_alone_pss = settled_pss(proc.pid), settled_pss(floor_proc.pid)
            stop(desk, proc)
            stop(desk, floor_proc)
        finally:
            shutil.rmtree(root, ignore_errors=True)

    ratio_row("quit, nothing changed, 100 x 32000 (vs cat of them)", res["quit"], res["cat"], "ms",
              "<= 2x", lambda x: x <= 2.0, 1000)
    ratio_row("quit: bare editors, 100 x 32000 (vs cat of them)", res["floor-quit"], res["cat"], "ms",
              "-", lambda x: True, 1000)
    ratio_row("quit, nothing changed (vs the bare editors' quit)", res["quit"], res["floor-quit"], "ms",
              "-", lambda x: True, 1000)
    count_row("quit, nothing changed: note files written", written, "0", lambda c: c == 0)
    count_row("quit, nothing changed: renames", renames, "0", lambda c: c == 0)
    count_row("quit, nothing changed: fsync and fdatasync", syncs, "0", lambda c: c == 0)
    ratio_row("start-up: 10 small notes (vs bare editors)", res["start"], res["floor"], "ms",
              "<= 1.2x", lambda x: x <= 1.2, 1000)
    ratio_row("PSS: 10 small notes (vs bare editors)", res["pss"], res["floor-pss"], "MiB",
              "<= 1.2x", lambda x: x <= 1.2, 1 / 1024)
    ratio_row("PSS: 10 small notes, after %d s alone (vs once started)" % ALONE, [alone_pss], [started_pss],
              "MiB", "-", lambda x: True, 1 / 1024)
    ratio_row("PSS: bare editors, after %d s alone (vs once started)" % ALONE, [floor_alone_pss],
              [floor_started_pss], "MiB", "-", lambda x: True, 1 / 1024)
    ratio_row("threads: 10 small notes (vs bare editors)", res["threads"], res["floor-threads"], "count",
              "-", lambda x: True)
    print("ROW|system calls: start with 10 small notes (vs bare editors)|%d|%d|calls|%.2f|-|-"
          % (calls, floor_calls, calls / floor_calls if floor_calls else 0))
    if other:
        ratio_row("the other build: quit, nothing changed (vs cat of them)", res["other-quit"], res["cat"], "ms",
                  "<= 2x", lambda x: x <= 2.0, 1000)
        ratio_row("the other build: start-up, 10 small notes (vs bare editors)", res["other-start"], res["floor"],
                  "ms", "<= 1.2x", lambda x: x <= 1.2, 1000)
        ratio_row("the other build: PSS, 10 small notes (vs bare editors)", res["other-pss"], res["floor-pss"],
                  "MiB", "<= 1.2x", lambda x: x <= 1.2, 1 / 1024)
        ratio_row("the other build: threads, 10 small notes (vs bare editors)", res["other-threads"],
                  res["floor-threads"], "count", "-", lambda x: True)
        ratio_row("quit: this build vs the other", res["quit"], res["other-quit"], "ms", "-", lambda x: True, 1000)
        ratio_row("start-up: this build vs the other", res["start"], res["other-start"], "ms", "-",
                  lambda x: True, 1000)


if __name__ == "__main__":
    main()
