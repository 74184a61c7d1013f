"""Keep on Top, On All Workspaces and Notes in the Task Bar on a real desktop: the window
manager (openbox) holds the states the program asked for, on the same window in the same
place, and they come back after a restart, after Hide All and Show All and after a delete
of an earlier note renumbered the files. The note files keep their format."""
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
ALL_DESKTOPS = 0xFFFFFFFF


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612011430", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write((text + "\r\n\r\n" + trailer).encode())


def states(desk, win):
    out = desk.run(["xprop", "-id", str(win), "_NET_WM_STATE"], check=False).stdout
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))


def desktop_of(desk, win):
    out = desk.run(["xprop", "-id", str(win), "_NET_WM_DESKTOP"], check=False).stdout
    m = re.search(r"=\s*(\d+)", out)
    return int(m.group(1)) if m else None


def wait_states(desk, win, want, unwanted=(), timeout=10):
    try:
        _wait(lambda: set(want) <= states(desk, win) and not (set(unwanted) & states(desk, win)),
              timeout, "window states %s" % sorted(want))
        return True
    except AssertionError:
        return False


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


def popup_item(desk, win, key):
    desk.key(win, "F10")
    time.sleep(0.3)
    desk.run(["xdotool", "key", key])
    time.sleep(0.3)


def command(desk, d, *args):
    desk.run([os.path.join(d, os.path.basename(JOTPAD)), *args], timeout=30, check=False)


def is_note_file(data):
    return data.rpartition(b"\r\n\r\n")[2].startswith(b"{*") and len(data.rpartition(b"\r\n\r\n")[2]) == 53


ABOVE = "_NET_WM_STATE_ABOVE"
SKIPS = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}

with Desktop() as desk:
    d = tempfile.mkdtemp(prefix="orvane-e2e-")
    write_note(d, 1, "Alpha", (60, 80, 300, 200))
    write_note(d, 2, "Bravo", (420, 100, 320, 220))
    write_note(d, 3, "Charlie", (800, 140, 300, 200))

    p = start(desk, d)
    bravo = desk.wait_window("^Bravo$")
    alpha = desk.wait_window("^Alpha$")
    check("no note on top at first", ABOVE not in states(desk, bravo) and ABOVE not in states(desk, alpha))
    place = desk.geometry(bravo)
    popup_item(desk, bravo, "k")
    check("Keep on Top puts the note above the others", wait_states(desk, bravo, {ABOVE}), states(desk, bravo))
    popup_item(desk, bravo, "w")
    _wait(lambda: desktop_of(desk, bravo) is not None, 10, "a desktop of the note")
    try:
        _wait(lambda: desktop_of(desk, bravo) == ALL_DESKTOPS, 10, "all desktops")
    except AssertionError:
        pass
    check("On All Workspaces puts it on every desktop", desktop_of(desk, bravo) == ALL_DESKTOPS, desktop_of(desk, bravo))
    check("the same window stays where it was", desk.windows("^Bravo$") == [bravo] and desk.geometry(bravo) == place,
          (desk.windows("^Bravo$"), desk.geometry(bravo), place))
    check("the other notes are left as they were", ABOVE not in states(desk, alpha) and desktop_of(desk, alpha) != ALL_DESKTOPS)

    main = desk.wait_window("^Orvane Notes Pro$")
    check("notes are in the task bar by default", not (SKIPS & states(desk, alpha)))
    desk.key(main, "alt+s")
    desk.run(["xdotool", "key", "t"])
    check("Notes in the Task Bar off keeps every note out of the task bar and the switcher",
          wait_states(desk, alpha, SKIPS) and wait_states(desk, bravo, SKIPS | {ABOVE}),
          (states(desk, alpha), states(desk, bravo)))
    check("the main window stays in the task bar", not (SKIPS & states(desk, main)))

    # Hidden and shown again: the window manager forgot the states, the program did not.
    command(desk, d, "--hide-all")
    desk.wait_no_window("^Bravo$", timeout=15)
    command(desk, d, "--show-all")
    bravo = desk.wait_window("^Bravo$")
    check("Show All brings the states back", wait_states(desk, bravo, SKIPS | {ABOVE}), states(desk, bravo))
    popup_item(desk, bravo, "c")   # Cascade All moves every note
    time.sleep(0.5)
    check("Cascade All moves the note on top without taking its states",
          desk.windows("^Bravo$") == [bravo] and states(desk, bravo) >= SKIPS | {ABOVE}, states(desk, bravo))

    p.send_signal(signal.SIGTERM)
    check("program ended", wait_exit(p, 30) == 0)
    files = {n: open(os.path.join(d, "%d.JTN" % n), "rb").read() for n in (1, 2, 3)}
    check("the note files keep their format", all(is_note_file(b) for b in files.values()), files)
    check("the states are in a side file", os.path.exists(os.path.join(d, "JotPad.OPT")), os.listdir(d))

    # After a restart, as the window manager sees the windows.
    p = start(desk, d)
    bravo = desk.wait_window("^Bravo$")
    alpha = desk.wait_window("^Alpha$")
    check("after a restart the note is on top again", wait_states(desk, bravo, SKIPS | {ABOVE}), states(desk, bravo))
    check("after a restart it is on every desktop", desktop_of(desk, bravo) == ALL_DESKTOPS, desktop_of(desk, bravo))
    check("after a restart the other notes are not on top", wait_states(desk, alpha, SKIPS, {ABOVE}), states(desk, alpha))

    # Delete the first note: the files move down one, the state stays with its note.
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "Home")
    desk.key(main, "ctrl+d")
    box = desk.wait_window("^Orvane Notes$", timeout=15)
    desk.key(box, "Return")
    desk.wait_no_window("^Alpha$", timeout=15)
    p.send_signal(signal.SIGTERM)
    check("program ended after the delete", wait_exit(p, 30) == 0)
    check("the files were renumbered", open(os.path.join(d, "1.JTN"), "rb").read().startswith(b"Bravo"))
    p = start(desk, d)
    bravo = desk.wait_window("^Bravo$")
    charlie = desk.wait_window("^Charlie$")
    check("after the delete the note is still on top", wait_states(desk, bravo, {ABOVE}), states(desk, bravo))
    check("after the delete the next note is still not", not (ABOVE in states(desk, charlie)), states(desk, charlie))

    # Set on top and killed before any save: the state was on the disk at once.
    popup_item(desk, charlie, "k")
    check("the next note goes on top", wait_states(desk, charlie, {ABOVE}), states(desk, charlie))
    p.send_signal(signal.SIGKILL)
    p.wait(timeout=30)
    p = start(desk, d)
    charlie = desk.wait_window("^Charlie$")
    check("after a kill the note is on top again", wait_states(desk, charlie, {ABOVE}), states(desk, charlie))
    p.send_signal(signal.SIGTERM)
    wait_exit(p, 30)
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
