"""Keys and the clipboard in real note windows: Shift+Enter starts an ordinary line, a paste
larger than the note's room takes in the whole lines that fit, says so and leaves the rest
on the clipboard for the next note, and Ctrl+Q in a note ends the program and saves."""
import os
import re
import shutil
import sys
import tempfile

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
LIMIT = 32767


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612011430", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def note_text(d, n):
    """The text of a note file as the program wrote it: its lines before the trailer."""
    with open(os.path.join(d, "%d.JTN" % n), "rb") as f:
        raw = f.read()
    body = raw[:raw.rindex(b"{*")].decode("utf-8")
    check("note %d ends with an empty line before its trailer" % n, body.endswith("\r\n\r\n"), body[-8:])
    return body[:-4].replace("\r\n", "\n"), raw


def program_dir():
    return tempfile.mkdtemp(prefix="orvane-e2e-input-")


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


with Desktop() as desk:
    # Shift+Enter, then Ctrl+Q in the note.
    d = program_dir()
    write_note(d, 1, "Shopping", (300, 100, 400, 300))
    p = start(desk, d)
    w = desk.wait_window("^Shopping$")
    desk.key(w, "ctrl+End")
    desk.key(w, "shift+Return")
    desk.type(w, "milk")
    desk.key(w, "shift+KP_Enter")
    desk.type(w, "bread")
    check("the caption keeps the first line alone", desk.window_name(w) == "Shopping",
          repr(desk.window_name(w)))
    desk.key(w, "ctrl+q")
    check("Ctrl+Q in a note ends the program", wait_exit(p, 20) == 0)
    text, raw = note_text(d, 1)
    check("Shift+Enter made ordinary lines", text == "Shopping\nmilk\nbread", repr(text))
    check("no Unicode line separator in the file", "\u2028".encode() not in raw, raw[:40])
    shutil.rmtree(d, ignore_errors=True)

    # A paste beyond the room: note 1's text copied onto the end of note 2.
    d = program_dir()
    first = ["line %03d %s" % (i, "x" * 40) for i in range(500)]     # 24,999 characters
    second = ["keep %03d %s" % (i, "y" * 40) for i in range(400)]    # 19,999 characters
    write_note(d, 1, "\n".join(first), (40, 60, 420, 300))
    write_note(d, 2, "\n".join(second), (520, 60, 420, 300))
    p = start(desk, d)
    w1 = desk.wait_window("^line 000 ")
    w2 = desk.wait_window("^keep 000 ")
    # Select All from the note's pop-up menu (Ctrl+A is the alarm), then copy.
    desk.key(w1, "Escape")
    desk.run(["xdotool", "key", "--delay", "200", "e", "a"])
    desk.key(w1, "ctrl+c")
    desk.key(w2, "ctrl+End")
    desk.key(w2, "Return")
    desk.key(w2, "ctrl+v")
    box = desk.wait_window("^Orvane Notes$", timeout=15)
    check("the user is told the paste was not whole", box > 0)
    desk.key(box, "Return")
    desk.wait_no_window("^Orvane Notes$", timeout=15)
    # The rest goes into a new note with a second paste.
    w2 = desk.wait_window("^keep 000 ")
    desk.key(w2, "ctrl+n")
    new = desk.wait_window(r"^ \.\.\.$", timeout=10)
    desk.key(new, "ctrl+v")
    _wait(lambda: len(desk.windows("^line [0-9]{3} ")) == 2, 10, "the new note captioned by its first line")
    check("no second message for a paste that fits", not desk.windows("^Orvane Notes$"))
    desk.key(new, "ctrl+q")
    check("program ended", wait_exit(p, 20) == 0)

    kept, _ = note_text(d, 2)
    moved, _ = note_text(d, 3)
    # The paste ended with the line break after its last whole line, which the file, one
    # line a line, does not show.
    memo = kept + "\n"
    pasted = kept.split("\n")[len(second):]
    check("note 2 within the limit", len(memo) <= LIMIT, len(memo))
    check("note 2 kept its own text", kept.startswith("\n".join(second) + "\n" + first[0] + "\n"),
          kept[len("\n".join(second)) - 10:][:60])
    check("only whole lines were pasted, from the first on", pasted == first[:len(pasted)], repr(kept[-60:]))
    check("the first paste took in as many lines as fit",
          len(memo) + len(first[len(pasted)]) + 1 > LIMIT, (len(memo), len(pasted)))
    check("the new note holds the rest, from the next line on",
          moved.split("\n") == first[len(pasted):], (len(pasted), moved[:40]))
    check("no line lost or doubled",
          sorted(re.findall(r"line \d\d\d", kept + "\n" + moved)) == sorted(l[:8] for l in first))
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
