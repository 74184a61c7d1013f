"""Notes that no screen shows come back: one stored off the screen at start, and
one left on a monitor that is taken away (RandR monitors on Xvfb, which the
toolkit reports as screens of their own). A note still partly on a screen stays.
Bring All Notes Here gathers every note onto the main window's monitor."""
import os
import shutil
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check
from window_bounds_e2e import write_note, read, trailer_of, outer, wait_framed

JOTPAD = sys.argv[1]


def program_dir(prefix):
    return tempfile.mkdtemp(prefix="orvane-lost-%s-" % prefix)


def start(desk, d, titles):
    p = desk.start_program(JOTPAD, d)
    wins = {t: desk.wait_window("^%s$" % t) for t in titles}
    main = desk.wait_window("^Orvane Notes Pro$")
    wait_framed(desk, list(wins.values()) + [main])
    return p, wins, main


def wait_outer(desk, win, expected, timeout=15):
    try:
        return _wait(lambda: outer(desk, win) == expected, timeout, "bounds %r" % (expected,))
    except AssertionError:
        return False


def stop(desk, p):
    p.send_signal(15)
    return wait_exit(p, 60) == 0


def run_at_start():
    with Desktop(1280, 1024) as desk:
        d = program_dir("start")
        write_note(d, 1, "Far right", (3000, 100, 300, 200))
        write_note(d, 2, "Off the top left", (-900, -700, 300, 200))
        write_note(d, 3, "Partly left", (-100, 300, 300, 200))
        partly = read(d, "3.JTN")
        p, wins, _ = start(desk, d, ("Far right", "Off the top left", "Partly left"))
        check("start: the note far right is on the screen at its edge",
              wait_outer(desk, wins["Far right"], (980, 100, 300, 200)), outer(desk, wins["Far right"]))
        check("start: the note off the top left is in the corner",
              wait_outer(desk, wins["Off the top left"], (0, 0, 300, 200)),
              outer(desk, wins["Off the top left"]))
        check("start: SIGTERM ends the program", stop(desk, p))
        check("start: the note far right saved where it came back",
              trailer_of(read(d, "1.JTN"))[:4] == (980, 100, 300, 200), trailer_of(read(d, "1.JTN")))
        check("start: the note off the top left saved in the corner",
              trailer_of(read(d, "2.JTN"))[:4] == (0, 0, 300, 200), trailer_of(read(d, "2.JTN")))
        check("start: the partly visible note keeps its file", read(d, "3.JTN") == partly,
              trailer_of(read(d, "3.JTN")))
        shutil.rmtree(d, ignore_errors=True)


def monitors(desk):
    out = desk.run(["xrandr", "--listmonitors"], check=False).stdout
    return sorted(line.split()[1].lstrip("+*") for line in out.splitlines()[1:] if line.strip())


def two_monitors(desk):
    """LEFT takes over the screen's one output, so that no monitor covers both halves."""
    def made():
        desk.run(["xrandr", "--setmonitor", "LEFT", "1280/339x1024/271+0+0", "screen"], check=False)
        desk.run(["xrandr", "--setmonitor", "RIGHT", "1280/339x1024/271+1280+0", "none"], check=False)
        return monitors(desk) == ["LEFT", "RIGHT"]
    try:
        return _wait(made, 15, "two monitors")
    except AssertionError:
        return False


def run_monitor_removed():
    with Desktop(2560, 1024) as desk:
        if not check("removed: two monitors set up", two_monitors(desk), monitors(desk)):
            return
        d = program_dir("removed")
        write_note(d, 1, "On the right", (1700, 200, 300, 200))
        write_note(d, 2, "On the left", (200, 200, 300, 200))
        write_note(d, 3, "Across both", (1100, 500, 300, 200))
        kept = {n: read(d, "%d.JTN" % n) for n in (2, 3)}
        p, wins, main = start(desk, d, ("On the right", "On the left", "Across both"))
        time.sleep(1.0)
        check("removed: the note on the right monitor at its bounds",
              outer(desk, wins["On the right"]) == (1700, 200, 300, 200), outer(desk, wins["On the right"]))
        desk.run(["xrandr", "--delmonitor", "RIGHT"])
        check("removed: the right monitor is gone", monitors(desk) == ["LEFT"], monitors(desk))
        check("removed: the note of the right monitor comes to the left one",
              wait_outer(desk, wins["On the right"], (980, 200, 300, 200)), outer(desk, wins["On the right"]))
        time.sleep(1.0)
        check("removed: the note on the left monitor stays",
              outer(desk, wins["On the left"]) == (200, 200, 300, 200), outer(desk, wins["On the left"]))
        check("removed: SIGTERM ends the program", stop(desk, p))
        check("removed: the note brought back saved where it is now",
              trailer_of(read(d, "1.JTN"))[:4] == (980, 200, 300, 200), trailer_of(read(d, "1.JTN")))
        for n in (2, 3):
            check("removed: note %d keeps its file" % n, read(d, "%d.JTN" % n) == kept[n],
                  trailer_of(read(d, "%d.JTN" % n)))
        shutil.rmtree(d, ignore_errors=True)


def run_bring_here():
    """The main window on the right monitor: every note, the hidden one too, comes there."""
    with Desktop(2560, 1024) as desk:
        if not check("bring: two monitors set up", two_monitors(desk), monitors(desk)):
            return
        d = program_dir("bring")
        write_note(d, 1, "First", (100, 100, 300, 200))
        write_note(d, 2, "Second", (400, 300, 250, 150))
        with open(os.path.join(d, "JotPad.INI"), "wb") as f:
            f.write(b"1500\r\n100\r\n300\r\n500\r\nTRUE\r\n0\r\n65535\r\n0\r\n11\r\n1\r\n"
                    b"MS Sans Serif\r\n12\r\nTRUE\r\nFALSE\r\nTRUE\r\nTRUE\r\n")
        p, wins, main = start(desk, d, ("First", "Second"))
        time.sleep(1.0)
        desk.run(["wmctrl", "-i", "-c", hex(wins["Second"])], check=False)
        desk.wait_no_window("^Second$")
        desk.key(main, "alt+f")
        desk.run(["xdotool", "key", "b"])
        second = desk.wait_window("^Second$")
        check("bring: the first note in the right monitor's corner",
              wait_outer(desk, wins["First"], (1280, 0, 300, 200)), outer(desk, wins["First"]))
        # The window manager frames a note shown again a moment after it is mapped.
        def cascaded():
            s, first = outer(desk, second), outer(desk, wins["First"])
            return s[2:] == (250, 150) and s[0] - first[0] == s[1] - first[1] > 0
        deadline = time.monotonic() + 5
        while not cascaded() and time.monotonic() < deadline:
            time.sleep(0.1)
        s = outer(desk, second)
        first = outer(desk, wins["First"])
        check("bring: the hidden note shown, one cascade step further", cascaded(), (first, s))
        check("bring: SIGTERM ends the program", stop(desk, p))
        check("bring: the notes saved where they were brought",
              [trailer_of(read(d, "%d.JTN" % n))[:4] for n in (1, 2)] == [first, s])
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    if not shutil.which("xrandr"):
        print("xrandr is not installed (x11-xserver-utils)")
        sys.exit(77)
    only = os.environ.get("ORVANE_LOST_ROWS", "start,removed,bring").split(",")
    if "start" in only:
        run_at_start()
    if "removed" in only:
        run_monitor_removed()
    if "bring" in only:
        run_bring_here()
    tally.finish()
