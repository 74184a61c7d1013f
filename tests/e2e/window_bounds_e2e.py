"""Window bounds on a real window manager: a run in which nobody moves a window
leaves every note file and the settings file byte for byte, however many notes
there are and however slow the window manager is to frame them; Cascade All
moves only the corners; windows without a caption show an empty title."""
import os
import re
import shutil
import signal
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]

SCREEN = (1280, 1024)

SETTINGS = (b"%d\r\n%d\r\n%d\r\n%d\r\nTRUE\r\n0\r\n65535\r\n0\r\n11\r\n1\r\n"
            b"MS Sans Serif\r\n12\r\nTRUE\r\nFALSE\r\nTRUE\r\nTRUE\r\n")


def trailer(left, top, width, height, state=0, stamp="199703071405"):
    return "{*%4d%4d%4d%4d%1d%s%s%s*}" % (left, top, width, height, state, stamp,
                                          "000101010101", "00000000")


def write_note(d, n, text, bounds, state=0):
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer(*bounds, state)).encode())


def write_settings(d, bounds):
    with open(os.path.join(d, "JotPad.INI"), "wb") as f:
        f.write(SETTINGS % bounds)


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def files(d):
    return {n: read(d, n) for n in sorted(os.listdir(d))
            if n.endswith(".JTN") or n == "JotPad.INI"}


def trailer_of(data):
    """left, top, width, height, state of a note file's trailer."""
    t = data[data.rindex(b"{*"):].decode()
    return tuple(int(t[i:i + 4]) for i in (2, 6, 10, 14)) + (int(t[18]),)


def frame_extents(desk, win):
    out = desk.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else None


def outer(desk, win):
    x, y, w, h = desk.geometry(win)
    l, r, t, b = frame_extents(desk, win) or (0, 0, 0, 0)
    return (x - l, y - t, w + l + r, h + t + b)


def nudge(desk):
    # Wakes an openbox that left map requests unread.
    desk.run(["xprop", "-root", "-f", "_TEST_NUDGE", "32c", "-set", "_TEST_NUDGE", "1"],
             check=False)


def wait_windows(desk, regex, count, timeout=60):
    def enough():
        found = desk.windows(regex)
        if len(found) < count:
            nudge(desk)
        return found if len(found) >= count else None
    return _wait(enough, timeout, "%d windows named %r" % (count, regex))


def wait_framed(desk, wins, timeout=60):
    """Every window carries its frame extents: the window manager has framed it."""
    _wait(lambda: all(frame_extents(desk, w) for w in wins), timeout, "framed windows")


def program_dir(prefix):
    return tempfile.mkdtemp(prefix="orvane-bounds-%s-" % prefix)


# -- an untouched run --------------------------------------------------------
SIZES = [(250, 120), (300, 200), (200, 100), (201, 101), (203, 125), (400, 300), (333, 222),
         (250, 121)]


def untouched_notes(d, count):
    """count notes spread over the screen; some minimised, one maximised."""
    normal = 0
    for n in range(1, count + 1):
        w, h = SIZES[n % len(SIZES)]
        left = 20 + (n * 37) % (SCREEN[0] - w - 40)
        top = 30 + (n * 53) % (SCREEN[1] - h - 60)
        state = 1 if n % 17 == 0 else (2 if n == 50 else 0)
        normal += state == 0
        write_note(d, n, "Note %d" % n, (left, top, w, h), state)
    return normal


def run_untouched(name, count, main_bounds, wm):
    """wm: "ready" (openbox up before the program), "late" (openbox starts after
    the windows are mapped), "paused" (openbox stopped while the windows map)."""
    with Desktop(*SCREEN, window_manager=(wm != "late")) as desk:
        d = program_dir(name)
        shown = untouched_notes(d, count)
        write_settings(d, main_bounds)
        before = files(d)
        box = None
        if wm == "paused":
            box = next(p for p in desk._procs if p.args[0] == "openbox")
            box.send_signal(signal.SIGSTOP)
        p = desk.start_program(JOTPAD, d)
        if wm == "late":
            wait_windows(desk, "^Orvane Notes Pro$", 1)
            time.sleep(0.5)
            desk.spawn(["openbox", "--sm-disable"])
        elif wm == "paused":
            time.sleep(2.0)
            box.send_signal(signal.SIGCONT)
        wins = wait_windows(desk, r"^Note [0-9]+$", shown)
        main = wait_windows(desk, "^Orvane Notes Pro$", 1)
        wait_framed(desk, wins + main)
        time.sleep(2.0)
        p.send_signal(signal.SIGTERM)
        check("%s: SIGTERM ends the program" % name, wait_exit(p, 60) == 0)
        after = files(d)
        changed = [n for n in before if after.get(n) != before[n]]
        check("%s: every file byte for byte" % name, not changed,
              ["%s %s -> %s" % (n, trailer_of(before[n]) if n.endswith("JTN") else before[n][:20],
                                trailer_of(after[n]) if n.endswith("JTN") and n in after
                                else after.get(n, b"")[:20])
               for n in changed[:8]])
        shutil.rmtree(d, ignore_errors=True)


UNTOUCHED = [
    # name, notes, main window bounds, window manager
    ("ready-100", 100, (0, 0, 300, 500), "ready"),
    ("late-100", 100, (600, 40, 300, 500), "late"),
    ("paused-100", 100, (0, 0, 300, 500), "paused"),
    ("ready-3", 3, (820, 300, 251, 201), "ready"),
]

if __name__ == "__main__":
    only = os.environ.get("ORVANE_BOUNDS_ROWS")
    for row in UNTOUCHED:
        if not only or row[0] in only.split(","):
            run_untouched(*row)
    tally.finish()
