"""Find and print in the real program: Ctrl+F finds a word and brings its note forward;
Ctrl+P prints the note selected in the list through the print dialog to a private print
queue, whose PDF output holds the note's lines."""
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

        # The colour dialog over the notes; Esc cancels.
        desk.key(main, "alt+s")
        desk.run(["xdotool", "key", "c"])
        colour = desk.wait_window("^Color Selection$", timeout=10)
        time.sleep(0.5)
        if shots:
            desk.screenshot(os.path.join(shots, "colour.png"))
        desk.key(colour, "Escape")
        desk.wait_no_window("^Color Selection$", timeout=10)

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
finally:
    keep = tally.failed > 0 or bool(os.environ.get("ORVANE_KEEP_OUTPUT"))
    if cups:
        cups.close(keep)
    if keep:
        print("kept for inspection:", d, cups.root if cups else "")
    else:
        shutil.rmtree(d, ignore_errors=True)

tally.finish()
