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


def frame_memory(desk):
    return os.path.join(desk.home, ".cache", "com.orvane.Notes", "window-frame")


def remembered(desk):
    """left, top, right, bottom of the frame kept for the next run, or None."""
    try:
        with open(frame_memory(desk)) as f:
            return tuple(int(v) for v in f.read().split())
    except OSError:
        return None


def run_untouched(name, count, main_bounds, wm, memory=None):
    """wm: "ready" (openbox up before the program), "late" (openbox starts after
    the windows are mapped), "later" (and after the program has given up waiting
    for a frame), "paused" (openbox stopped while the windows map). memory: the
    frame of a last run, "wrong" (another window manager's) or "right" (a run
    before this one kept it)."""
    with Desktop(*SCREEN, window_manager=wm not in ("late", "later")) as desk:
        d = program_dir(name)
        shown = untouched_notes(d, count)
        write_settings(d, main_bounds)
        if memory == "wrong":
            os.makedirs(os.path.dirname(frame_memory(desk)))
            with open(frame_memory(desk), "w") as f:
                f.write("7 40 7 7\n")
        elif memory == "right":
            first = desk.start_program(JOTPAD, d)
            wait_framed(desk, wait_windows(desk, "^Orvane Notes Pro$", 1))
            _wait(lambda: remembered(desk), 30, "the frame kept")
            first.send_signal(signal.SIGTERM)
            wait_exit(first, 60)
            _wait(lambda: not desk.windows("^Orvane Notes Pro$"), 30, "the first run's windows to go")
        before = files(d)
        box = None
        if wm == "paused":
            box = next(p for p in desk._procs if p.args[0] == "openbox")
            box.send_signal(signal.SIGSTOP)
        p = desk.start_program(JOTPAD, d)
        if wm in ("late", "later"):
            wait_windows(desk, "^Orvane Notes Pro$", 1)
            time.sleep(0.5 if wm == "late" else 5.0)
            desk.spawn(["openbox", "--sm-disable"])
        elif wm == "paused":
            time.sleep(2.0)
            box.send_signal(signal.SIGCONT)
        wins = wait_windows(desk, r"^Note [0-9]+$", shown)
        main = wait_windows(desk, "^Orvane Notes Pro$", 1)
        wait_framed(desk, wins + main)
        time.sleep(2.0)
        placed = {}
        for w in wins:
            n = int(desk.window_name(w).split()[1])
            if trailer_of(before["%d.JTN" % n])[4] == 0:
                placed[n] = (outer(desk, w), trailer_of(before["%d.JTN" % n])[:4])
        off = {n: v for n, v in placed.items() if v[0] != v[1]}
        check("%s: every normal note on screen at its stored bounds" % name,
              placed and not off, sorted(off.items())[:6])
        check("%s: the main window on screen at its stored bounds" % name,
              outer(desk, main[0]) == main_bounds, outer(desk, main[0]))
        l, r, t, b = frame_extents(desk, main[0])
        check("%s: the main window's frame kept for the next run" % name,
              remembered(desk) == (l, t, r, b), (remembered(desk), (l, t, r, b)))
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
    ("later-100", 100, (600, 40, 250, 200), "later"),
    ("paused-100", 100, (0, 0, 300, 500), "paused"),
    ("ready-3", 3, (820, 300, 251, 201), "ready"),
    ("remembered-100", 100, (0, 0, 300, 500), "ready", "right"),
    ("remembered-wrong-100", 100, (600, 40, 300, 500), "ready", "wrong"),
    ("remembered-wrong-late-100", 100, (600, 40, 250, 200), "late", "wrong"),
]


# -- the user moves and resizes ----------------------------------------------
def run_user_changes():
    """What the user does to a window is what is saved."""
    with Desktop(*SCREEN) as desk:
        d = program_dir("user")
        write_note(d, 1, "Moved", (100, 100, 300, 200))
        write_note(d, 2, "Resized", (500, 100, 300, 200))
        write_note(d, 3, "Left alone", (100, 500, 250, 120))
        write_settings(d, (900, 300, 300, 500))
        before = files(d)
        p = desk.start_program(JOTPAD, d)
        wins = {t: desk.wait_window("^%s$" % t) for t in ("Moved", "Resized", "Left alone")}
        main = desk.wait_window("^Orvane Notes Pro$")
        wait_framed(desk, list(wins.values()) + [main])
        time.sleep(1.0)
        desk.run(["xdotool", "windowmove", "--sync", str(wins["Moved"]), "160", "220"], check=False)
        desk.run(["xdotool", "windowsize", "--sync", str(wins["Resized"]), "350", "260"], check=False)
        desk.run(["xdotool", "windowmove", "--sync", str(main), "850", "260"], check=False)
        time.sleep(1.0)
        seen = {t: outer(desk, w) for t, w in wins.items()}
        seen_main = outer(desk, main)
        p.send_signal(signal.SIGTERM)
        wait_exit(p, 30)
        saved = {t: trailer_of(read(d, "%d.JTN" % n))[:4]
                 for n, t in enumerate(("Moved", "Resized", "Left alone"), 1)}
        check("user: the moved note saved where it is", saved["Moved"] == seen["Moved"]
              and seen["Moved"][:2] != (100, 100), (saved["Moved"], seen["Moved"]))
        check("user: the resized note saved at its size", saved["Resized"] == seen["Resized"]
              and seen["Resized"][2:] != (300, 200), (saved["Resized"], seen["Resized"]))
        check("user: the note left alone keeps its file", read(d, "3.JTN") == before["3.JTN"])
        ini = read(d, "JotPad.INI").split(b"\r\n")
        check("user: the moved main window saved where it is",
              tuple(int(v) for v in ini[:4]) == seen_main and seen_main[:2] != (900, 300),
              (ini[:4], seen_main))
        shutil.rmtree(d, ignore_errors=True)


# -- Cascade All -------------------------------------------------------------
def menu(desk, win, *keys):
    desk.key(win, "alt+f")
    for k in keys:
        desk.run(["xdotool", "key", k])
        time.sleep(0.2)


def note_windows(desk, pid):
    out = desk.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False).stdout
    ids = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]
    found = []
    for w in ids:
        props = desk.run(["xprop", "-id", str(w), "_NET_WM_PID", "_NET_WM_VISIBLE_NAME",
                          "_NET_WM_NAME"], check=False).stdout
        m = re.search(r"_NET_WM_PID\(CARDINAL\) = (\d+)", props)
        if not m or int(m.group(1)) != pid:
            continue
        name = re.search(r'_NET_WM_VISIBLE_NAME\(UTF8_STRING\) = "(.*)"', props) or \
            re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', props)
        name = name.group(1) if name else ""
        if name != "Orvane Notes Pro":
            found.append((w, name))
    return found


def cascade_positions_ok(bounds):
    """Corners one constant step apart from the screen's corner, starting over at
    the corner when a window would not fit."""
    step = None
    x = y = 0
    for i, (left, top, w, h) in enumerate(bounds):
        if i and (left, top) == (0, 0):
            x = y = 0
        if (left, top) != (x, y):
            if i == 1 and left == top and left > 0:
                step = left
            else:
                return False
        if i == 0 and (left, top) != (0, 0):
            return False
        if step is None and i == 1:
            step = left
        x, y = left + (step or 0), top + (step or 0)
    return True


CASCADE = [
    # name, stored notes (text, bounds, state), new notes typed in this run, Show All first
    ("maximised after Show All",
     [("First", (300, 200, 300, 300), 0), ("Large", (400, 300, 300, 300), 2),
      ("Small", (600, 500, 250, 120), 1)], [], True),
    ("notes made in this run", [], ["one", "two"], False),
]


def run_cascade(name, stored, typed, show_all_first):
    with Desktop(*SCREEN) as desk:
        d = program_dir("cascade")
        for n, (text, bounds, state) in enumerate(stored, 1):
            write_note(d, n, text, bounds, state)
        sizes = [b[2:] for _, b, _ in stored]
        p = desk.start_program(JOTPAD, d)
        main = desk.wait_window("^Orvane Notes Pro$")
        if stored:
            desk.wait_window("^%s$" % stored[0][0])
        for text in typed:
            desk.key(main, "ctrl+n")
            w = desk.wait_window(r"^ \.\.\.$", timeout=10)
            desk.type(w, text)
            desk.wait_window("^%s$" % text, timeout=10)
            sizes.append((400, 300))
        time.sleep(1.0)
        if show_all_first:
            menu(desk, main, "s", "s", "Return")
            time.sleep(1.0)
        menu(desk, main, "c")
        time.sleep(2.0)

        def read_screen():
            found = []
            for n in range(1, len(sizes) + 1):
                text = stored[n - 1][0] if n <= len(stored) else typed[n - 1 - len(stored)]
                found.append(outer(desk, desk.wait_window("^%s$" % text)))
            return found
        # A window manager under load may take a while to carry out a state change.
        # Read until the sizes are right and nothing has moved for a second.
        deadline = time.monotonic() + 10
        on_screen, last = read_screen(), None
        while (on_screen != last or [b[2:] for b in on_screen] != sizes) and time.monotonic() < deadline:
            time.sleep(1.0)
            on_screen, last = read_screen(), on_screen
        # The next new note inherits the size of the note last activated or resized.
        desk.key(main, "ctrl+n")
        w = desk.wait_window(r"^ \.\.\.$", timeout=10)
        desk.type(w, "after")
        desk.wait_window("^after$", timeout=10)
        time.sleep(1.0)
        p.send_signal(signal.SIGTERM)
        wait_exit(p, 30)
        saved = [trailer_of(read(d, "%d.JTN" % n)) for n in range(1, len(sizes) + 2)]
        check("cascade, %s: every note keeps its size" % name,
              [t[2:4] for t in saved[:-1]] == sizes, (saved, sizes))
        check("cascade, %s: every note in normal state" % name,
              all(t[4] == 0 for t in saved[:-1]), saved)
        check("cascade, %s: corners one step apart" % name,
              cascade_positions_ok([t[:4] for t in saved[:-1]]), saved)
        check("cascade, %s: on screen as saved" % name,
              on_screen == [t[:4] for t in saved[:-1]], (on_screen, saved))
        check("cascade, %s: the next new note has the size of a note" % name,
              saved[-1][2:4] in sizes, (saved[-1], sizes))
        shutil.rmtree(d, ignore_errors=True)


# -- captions ----------------------------------------------------------------
def shown_captions(desk, pid):
    return sorted(name.strip() for _, name in note_windows(desk, pid))


def run_captions():
    """What the title bars show: the caption, blank when the caption is empty."""
    with Desktop(*SCREEN) as desk:
        d = program_dir("captions")
        write_note(d, 1, "Buy milk", (100, 100, 300, 200))
        write_note(d, 2, "\n\n", (500, 100, 300, 200))
        p = desk.start_program(JOTPAD, d)
        main = desk.wait_window("^Orvane Notes Pro$")
        desk.wait_window("^Buy milk$")
        desk.key(main, "ctrl+n")
        desk.wait_window(r"^ \.\.\.$", timeout=10)
        time.sleep(3.0)   # the journal has the new note
        rows = [("a run with a note of line breaks and a new note", ["", "...", "Buy milk"])]
        got = [shown_captions(desk, p.pid)]
        p.send_signal(signal.SIGKILL)
        wait_exit(p)
        p = desk.start_program(JOTPAD, d)
        box = desk.wait_window("^Orvane Notes$", timeout=20)
        desk.key(box, "Return")
        desk.wait_window("^Orvane Notes Pro$", timeout=30)
        desk.wait_window("^Buy milk$")
        time.sleep(1.0)
        rows.append(("the recovered new empty note", ["", "...", "Buy milk"]))
        got.append(shown_captions(desk, p.pid))
        for (what, expected), shown in zip(rows, got):
            check("captions, %s" % what, shown == expected, shown)
        p.send_signal(signal.SIGTERM)
        wait_exit(p, 30)
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    only = os.environ.get("ORVANE_BOUNDS_ROWS")
    for row in UNTOUCHED:
        if not only or row[0] in only.split(","):
            run_untouched(*row)
    if not only or "user" in only:
        run_user_changes()
    for row in CASCADE:
        if not only or "cascade" in only:
            run_cascade(*row)
    if not only or "captions" in only:
        run_captions()
    tally.finish()
