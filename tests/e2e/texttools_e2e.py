"""Find, colour and print in the real program: Ctrl+F finds a word and brings its note
forward; the colour dialog, started on the shipped settings file, opens on the notes'
yellow and OK without a choice leaves the notes and the file as they were; Ctrl+P prints
the note selected in the list through the print dialog to a private print queue, whose
PDF output holds the note's lines."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from private_cups import PrivateCups
import tally
from tally import check

JOTPAD = sys.argv[1]


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "199703071405", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def colour_pixels(desk, win, rgb):
    """How many pixels of a window show a colour (red, green, blue), as the screen has them."""
    r = subprocess.run(["import", "-window", str(win), "txt:-"], env=desk.env,
                       capture_output=True, text=True, timeout=30)
    count = 0
    # "x,y: (r,g,b)  #RRRRGGGGBBBB  name": each channel's hex digits, at 8 or 16 bits.
    for m in re.finditer(r"#([0-9A-Fa-f]+)", r.stdout):
        h = m.group(1)
        n = len(h) // 3
        if n and tuple(int(h[i * n:i * n + 2], 16) for i in range(3)) == rgb:
            count += 1
    return count


YELLOW, AQUA = (255, 255, 0), (0, 255, 255)


def stacking(desk):
    out = desk.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(x, 16) for x in re.findall(r"0x[0-9a-f]+", out)]


shots = os.environ.get("ORVANE_SCREENSHOTS")
cups = PrivateCups() if os.geteuid() == 0 else None
if cups is None:
    print("cupsd needs root here to run its filters as another user; printing not run")
d = tempfile.mkdtemp(prefix="orvane-e2e-")
try:
    write_note(d, 1, "Shopping list\nbread and butter\n\norange juice", (360, 60, 360, 260))
    write_note(d, 2, "Call the plumber\nabout the kitchen sink", (420, 200, 360, 260))
    write_note(d, 3, "Pay the rent", (480, 340, 360, 260))
    shipped = os.path.join(os.environ["ORVANE_SOURCE_DIR"], "dist", "JOTPAD.INI")
    shutil.copy(shipped, os.path.join(d, "JotPad.INI"))
    with open(shipped, "rb") as f:
        shipped_settings = f.read()
    with Desktop() as desk:
        extra = {"CUPS_SERVER": cups.sock} if cups else None
        p = desk.start_program(JOTPAD, d, extra_env=extra)
        main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
        shopping = desk.wait_window("^Shopping list ...$")
        plumber = desk.wait_window(r"^Call the plumber \.\.\.$")
        rent = desk.wait_window("^Pay the rent$")
        time.sleep(1.0)

        # Find from the main window: the note with the word comes in front of the others.
        desk.activate(rent)
        desk.key(main, "ctrl+f")
        find = desk.wait_window("^Find$", timeout=10)
        desk.type(find, "sink")
        desk.key(find, "Return")
        def plumber_over_rent():
            order = stacking(desk)
            return plumber in order and rent in order and order.index(plumber) > order.index(rent)
        check("found note comes in front of the others",
              _wait(plumber_over_rent, 10, "the plumber note in front"), stacking(desk))
        active = int(desk.run(["xdotool", "getactivewindow"]).stdout.strip())
        check("find dialog is active again for the next search", active == find,
              desk.window_name(active))
        if shots:
            desk.screenshot(os.path.join(shots, "find.png"))
        desk.key(find, "Escape")
        desk.wait_no_window("^Find$", timeout=10)

        # The colour dialog over the notes; Esc cancels, and OK without a choice keeps the
        # notes' yellow.
        yellow_before = colour_pixels(desk, rent, YELLOW)
        check("notes of the shipped settings are yellow", yellow_before > 1000, yellow_before)
        for close in ("Escape", "Return"):
            desk.key(main, "alt+s")
            desk.run(["xdotool", "key", "c"])
            colour = desk.wait_window("^Color Selection$", timeout=10)
            time.sleep(0.5)
            if shots:
                desk.screenshot(os.path.join(shots, "colour.png"))
            # Both colours have a cell in the grid; the sample shows the background chosen.
            check("colour dialog shows yellow as the background (%s)" % close,
                  colour_pixels(desk, colour, YELLOW) > colour_pixels(desk, colour, AQUA))
            check("no note turns aqua while the dialog is open (%s)" % close,
                  colour_pixels(desk, rent, AQUA) == 0, colour_pixels(desk, rent, AQUA))
            desk.key(colour, close)
            desk.wait_no_window("^Color Selection$", timeout=10)
            time.sleep(0.3)
            check("notes stay yellow after " + close,
                  colour_pixels(desk, rent, YELLOW) == yellow_before
                  and colour_pixels(desk, plumber, AQUA) == 0)

        if cups:
            # The shopping note is selected by activating it; Ctrl+P in the main window prints it.
            desk.activate(shopping)
            desk.key(main, "ctrl+p")
            dialog = desk.wait_window("^Print$", timeout=20)
            time.sleep(0.5)
            if shots:
                desk.screenshot(os.path.join(shots, "print.png"))
            desk.key(dialog, "Return")
            desk.wait_no_window("^Print$", timeout=20)
            text = cups.output_text()
            for line in ("Shopping list", "bread and butter", "orange juice", "Upd.: 3/7/97 - 2:05pm"):
                check("printout holds " + repr(line), line in text, text)
            check("only the selected note printed", "plumber" not in text and "rent" not in text, text)
            jobs = cups.cups("lpstat", "-W", "completed", "-o", "orvane").stdout
            check("one job", len(jobs.strip().splitlines()) == 1, jobs)
            check("job titled by the program",
                  _wait(lambda: " Orvane Notes " in cups.page_log(), 20, "the page log"), cups.page_log())

        # A find dialog left open is closed by the exit.
        desk.key(main, "ctrl+f")
        desk.wait_window("^Find$", timeout=10)
        desk.key(main, "alt+f")
        desk.run(["xdotool", "key", "x"])
        check("program ends with the find dialog open", wait_exit(p, 20) == 0)
        check("no window left", not desk.windows("^Find$") and not desk.windows("^Orvane Notes Pro$"))
        with open(os.path.join(d, "JotPad.INI"), "rb") as f:
            saved = f.read()
        check("settings file byte for byte as shipped", saved == shipped_settings, saved)
finally:
    keep = tally.failed > 0 or bool(os.environ.get("ORVANE_KEEP_OUTPUT"))
    if cups:
        cups.close(keep)
    if keep:
        print("kept for inspection:", d, cups.root if cups else "")
    else:
        shutil.rmtree(d, ignore_errors=True)

tally.finish()
