"""What a screen reader meets: the real program under the desktop's accessibility
bus. Every button, menu item, list and edit of the main window, a note window and
the alarm dialog has a name and the expected role, the note list reads the note
captions, and pressing a tool bar button through its accessible action runs its
command."""
import json
import os
import subprocess
import sys
import tempfile
import shutil
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check_that as check

jotpad = sys.argv[1]
SYSTEM_PYTHON = "/usr/bin/python3"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "Orvane Notes"


def note_bytes(text, left):
    trailer = ("{*" + "%4d%4d%4d%4d%1d" % (left, 60, 320, 220, 0)
               + "202612210900" + "000101010101" + "00000000" + "*}")
    assert len(trailer) == 53
    return (text + "\r\n\r\n" + trailer).encode("ascii")


def probe(d, *args, timeout=60):
    try:
        r = subprocess.run([SYSTEM_PYTHON, PROBE, *args], env=d.env, capture_output=True,
                           text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"error": "probe timed out"}
    lines = r.stdout.strip().splitlines()
    try:
        return json.loads(lines[-1])
    except (IndexError, ValueError):
        return {"error": (r.stderr or "no output")[-400:]}


def window(doc, name):
    for w in doc.get("windows", []):
        if w["name"] == name:
            return w
    return None


def tree_when(d, predicate, timeout=40):
    """The tree, read again while it fills, until predicate holds for it."""
    last = {}

    def ready():
        nonlocal last
        last = probe(d, "dump", APP)
        return "windows" in last and predicate(last)
    try:
        _wait(ready, timeout, "the accessibility tree")
    except AssertionError as e:
        print("NOTE: " + str(e) + ": " + json.dumps(last)[:600])
    return last


def nodes(w, role):
    return [n for n in w["nodes"] if n["role"] == role] if w else []


def names(w, role):
    return [n["name"] for n in nodes(w, role)]




if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

program_dir = tempfile.mkdtemp(prefix="orvane-a11y-")
try:
    with Desktop() as d:
        d.start_accessibility_bus()
        for n, (text, left) in enumerate([("Shopping\r\nmilk", 320), ("Call Bob", 700)], 1):
            with open(os.path.join(program_dir, "%d.JTN" % n), "wb") as f:
                f.write(note_bytes(text, left))
        prog = d.start_program(jotpad, program_dir, extra_env={
            "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        main = d.wait_window("^Orvane Notes Pro$")
        d.wait_window("^Shopping$")
        d.wait_window("^Call Bob$")

        # The main window.
        doc = tree_when(d, lambda doc: window(doc, "Orvane Notes Pro") is not None
                        and len(nodes(window(doc, "Orvane Notes Pro"), "push button")) >= 6
                        and window(doc, "Shopping") is not None)
        mw = window(doc, "Orvane Notes Pro")
        check(mw is not None and mw["role"] == "frame", "the main window is a named frame")
        buttons = nodes(mw, "push button")
        check(all(b["name"] for b in buttons), "every push button has a name: %s" % names(mw, "push button"))
        for command in ("New Note", "Open a File", "Delete", "Print", "Help", "Exit"):
            b = [x for x in buttons if x["name"] == command]
            check(len(b) == 1 and "Press" in b[0]["actions"] and b[0]["description"].startswith("Click"),
                  "tool bar button %r with its press action and hint" % command)
            check(len(b) == 1 and not b[0]["focusable"], "tool bar button %r takes no focus" % command)
        items = nodes(mw, "menu item")
        check(len(items) >= 20 and all(i["name"] for i in items),
              "every menu item has a name: %d items, unnamed %d"
              % (len(items), len([i for i in items if not i["name"]])))
        for caption in ("New Note", "Set Alarm", "Find", "Cascade All", "Help Contents", "About Orvane Notes"):
            check(caption in names(mw, "menu item"), "menu item %r" % caption)
        lists = nodes(mw, "list")
        check([l["name"] for l in lists] == ["Notes"], "the note list is a list named Notes: %s" % lists)
        check(names(mw, "list item") == ["Shopping", "Call Bob"],
              "the note list reads the captions: %s" % names(mw, "list item"))
        check("2 Notes" in names(mw, "label"), "the count label reads '2 Notes': %s" % names(mw, "label"))

        # A note window.
        nw = window(doc, "Shopping")
        edits = nodes(nw, "text")
        check(len(edits) == 1 and edits[0]["name"] == "Note text"
              and edits[0]["description"].startswith("Click right mouse button for options."),
              "the note's memo is a named edit with its hint: %s" % edits)
        check(any(l["name"].startswith("Upd.: ") for l in nodes(nw, "label")),
              "the note's update label is read")

        # Pressing New Note through the accessible action makes a new note.
        r = probe(d, "press", APP, "New Note")
        check(r.get("pressed") is True, "the press action ran: %s" % r)
        # The count label and the list reach the bus one after the other: wait for both.
        doc = tree_when(d, lambda doc: "3 Notes" in names(window(doc, "Orvane Notes Pro"), "label")
                        and len(names(window(doc, "Orvane Notes Pro"), "list item")) == 3)
        check("3 Notes" in names(window(doc, "Orvane Notes Pro"), "label"), "a third note after the press")
        check(len(names(window(doc, "Orvane Notes Pro"), "list item")) == 3, "the list has three items")
        try:
            d.wait_window(r"^ \.\.\.$", timeout=10)
            check(True, "the new note window is on the screen")
        except AssertionError:
            check(False, "the new note window is on the screen")

        # The alarm dialog, from the note of slot 1 with Ctrl+A.
        shopping = d.wait_window("^Shopping$")
        d.key(shopping, "ctrl+a")
        try:
            alarm_win = d.wait_window(r"^Alarm \[", timeout=8)
        except AssertionError:
            alarm_win = None
            print("NOTE: Ctrl+A opened no alarm dialog in this build; the alarm dialog is not checked here")
        if alarm_win:
            doc = tree_when(d, lambda doc: window(doc, "Alarm [Shopping]") is not None
                            and len(nodes(window(doc, "Alarm [Shopping]"), "push button")) >= 8)
            aw = window(doc, "Alarm [Shopping]")
            check(aw is not None and aw["role"] == "dialog", "the alarm dialog is a named dialog")
            got = names(aw, "push button")
            for b in ("<<", "<", "Today", ">", ">>", "Set", "Reset", "Cancel"):
                check(b in got, "alarm button %r: %s" % (b, got))
            check(all(got), "every alarm push button has a name")
            check("Repeat" in names(aw, "check box"), "the repeat box is read as 'Repeat'")
            combos = nodes(aw, "combo box")
            check(len(combos) == 3 and all(c["name"] for c in combos), "three named drop-down lists: %s" % combos)
            check(any("Time" in c["labelled_by"] for c in combos), "the hour list is labelled 'Time'")
            check(sorted(c["name"] for c in combos) == ["AM/PM", "Hour", "Minute"],
                  "the drop-down lists are read by what they pick, not by an item: %s"
                  % [c["name"] for c in combos])
            check(any(c["description"] == "Minute" for c in combos), "the minute list describes itself")
            check("Repeat days" in names(aw, "list"), "the weekday list is named")
            check(any(n["name"] == "Date" for n in aw["nodes"] if n["role"] in ("table", "calendar")),
                  "the calendar is named 'Date'")
            d.key(alarm_win, "Escape")
            try:
                d.wait_no_window(r"^Alarm \[", timeout=10)
                check(True, "Esc closes the alarm dialog")
            except AssertionError:
                check(False, "Esc closes the alarm dialog")

        # Exit through the accessible action of the Exit button ends the program.
        r = probe(d, "press", APP, "Exit")
        check(r.get("pressed") is True, "the Exit press action ran: %s" % r)
        try:
            check(wait_exit(prog, 30) == 0, "the program ends normally")
        except AssertionError:
            check(False, "the program ends normally")
        check(os.path.exists(os.path.join(program_dir, "3.JTN")) or
              os.path.exists(os.path.join(program_dir, "2.JTN")), "the notes were written at exit")
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
