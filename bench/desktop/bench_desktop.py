"""The real programs side by side under one Xvfb with openbox: jotpad, a floor of
bare Qt editor windows, and the sticky-notes programs Debian packages (xpad,
wmstickynotes). Each starts on 100 stored notes of 32000 characters; measured:
the time from start until all 100 note windows are mapped (and, for jotpad, until
its main window is mapped), and the resident memory then, once it has settled. Programs take turns in every round; medians of the rounds.

    python3 bench_desktop.py JOTPAD BARE_WINDOWS
"""
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from desktop import Desktop, wait_exit, _wait  # noqa: E402

NOTES = 100
LENGTH = 32000
ROUNDS = int(os.environ.get("BENCH_DESKTOP_ROUNDS", "5"))
WORDS = ["alpha", "bravo", "note", "meeting", "Tuesday", "call", "shopping", "milk",
         "reminder", "project", "letter", "dentist"]


def texts(length=LENGTH):
    rng = random.Random(42)
    out = []
    for i in range(1, NOTES + 1):
        t = "Note %03d\n" % i
        while len(t) < length:
            t += rng.choice(WORDS) + ("\n" if rng.randrange(8) == 0 else " ")
        out.append(t[:length - 1] + "x")
    return out


# JotPad.INI as a first start writes it, with spelling off: the seventeenth line.
SETTINGS_SPELLING_OFF = b"".join(line + b"\r\n" for line in (
    b"0", b"0", b"300", b"500", b"TRUE", b"0", b"65535", b"0", b"14", b"1", b"MS Sans Serif", b"12",
    b"TRUE", b"FALSE", b"TRUE", b"TRUE", b"FALSE"))


def jotpad_file(text, n):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (20 + 7 * n, 20 + 5 * n, 300, 200, 0, "199703071405",
                                            "000101010101", "00000000")
    return ("\r\n".join(text.split("\n")) + "\r\n\r\n").encode(), trailer.encode()


# -- storage of each program ---------------------------------------------------
def store_jotpad(root, notes):
    d = os.path.join(root, "prog")
    os.makedirs(d)
    for n, t in enumerate(notes, 1):
        body, trailer = jotpad_file(t, n)
        with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
            f.write(body + trailer)
    return d


def store_xpad(home, notes):
    d = os.path.join(home, ".config", "xpad")
    os.makedirs(d)
    for n, t in enumerate(notes, 1):
        with open(os.path.join(d, "content-N%04d" % n), "w") as f:
            f.write(t)
        with open(os.path.join(d, "info-N%04d" % n), "w") as f:
            f.write("width 300\nheight 200\nx %d\ny %d\nfollow_font 1\nfollow_color 1\n"
                    "sticky 0\nhidden 0\nback rgb(238,238,236)\ntext rgb(0,0,0)\n"
                    "fontname Sans 9\ncontent content-N%04d\n" % (20 + 7 * n, 20 + 5 * n, n))


def store_wmstickynotes(d, notes):
    os.makedirs(d)
    for n, t in enumerate(notes, 1):
        with open(os.path.join(d, str(n)), "w") as f:
            f.write("%d,%d,300,200,0,0,Yellow\n%s" % (20 + 7 * n, 20 + 5 * n, t))


# -- measuring -------------------------------------------------------------------
def windows_of(desk, pid):
    out = desk.run(["wmctrl", "-lp"], check=False).stdout
    names = []
    for line in out.splitlines():
        parts = line.split(None, 4)
        if len(parts) >= 4 and parts[2] == str(pid):
            names.append(parts[4] if len(parts) == 5 else "")
    return names


def status_value(pid, key):
    """A number of /proc/PID/status, such as "VmRSS:" (KiB) or "Threads:"."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return 0


def rss_kib(pid):
    return status_value(pid, "VmRSS:")


def settled(read, pid, timeout=6.0):
    """read(pid) once it has held within 1% for a second (programs still painting grow)."""
    samples = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.25)
        samples.append(read(pid))
        last = samples[-5:]
        if len(samples) >= 5 and max(last) - min(last) <= 0.01 * max(last):
            break
    return samples[-1]


def settled_rss(pid, timeout=6.0):
    return settled(rss_kib, pid, timeout)


def run_one(desk, name, argv, env, cwd, note_window, quit_how, main_window=None):
    """Start time until NOTES note windows are mapped (s), VmRSS once settled, and the
    time until the main window is mapped too (s; the notes' time without one)."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    main_at = [None]
    try:
        def shown():
            if proc.poll() is not None:
                raise AssertionError(name + " ended at start-up")
            names = windows_of(desk, proc.pid)
            if main_window and main_at[0] is None and any(main_window(w) for w in names):
                main_at[0] = time.monotonic() - start
            return sum(1 for w in names if note_window(w)) >= NOTES
        _wait(shown, 120, name + "'s %d note windows" % NOTES)
        elapsed = time.monotonic() - start
        if main_window:
            _wait(lambda: shown() and main_at[0] is not None, 120, name + "'s main window")
        rss = settled_rss(proc.pid)
        quit_how(proc)
        try:
            wait_exit(proc, 60)
        except Exception:
            # A peer that hangs on its way out is killed; jotpad must end by itself.
            if name.startswith("jotpad"):
                raise
            sys.stderr.write("%s did not end within 60 s of being asked; killed\n" % name)
        return elapsed, rss, max(elapsed, main_at[0] or elapsed), main_at[0] or elapsed
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        _wait(lambda: not windows_of(desk, proc.pid), 30, name + "'s windows to go")


def terminate(proc):
    proc.send_signal(signal.SIGTERM)


def close_main(desk):
    def close(proc):
        # The user's way out: closing the main window.
        desk.run(["wmctrl", "-c", "Orvane Notes Pro"], check=False)
    return close


def intact(prog_dir, notes):
    good = 0
    for n, t in enumerate(notes, 1):
        body, _ = jotpad_file(t, n)
        try:
            with open(os.path.join(prog_dir, "%d.JTN" % n), "rb") as f:
                data = f.read()
        except OSError:
            continue
        tail = data[len(body):]
        good += data.startswith(body) and len(tail) == 53 and tail.startswith(b"{*") and tail.endswith(b"*}")
    return good


def row(what, program, baseline, unit, target, target_text, ok):
    ratio = program / baseline
    print("ROW|%s|%.1f|%.1f|%s|%.2f|%s|%s" % (what, program, baseline, unit, ratio, target_text,
                                               "met" if ok(ratio) else "MISSED"))
    sys.stdout.flush()


def main():
    jotpad, bare = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    notes = texts()
    full = texts(32767)   # the note length limit, for the memory row
    have = {p: shutil.which(p) for p in ("xpad", "wmstickynotes")}
    is_note = re.compile(r"^Note \d{3}( \.\.\.)?$").match
    is_main = re.compile(r"^Orvane Notes Pro$").match
    programs = ["jotpad", "bare", "xpad", "wmstickynotes", "jotpad-full", "bare-full", "jotpad-nojournal",
                "jotpad-nospelling"]
    results = {k: [] for k in programs}
    intact_counts = []
    with Desktop() as desk:
        for r in range(ROUNDS):
            order = programs[r % len(programs):] + programs[:r % len(programs)]
            for name in order:
                root = tempfile.mkdtemp(prefix="orvane-bench-")
                env = dict(desk.env)
                try:
                    if name.startswith("jotpad"):
                        these = full if name == "jotpad-full" else notes
                        d = store_jotpad(root, these)
                        exe = os.path.join(d, "jotpad")
                        shutil.copy2(jotpad, exe)
                        if name == "jotpad-nojournal":
                            env["ORVANE_JOURNAL"] = "off"
                        if name == "jotpad-nospelling":
                            # The settings of a first start, with Check Spelling turned off.
                            with open(os.path.join(d, "JotPad.INI"), "wb") as f:
                                f.write(SETTINGS_SPELLING_OFF)
                        results[name].append(run_one(desk, name, [exe], env, d, is_note, close_main(desk),
                                                     is_main))
                        intact_counts.append(intact(d, these))
                    elif name.startswith("bare"):
                        d = store_jotpad(root, full if name == "bare-full" else notes)
                        results[name].append(run_one(desk, name, [bare, d], env, d, is_note, terminate))
                    elif name == "xpad" and have["xpad"]:
                        env["HOME"] = root
                        env["XDG_CONFIG_HOME"] = os.path.join(root, ".config")
                        store_xpad(root, notes)
                        results[name].append(run_one(desk, name, ["xpad"], env, root, is_note, terminate))
                    elif name == "wmstickynotes" and have["wmstickynotes"]:
                        env["HOME"] = root
                        d = os.path.join(root, "notes")
                        store_wmstickynotes(d, notes)
                        results[name].append(run_one(desk, name, ["wmstickynotes", "-d", d], env, root,
                                                     lambda w: True, terminate))
                finally:
                    shutil.rmtree(root, ignore_errors=True)

    def med(name, i):
        return statistics.median(x[i] for x in results[name])

    def med_ratio(a, b, i):
        return statistics.median(x[i] / y[i] for x, y in zip(results[a], results[b]))

    def ratio_row(what, a, b, i, scale, unit, target_text, ok):
        ratio = med_ratio(a, b, i)
        verdict = "-" if target_text == "-" else "met" if ok(ratio) else "MISSED"
        print("ROW|%s|%.1f|%.1f|%s|%.2f|%s|%s" % (what, med(a, i) * scale, med(b, i) * scale, unit,
                                                   ratio, target_text, verdict))

    ratio_row("memory: 100 x 32767 shown, Xvfb (vs bare editors)", "jotpad-full", "bare-full", 1, 1 / 1024,
              "MiB", "<= 1.0x", lambda x: x <= 1.0)
    # Start-up ends when the main window and every note window are up.
    ratio_row("desktop start-up: 100 x 32000 (vs bare editors)", "jotpad", "bare", 2, 1000, "ms",
              "<= 1.1x", lambda x: x <= 1.1)
    ratio_row("desktop start-up: journal on vs off", "jotpad", "jotpad-nojournal", 2, 1000, "ms",
              "<= 1.05x", lambda x: x <= 1.05)
    ratio_row("desktop start-up: spelling on vs off", "jotpad", "jotpad-nospelling", 2, 1000, "ms",
              "<= 1.05x", lambda x: x <= 1.05)
    # Main window time minus the time of the last note window: at most 0.
    gap = statistics.median(x[3] - x[0] for x in results["jotpad"])
    print("ROW|main window up after the notes (jotpad)|%.1f|0|ms|-|<= 0 ms|%s"
          % (gap * 1000, "met" if gap <= 0 else "MISSED"))
    for peer in ("xpad", "wmstickynotes"):
        if not results[peer]:
            print("ROW|peer %s|-|-|-|-|not installed|MISSED" % peer)
            continue
        # Against wmstickynotes the toolkit's floor itself is slower: recorded, no target.
        start_target = "< 1x" if peer == "xpad" else "-"
        ratio_row("peer start-up: 100 x 32000 (vs %s)" % peer, "jotpad", peer, 0, 1000, "ms",
                  start_target, lambda x: x < 1)
        ratio_row("peer start-up to main window (vs %s)" % peer, "jotpad", peer, 2, 1000, "ms",
                  start_target, lambda x: x < 1)
        # The toolkit's own floor against the peer: how far Qt itself is from it.
        ratio_row("floor start-up: bare Qt editors vs %s" % peer, "bare", peer, 0, 1000, "ms",
                  "-", lambda x: True)
        # The memory target is the one against the bare editors above; the peers are recorded.
        ratio_row("peer memory: 100 x 32000 (vs %s)" % peer, "jotpad", peer, 1, 1 / 1024, "MiB",
                  "-", lambda x: True)
        ratio_row("floor memory: bare Qt editors vs %s" % peer, "bare", peer, 1, 1 / 1024, "MiB",
                  "-", lambda x: True)
    worst = min(intact_counts)
    print("ROW|notes intact after quitting (jotpad)|%d|%d|notes|%.2f|all|%s"
          % (worst, NOTES, worst / NOTES, "met" if worst == NOTES else "MISSED"))


if __name__ == "__main__":
    main()
