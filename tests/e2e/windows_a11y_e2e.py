"""The main window and the note windows as a screen-reader user and a keyboard user meet
them, in both looks and at 1x and 2x on a 1280x800 screen: every window is a named window
that fits the screen, every control that takes the focus or an action has a name, the
checkable menu items read as such with their marks, the date/time line of a narrow note
stays inside the note, the count label stands on the clock's line, a match that Find Next
finds in another note is read out while the Find dialog keeps the keyboard, and the focus
comes back to where the user was after each dialog."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check

jotpad = sys.argv[1]
SYSTEM_PYTHON = "/usr/bin/python3"
WALK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_walk.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "Orvane Notes"
MAIN = "^Orvane Notes Pro$"
MESSAGE = "^Orvane Notes$"
SHOTS = os.environ.get("ORVANE_SHOT_DIR")


def write_note(d, n, text, bounds, alarm="000101010101"):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612210900", alarm, "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def write_settings(d, style3d):
    lines = ["0", "0", "300", "460", "TRUE" if style3d else "FALSE", "0", "8454143", "0", "0", "1",
             "MS Sans Serif", "10", "FALSE", "FALSE", "TRUE", "TRUE"]
    with open(os.path.join(d, "JotPad.INI"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


def walk(d, *args, timeout=60):
    try:
        r = subprocess.run([SYSTEM_PYTHON, WALK, *args], env=d.env, capture_output=True,
                           text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"error": "walk timed out"}
    try:
        return json.loads(r.stdout.strip().splitlines()[-1])
    except (IndexError, ValueError):
        return {"error": (r.stderr or "no output")[-400:]}


def window(doc, name):
    return next((w for w in doc.get("windows", []) if w["name"] == name), None)


def tree_when(d, predicate, timeout=40):
    last = {}

    def ready():
        nonlocal last
        last = walk(d, "dump", APP)
        return "windows" in last and predicate(last)
    try:
        _wait(ready, timeout, "the accessibility tree")
    except AssertionError as e:
        print("NOTE: " + str(e) + ": " + json.dumps(last)[:400])
    return last


def node(w, role, name):
    return next((n for n in (w["nodes"] if w else []) if n["role"] == role and n["name"] == name), None)


def by_name(w, name):
    return next((n for n in (w["nodes"] if w else []) if n["name"] == name), None)


class Screen:
    """The screen as the user sees it, pixel by pixel."""

    def __init__(self, d, keep_as=None):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=d.env,
                              capture_output=True, timeout=30, check=True).stdout
        if keep_as:
            d.screenshot(keep_as)
        header, at = [], 0
        while len(header) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            header.append(data[start:at])
        self.width, self.height = int(header[1]), int(header[2])
        self.pixels = data[at + 1:]

    def baseline(self, rect):
        """The row that the text of the rectangle stands on: the last row still dense with
        text (near-black) pixels, below which only descenders reach. None without text."""
        x, y, w, h = rect
        counts = []
        for row in range(max(0, y), min(self.height, y + h)):
            line = self.pixels[3 * (row * self.width + max(0, x)):3 * (row * self.width + min(self.width, x + w))]
            counts.append((row, sum(1 for i in range(0, len(line), 3) if max(line[i:i + 3]) < 90)))
        peak = max((c for _, c in counts), default=0)
        if peak == 0:
            return None
        return max(row for row, c in counts if c >= 0.35 * peak)


def inside(inner, outer, slack=0):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack
            and inner[0] + inner[2] <= outer[0] + outer[2] + slack
            and inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def active(d):
    r = d.run(["xdotool", "getactivewindow"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def focused(d):
    r = d.run(["xdotool", "getwindowfocus", "-f"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def settles_on(d, win, timeout=6):
    try:
        # Settled: still there once the program has stopped asking for it (0.6 s).
        def held():
            if not (active(d) == win and focused(d) == win):
                return False
            time.sleep(0.8)
            return active(d) == win and focused(d) == win
        _wait(held, timeout, "the focus")
        return True
    except AssertionError:
        return False


def name_of(d, win):
    return d.window_name(win) if win else "(none)"


def listen(d, seconds):
    """Starts an event listener on the bus; join() returns the events it saw."""
    proc = subprocess.Popen([SYSTEM_PYTHON, WALK, "events", APP, str(seconds)], env=d.env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = proc.stdout.readline()
    assert first.startswith("READY"), first

    def join():
        out = proc.communicate(timeout=seconds + 30)[0]
        try:
            return json.loads(out.strip().splitlines()[-1])["events"]
        except (IndexError, ValueError, KeyError):
            return []
    return join


def dialog_returns(d, tag, opener_win, keys, dialog_regex, close_key="Escape"):
    d.key(opener_win, keys[0])
    for k in keys[1:]:
        time.sleep(0.3)
        d.run(["xdotool", "key", k])
    try:
        d.wait_window(dialog_regex, timeout=10)
    except AssertionError:
        check(tag + ": the dialog opens", False)
        return
    # Each box on the screen answered once it is there (a command may ask twice).
    for _ in range(3):
        wins = d.windows(dialog_regex)
        if not wins:
            break
        time.sleep(0.4)
        d.key(wins[0], close_key)
        try:
            _wait(lambda: wins[0] not in d.windows(dialog_regex), 10, "the dialog to close")
        except AssertionError:
            pass
        time.sleep(0.5)
    check(tag + ": the focus is back where the user was", settles_on(d, opener_win),
          "focus on " + name_of(d, focused(d)))


def one_run(style3d, scale, focus_checks):
    look = "3D" if style3d else "default"
    tag = "%s look, %sx: " % (look, scale)
    program_dir = tempfile.mkdtemp(prefix="orvane-win-a11y-")
    try:
        with Desktop(1280, 800) as d:
            d.start_accessibility_bus()
            write_settings(program_dir, style3d)
            write_note(program_dir, 1, "Shopping\nmilk", (320, 60, 320, 220), alarm="202612232109")
            write_note(program_dir, 2, "Call Bob", (300, 180, 320, 220))
            prog = d.start_program(jotpad, program_dir, extra_env={
                "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_SCALE_FACTOR": str(scale)})
            main = d.wait_window(MAIN)
            shopping = d.wait_window("^Shopping$")
            d.wait_window("^Call Bob$")
            doc = tree_when(d, lambda doc: window(doc, "Orvane Notes Pro") and window(doc, "Shopping")
                            and window(doc, "Call Bob")
                            and by_name(window(doc, "Orvane Notes Pro"), "2 Notes")
                            and by_name(window(doc, "Shopping"), "Note text")
                            and any(" - " in n["name"] for n in window(doc, "Orvane Notes Pro")["nodes"]))
            mw, nw = window(doc, "Orvane Notes Pro"), window(doc, "Shopping")

            # Windows: named frames that fit the screen (in logical pixels, as the bus gives them).
            for w in doc.get("windows", []):
                if not w["showing"]:
                    continue
                check(tag + "window %r is a frame" % w["name"], w["role"] == "frame", w["role"])
                check(tag + "window %r has a name" % w["name"], w["name"].strip() != "")
                check(tag + "window %r fits the screen" % w["name"],
                      w["rect"] and inside(w["rect"], (0, 0, 1280 // scale, 800 // scale)), w["rect"])

            # Every control that takes the focus or an action has a name.
            for w in (mw, nw):
                for n in (w["nodes"] if w else []):
                    if (n["focusable"] or n["actions"]) and n["role"] != "frame":
                        check(tag + "%s in %r has a name" % (n["role"], w["name"]), n["name"].strip() != "",
                              json.dumps(n)[:200])

            # The checkable menu items and their marks.
            marks = [("radio button", "Windows Default", not style3d), ("radio button", "3D Style", style3d),
                     ("radio button", "None", False), ("radio button", "Vertical Only", True),
                     ("radio button", "Horizontal Only", False), ("radio button", "Both", False),
                     ("check box", "Show Hints", True), ("check box", "Show Date/Time/Alarm", True)]
            for role, name, checked in marks:
                n = node(mw, role, name)
                check(tag + "menu item %r reads as a %s, %s" % (name, role, "checked" if checked else "unchecked"),
                      n is not None and n["checked"] == checked,
                      json.dumps(by_name(mw, name))[:200])

            # The date/time line of the 320-pixel note stays inside the note.
            labels = [n for n in nw["nodes"] if n["role"] == "label"] if nw else []
            alarm = next((n for n in labels if n["name"].startswith("Alarm: ")), None)
            check(tag + "the alarm label keeps its whole text", alarm is not None
                  and alarm["name"].startswith("Alarm: 12/23/26 - 9:09"), [l["name"] for l in labels])
            for n in labels:
                check(tag + "label %r lies inside the note" % n["name"],
                      nw and n["rect"] and inside(n["rect"], nw["rect"]), (n["rect"], nw and nw["rect"]))

            # The count label and the clock stand on one line.
            count = by_name(mw, "2 Notes")
            clock = next((n for n in (mw["nodes"] if mw else []) if n["role"] == "label" and " - " in n["name"]), None)
            shot = Screen(d, os.path.join(SHOTS, "windows-%s-%sx.png" % (look, scale)) if SHOTS else None)
            # The bus gives logical pixels, the screen has device pixels.
            device = lambda r: [v * scale for v in r]
            lines = (shot.baseline(device(count["rect"])) if count else None,
                     shot.baseline(device(clock["rect"])) if clock else None)
            check(tag + "'2 Notes' and the clock stand on one line", None not in lines
                  and abs(lines[0] - lines[1]) <= scale, lines)

            # Find Next finds the text in the other note: read out, while Enter searches on.
            d.key(main, "ctrl+f")
            find = d.wait_window("^Find$", timeout=10)
            events = listen(d, 6)
            d.type(find, "milk")
            d.run(["xdotool", "key", "Return"])
            got = events()
            said = [e for e in got if "Found in Shopping: milk" in e.get("description", "")]
            check(tag + "the match is read out: 'Found in Shopping: milk'", said, json.dumps(got)[:600])
            check(tag + "the Find dialog keeps the keyboard after the match", settles_on(d, find),
                  "focus on " + name_of(d, focused(d)))
            d.run(["xdotool", "key", "Return"])
            time.sleep(0.8)
            doc = walk(d, "dump", APP)
            memo = by_name(window(doc, "Shopping"), "Note text")
            check(tag + "Enter again searches again and types nothing into the note",
                  memo is not None and memo.get("text") == "Shopping\nmilk" and memo.get("selection") == [[9, 13]],
                  memo and (memo.get("text"), memo.get("selection")))
            d.key(find, "Escape")
            d.wait_no_window("^Find$", timeout=10)

            # A mark changed from the menu is read changed.
            d.key(main, "alt+s")
            d.run(["xdotool", "key", "h"])
            doc = tree_when(d, lambda doc: node(window(doc, "Orvane Notes Pro"), "check box", "Show Hints")
                            and not node(window(doc, "Orvane Notes Pro"), "check box", "Show Hints")["checked"],
                            timeout=10)
            n = node(window(doc, "Orvane Notes Pro"), "check box", "Show Hints")
            check(tag + "Show Hints reads unchecked once switched off", n is not None and not n["checked"], n)

            if focus_checks:
                dialog_returns(d, "Delete from the note's pop-up, answered No", shopping, ["ctrl+d"], MESSAGE)
                dialog_returns(d, "Open a File from the note's pop-up, cancelled", shopping, ["ctrl+o"], "^Open")
                dialog_returns(d, "Delete All from the note's pop-up, answered No", shopping,
                               ["Escape", "l"], MESSAGE)
                dialog_returns(d, "Delete from the main window, answered No", main, ["ctrl+d"], MESSAGE)
                dialog_returns(d, "Open a File from the main window, cancelled", main, ["ctrl+o"], "^Open")
                dialog_returns(d, "Color from the main window, cancelled", main, ["alt+s", "c"], "^Colo")
                dialog_returns(d, "Font from the main window, cancelled", main, ["alt+s", "f"], "^Select Font$")
                dialog_returns(d, "Copy to drive A: from the main window", main, ["alt+h", "p", "a"], MESSAGE)
            prog.terminate()
            try:
                wait_exit(prog, 30)
            except AssertionError:
                pass
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)


if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

runs = [(True, 1, True), (False, 1, False), (True, 2, False), (False, 2, False)]
only = os.environ.get("ORVANE_ONLY_RUN")
for i, (style3d, scale, focus_checks) in enumerate(runs):
    if only is None or str(i) == only:
        one_run(style3d, scale, focus_checks)
tally.finish()
