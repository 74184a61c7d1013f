"""The notes program on a real desktop: notes come back where they were, typing is
saved at exit, a second start only raises the first, SIGTERM saves, a settings
file that cannot be written does not cost the notes."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]


def trailer(left, top, width, height, state=0, stamp="199703071405"):
    return "{*%4d%4d%4d%4d%1d%s%s%s*}" % (left, top, width, height, state, stamp,
                                          "000101010101", "00000000")


def write_note(d, n, text, bounds, state=0):
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer(*bounds, state)).encode())


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def outer(desk, win):
    x, y, w, h = desk.geometry(win)
    out = desk.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    l, r, t, b = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return (x - l, y - t, w + l + r, h + t + b)


def program_dir():
    d = tempfile.mkdtemp(prefix="orvane-e2e-")
    dist = os.path.join(os.environ.get("ORVANE_SOURCE_DIR", ""), "dist", "JOTPAD.HLP")
    if os.path.exists(dist):
        shutil.copy(dist, d)
    return d


def start(desk, d, *args):
    p = desk.start_program(JOTPAD, d, args)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


def menu_exit(desk):
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "x"])


with Desktop() as desk:
    # Stored notes come up titled by their captions, at their stored outer bounds.
    d = program_dir()
    write_note(d, 1, "Buy milk", (100, 120, 400, 300))
    write_note(d, 2, "Call the plumber\nabout the sink", (520, 160, 360, 260))
    write_note(d, 3, "Kept small", (700, 500, 300, 200), state=1)
    write_note(d, 4, "Kept large", (40, 600, 330, 210), state=2)
    before = {n: read(d, n) for n in ("1.JTN", "2.JTN", "3.JTN", "4.JTN")}
    p = start(desk, d)
    w1 = desk.wait_window("^Buy milk$")
    w2 = desk.wait_window(r"^Call the plumber \.\.\.$")
    time.sleep(1.0)
    check("note 1 at its stored bounds", outer(desk, w1) == (100, 120, 400, 300), outer(desk, w1))
    check("note 2 at its stored bounds", outer(desk, w2) == (520, 160, 360, 260), outer(desk, w2))
    main = desk.wait_window("^Orvane Notes Pro$")
    check("main window at the default bounds", outer(desk, main) == (0, 0, 300, 500), outer(desk, main))
    desk.screenshot(os.path.join(tempfile.gettempdir(), "orvane-3d.png"))

    # A second start raises the first and changes no file.
    second = desk.spawn([os.path.join(d, os.path.basename(JOTPAD)), "SETUP"], cwd=d)
    try:
        rc = wait_exit(second, 20)
    except AssertionError:
        rc = None
    check("second start ends with 0", rc == 0, rc)
    check("second start wrote nothing", all(read(d, n) == before[n] for n in before))
    check("only one main window", len(desk.windows("^Orvane Notes Pro$")) == 1)

    # Menu exit without moving anything leaves the trailers as they were.
    menu_exit(desk)
    check("exit via the menu ends the program", wait_exit(p, 20) == 0)
    check("unmoved notes keep their trailer",
          all(read(d, n) == before[n] for n in before),
          [read(d, n)[-55:] for n in before])
    ini = read(d, "JotPad.INI").split(b"\r\n")
    check("settings written with the main bounds", ini[:4] == [b"0", b"0", b"300", b"500"], ini[:4])

    # Typing is saved at exit and shown at the next start.
    p = start(desk, d)
    w1 = desk.wait_window("^Buy milk$")
    desk.activate(w1)
    desk.key(w1, "ctrl+End")
    desk.type(w1, " and eggs")
    desk.wait_window("^Buy milk and eggs$", timeout=10)
    menu_exit(desk)
    check("program ended", wait_exit(p, 20) == 0)
    text = read(d, "1.JTN")
    check("typed text saved", text.startswith(b"Buy milk and eggs\r\n\r\n{*"), text[:40])
    check("update time stamped", b"199703071405" not in text[:80])
    p = start(desk, d)
    check("next start shows it", desk.wait_window("^Buy milk and eggs$", timeout=15) > 0)

    # Minimised, a second start restores it.
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.run(["xdotool", "windowminimize", "--sync", str(main)], check=False)
    _wait(lambda: not desk.windows("^Orvane Notes Pro$"), 10, "the main window minimised")
    second = desk.spawn([os.path.join(d, os.path.basename(JOTPAD))], cwd=d)
    check("plain second start ends with 0", wait_exit(second, 20) == 0)
    check("minimised first copy restored",
          _wait(lambda: desk.windows("^Orvane Notes Pro$"), 10, "the main window back"))

    # Ctrl+N in the main window opens a new, empty note.
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "ctrl+n")
    check("new note window", desk.wait_window(r"^ \.\.\.$", timeout=10) > 0)

    # SIGTERM runs the same shutdown.
    w = desk.wait_window("^Buy milk and eggs$")
    desk.key(w, "ctrl+End")
    desk.type(w, "!")
    desk.wait_window("^Buy milk and eggs!$", timeout=10)
    p.send_signal(signal.SIGTERM)
    check("SIGTERM ends the program", wait_exit(p, 20) == 0)
    check("SIGTERM saved the note", read(d, "1.JTN").startswith(b"Buy milk and eggs!\r\n"))

    # A settings file that cannot be written: the message, and the notes saved anyway.
    os.remove(os.path.join(d, "JotPad.INI"))
    os.mkdir(os.path.join(d, "JotPad.INI"))
    p = start(desk, d)
    w = desk.wait_window("^Buy milk and eggs!$")
    desk.key(w, "ctrl+End")
    desk.type(w, "?")
    desk.wait_window(r"^Buy milk and eggs!\?$", timeout=10)
    menu_exit(desk)
    box = desk.wait_window("^Orvane Notes$", timeout=15)
    desk.key(box, "Return")
    check("program ended after the message", wait_exit(p, 20) == 0)
    check("notes saved despite the settings",
          read(d, "1.JTN").startswith(b"Buy milk and eggs!?\r\n"))
    shutil.rmtree(d, ignore_errors=True)

    # The flat look, for a look at it.
    d = program_dir()
    with open(os.path.join(d, "JotPad.INI"), "wb") as f:
        f.write(b"0\r\n0\r\n300\r\n500\r\nFALSE\r\n0\r\n65535\r\n0\r\n11\r\n1\r\n"
                b"MS Sans Serif\r\n12\r\nTRUE\r\nFALSE\r\nTRUE\r\nTRUE\r\n")
    write_note(d, 1, "Flat look\nplain coloured sheet of paper", (320, 100, 400, 300))
    p = start(desk, d)
    w = desk.wait_window("^Flat look [.][.][.]$")
    time.sleep(0.5)
    desk.screenshot(os.path.join(tempfile.gettempdir(), "orvane-flat.png"))
    check("flat look note at its bounds", outer(desk, w) == (320, 100, 400, 300), outer(desk, w))
    p.send_signal(signal.SIGTERM)
    wait_exit(p, 20)
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
