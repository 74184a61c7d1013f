"""Notes that arrive in the notes directory while the user types (another machine's, through a
synchroniser), with the real program: they come up without taking the focus, and the other
version of a note comes up beside it, never over it."""
import os
import shutil
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]


def note_bytes(text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "199703071405", "000101010101", "00000000")
    return ("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode()


def arrive(d, name, text, bounds):
    """As a synchroniser brings a file in: written aside, then renamed into place."""
    tmp = os.path.join(d, ".syncthing.%s.tmp" % name)
    with open(tmp, "wb") as f:
        f.write(note_bytes(text, bounds))
    os.rename(tmp, os.path.join(d, name))


def active(desk):
    r = desk.run(["xdotool", "getactivewindow"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def focused(desk):
    r = desk.run(["xdotool", "getwindowfocus", "-f"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def holds_focus(desk, win):
    return active(desk) == win and focused(desk) == win


def stacking(desk):
    """Client windows from the bottom of the stack to the top."""
    out = desk.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False).stdout
    return [int(x.strip().rstrip(","), 16) for x in out.split("#")[-1].split()] if "#" in out else []


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def type_keys(desk, text):
    desk.run(["xdotool", "type", "--delay", "40", text])


SHOPPING = (200, 150, 360, 260)
work = tempfile.mkdtemp(prefix="orvane-arrivals-")
try:
    with open(os.path.join(work, "1.JTN"), "wb") as f:
        f.write(note_bytes("Shopping list", SHOPPING))
    with open(os.path.join(work, "2.JTN"), "wb") as f:
        f.write(note_bytes("Call the plumber", (700, 500, 300, 200)))
    with Desktop(1280, 1024) as desk:
        p = desk.start_program(JOTPAD, work)
        main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
        shopping = desk.wait_window("^Shopping list$", timeout=20)
        desk.wait_window("^Call the plumber$", timeout=20)
        time.sleep(1.0)
        desk.activate(shopping)
        desk.run(["xdotool", "key", "ctrl+End", "Return"])
        type_keys(desk, "milk ")

        # A new note from another machine, while the user types on.
        arrive(work, "3.JTN", "Arrived from the laptop", (400, 250, 300, 200))
        type_keys(desk, "bread ")
        arrived = desk.wait_window("^Arrived from the laptop$", timeout=10)
        time.sleep(1.0)
        check("a new note from elsewhere comes up without the focus", holds_focus(desk, shopping),
              desk.window_name(focused(desk)) if focused(desk) else "(none)")
        order = stacking(desk)
        check("and the note typed in stays in front of it",
              shopping in order and arrived in order and order.index(shopping) > order.index(arrived),
              [desk.window_name(w) for w in order])

        # The other machine's version of the note typed in, at the note's own place.
        arrive(work, "1.sync-conflict-20261231-120000-ABCDEFG.JTN", "Shopping list\nmilk from the laptop",
               SHOPPING)
        type_keys(desk, "eggs")
        copy = desk.wait_window(r"^\(conflict copy\) Shopping list", timeout=10)
        time.sleep(1.0)
        check("the copy of the note comes up without the focus", holds_focus(desk, shopping),
              desk.window_name(focused(desk)) if focused(desk) else "(none)")
        original, beside = desk.geometry(shopping), desk.geometry(copy)
        check("the copy is beside the note, not over it", not overlap(original, beside),
              "note %s, copy %s" % (original, beside))
        x, y, w, h = beside
        check("the copy is on the screen", x >= 0 and y >= 0 and x + w <= desk.width and y + h <= desk.height,
              beside)

        desk.key(main, "alt+f")
        desk.run(["xdotool", "key", "x"])
        check("program ends", wait_exit(p, 20) == 0)
    with open(os.path.join(work, "1.JTN"), "rb") as f:
        kept = f.read().split(b"\r\n\r\n{*")[0]
    check("every key typed went to the note typed in", kept == b"Shopping list\r\nmilk bread eggs", kept)
    texts = []
    for n in range(1, 6):
        path = os.path.join(work, "%d.JTN" % n)
        if os.path.exists(path):
            with open(path, "rb") as f:
                texts.append(f.read().split(b"\r\n\r\n{*")[0])
    check("the arrived notes are kept", b"Arrived from the laptop" in texts
          and b"(conflict copy) Shopping list\r\nmilk from the laptop" in texts, texts)
finally:
    if tally.failed or os.environ.get("ORVANE_KEEP_OUTPUT"):
        print("kept for inspection:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
tally.finish()
