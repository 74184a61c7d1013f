"""Deleted notes on a real desktop: a deleted note is kept with its trailer, Ctrl+Z in the
list right after the delete brings it back, and after a restart the list of deleted notes
restores it into the numbering, at its bounds, with its alarm and repeat days."""
import os
import re
import shutil
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
NAME = re.compile(r"^\d{8}-\d{6}-\d{3} (.*)\.JTN$")


def write_note(d, n, text, bounds, alarm="000101010101", repeat="00000000"):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612011430", alarm, repeat)
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def kept(d):
    folder = os.path.join(d, "Deleted")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def outer(desk, win):
    x, y, w, h = desk.geometry(win)
    out = desk.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    l, r, t, b = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return (x - l, y - t, w + l + r, h + t + b)


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


def menu_exit(desk):
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "x"])


def delete_selected(desk, main, *select_keys):
    desk.key(main, *select_keys)
    desk.key(main, "ctrl+d")
    box = desk.wait_window("^Orvane Notes$", timeout=15)
    desk.key(box, "Return")
    desk.wait_no_window("^Orvane Notes$", timeout=15)


DENTIST = r"^Dentist at nine \.\.\.$"

with Desktop() as desk:
    d = tempfile.mkdtemp(prefix="orvane-e2e-")
    write_note(d, 1, "Buy milk", (100, 120, 400, 300))
    write_note(d, 2, "Dentist at nine\nbring the insurance card", (520, 160, 360, 260),
               alarm="202701040915", repeat="10100010")
    write_note(d, 3, "Last one", (700, 500, 300, 200))
    dentist_file = read(d, "2.JTN")
    last_file = read(d, "3.JTN")

    # Delete the second note: kept as it was, and the numbering closes up.
    p = start(desk, d)
    desk.wait_window(DENTIST)
    main = desk.wait_window("^Orvane Notes Pro$")
    delete_selected(desk, main, "Home", "Down")
    desk.wait_no_window(DENTIST, timeout=15)
    files = kept(d)
    check("deleted note kept in Deleted", len(files) == 1, files)
    m = NAME.match(files[0]) if files else None
    check("its name carries the caption", m and m.group(1) == "Dentist at nine ...", files)
    if files:
        check("kept with its trailer", read(d, "Deleted/" + files[0]) == dentist_file,
              read(d, "Deleted/" + files[0])[-60:])
    check("the note above moved down", read(d, "2.JTN") == last_file)
    check("its old number is gone", not os.path.exists(os.path.join(d, "3.JTN")))

    # Ctrl+Z in the list right after: it comes back, and leaves Deleted.
    desk.key(main, "ctrl+z")
    check("Ctrl+Z brings the note back", desk.wait_window(DENTIST, timeout=15) > 0)
    _wait(lambda: not kept(d), 10, "the kept file removed after the restore")
    check("restored note no longer kept", kept(d) == [], kept(d))

    # Delete it again (now the last in the list) and quit.
    delete_selected(desk, main, "End")
    desk.wait_no_window(DENTIST, timeout=15)
    menu_exit(desk)
    check("program ended", wait_exit(p, 20) == 0)
    check("two notes in the numbering", read(d, "1.JTN").startswith(b"Buy milk\r\n")
          and read(d, "2.JTN").startswith(b"Last one\r\n")
          and not os.path.exists(os.path.join(d, "3.JTN")))
    check("the deleted note is kept over the restart", len(kept(d)) == 1, kept(d))

    # Next start: not loaded as a note; restored from the list of deleted notes.
    p = start(desk, d)
    desk.wait_window("^Buy milk$")
    time.sleep(0.5)
    check("deleted note not loaded", not desk.windows(DENTIST))
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "t"])
    dlg = desk.wait_window("^Deleted Notes$", timeout=15)
    desk.key(dlg, "alt+r")
    w = desk.wait_window(DENTIST, timeout=15)
    time.sleep(1.0)
    check("restored at its stored bounds", outer(desk, w) == (520, 160, 360, 260), outer(desk, w))
    _wait(lambda: not kept(d), 10, "the kept file removed after the restore")
    menu_exit(desk)
    check("program ended after the restore", wait_exit(p, 20) == 0)
    check("restored into the numbering with its trailer",
          os.path.exists(os.path.join(d, "3.JTN")) and read(d, "3.JTN") == dentist_file,
          read(d, "3.JTN")[-60:] if os.path.exists(os.path.join(d, "3.JTN")) else "no 3.JTN")
    check("nothing left in Deleted", kept(d) == [], kept(d))
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
