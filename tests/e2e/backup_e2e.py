"""The daily backup on a real desktop: the first save of the day keeps the files as
they were before it, a later save that day leaves them, and a note of that day comes
back through File, Restore from Backup, as a new note at its own place and size, in
front of the dialog, which keeps the keys."""
import datetime
import os
import re
import shutil
import sys
import tempfile
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check

JOTPAD = sys.argv[1]
TRAILER = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (100, 120, 400, 300, 0, "199703071405", "000101010101", "00000000")


def write_note(d, n, text):
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write((text + "\r\n\r\n" + TRAILER).encode())


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def text_of(data):
    return None if data is None else data.decode("utf-8", "replace").rsplit("\r\n\r\n{*", 1)[0]


def outer(desk, win):
    x, y, w, h = desk.geometry(win)
    out = desk.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    l, r, t, b = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return (x - l, y - t, w + l + r, h + t + b)


def stacking(desk):
    out = desk.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(x, 16) for x in re.findall(r"0x[0-9a-f]+", out)]


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


def quit_program(desk, p):
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "x"])
    return wait_exit(p, 30)


def open_backups(desk):
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "k"])
    return desk.wait_window("^Restore from Backup$", timeout=10)


with Desktop() as desk:
    d = tempfile.mkdtemp(prefix="orvane-backup-e2e-")
    write_note(d, 1, "Buy milk")
    write_note(d, 2, "Call the plumber")
    before = {n: read(os.path.join(d, n)) for n in ("1.JTN", "2.JTN")}

    # First run of the day: edit, quit.
    p = start(desk, d)
    note = desk.wait_window("^Buy milk$")
    desk.key(note, "ctrl+End")
    desk.type(note, " and eggs")
    desk.wait_window("^Buy milk and eggs$", timeout=10)
    check("the first run ends cleanly", quit_program(desk, p) == 0)
    today = os.path.join(d, "Backups", datetime.date.today().strftime("%Y-%m-%d"))
    check("the day's folder is there", os.path.isdir(today), str(os.listdir(d)))
    check("it holds the note files as they were before the save",
          {n: read(os.path.join(today, n)) for n in ("1.JTN", "2.JTN")} == before,
          str(os.listdir(today)) if os.path.isdir(today) else "")
    check("and nothing else (there was no settings file yet)",
          os.path.isdir(today) and sorted(os.listdir(today)) == ["1.JTN", "2.JTN"])
    check("the save itself went on", text_of(read(os.path.join(d, "1.JTN"))) == "Buy milk and eggs")
    check("only day folders in Backups", os.listdir(os.path.join(d, "Backups")) == [os.path.basename(today)])

    # Second run that day: restore the morning's note 1 as a new note.
    p = start(desk, d)
    desk.wait_window("^Buy milk and eggs$")
    dialog = open_backups(desk)
    desk.key(dialog, "Tab")           # from the days to that day's notes, the first chosen
    desk.key(dialog, "alt+r")
    restored = desk.wait_window("^Buy milk$", timeout=10)
    check("the restored note has a window of its own", restored is not None)
    dialog = desk.wait_window("^Restore from Backup$", timeout=5)
    # Where that day's file had it, not where a new note goes.
    try:
        _wait(lambda: outer(desk, restored) == (100, 120, 400, 300), 10, "the note at its stored bounds")
    except AssertionError:
        pass
    check("the restored note is at its stored place and size", outer(desk, restored) == (100, 120, 400, 300),
          outer(desk, restored))
    def in_front():
        order = stacking(desk)
        return restored in order and dialog in order and order.index(restored) > order.index(dialog)
    try:
        _wait(in_front, 10, "the restored note in front of the dialog")
    except AssertionError:
        pass
    check("the restored note is in front of the dialog", in_front(), stacking(desk))
    active = int(desk.run(["xdotool", "getactivewindow"]).stdout.strip())
    check("the dialog keeps the keys", active == dialog, desk.window_name(active))
    # Esc straight away, without activating the dialog first: it has the keys.
    desk.run(["xdotool", "key", "--clearmodifiers", "Escape"])
    desk.wait_no_window("^Restore from Backup$", timeout=10)
    check("the second run ends cleanly", quit_program(desk, p) == 0)

    texts = [text_of(read(os.path.join(d, "%d.JTN" % n))) for n in (1, 2, 3, 4)]
    check("the restored note is a new one after the others",
          texts == ["Buy milk and eggs", "Call the plumber", "Buy milk", None], repr(texts))
    third = read(os.path.join(d, "3.JTN")) or b""
    check("with its trailer", third.rsplit(b"\r\n", 1)[-1].startswith(b"{*") and third.endswith(b"*}")
          and len(third.rsplit(b"\r\n", 1)[-1]) == 53, repr(third[-60:]))
    check("the later save that day left the backup as it was",
          {n: read(os.path.join(today, n)) for n in ("1.JTN", "2.JTN")} == before)
    check("still one day", os.listdir(os.path.join(d, "Backups")) == [os.path.basename(today)])
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
