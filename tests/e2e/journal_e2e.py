"""Killing the program loses at most the last moments of typing: the recovery
journal brings the changes back at the next start, and a run that changed
nothing leaves every file as it was."""
import os
import subprocess
import shutil
import signal
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
# Megabytes of the large note's text.
BIG_MB = int(os.environ.get("JOURNAL_BIG_MB", "50"))


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "199703071405", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def files(d):
    return {n: read(d, n) for n in sorted(os.listdir(d))
            if os.path.isfile(os.path.join(d, n)) and n != "jotpad"}


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    return p


def dismiss_message(desk):
    """Answers the one message box of a recovering start with Return."""
    box = desk.wait_window("^Orvane Notes$", timeout=20)
    desk.key(box, "Return")


with Desktop() as desk:
    # Typing, three seconds, then SIGKILL: the text comes back.
    d = tempfile.mkdtemp(prefix="orvane-journal-")
    write_note(d, 1, "Shopping", (100, 120, 400, 300))
    write_note(d, 2, "Garden", (560, 160, 360, 260))
    p = start(desk, d)
    note = desk.wait_window("^Shopping$")
    desk.activate(note)
    desk.run(["xdotool", "key", "ctrl+End"])
    desk.type(note, " and bread")
    time.sleep(3)
    p.send_signal(signal.SIGKILL)
    wait_exit(p)
    check("the note file still holds the old text", read(d, "1.JTN").startswith(b"Shopping\r\n"))
    check("a journal was left behind", os.path.exists(os.path.join(d, "JOTPAD.JRN")))

    # The message comes during start-up, before the program takes input.
    p = desk.start_program(JOTPAD, d)
    dismiss_message(desk)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    try:
        desk.wait_window("^Shopping and bread$", timeout=15)
        check("the typed text is back in the note", True)
    except AssertionError as e:
        check("the typed text is back in the note", False, str(e))
    # Written during the start-up that the message interrupts, so it may land just after.
    try:
        _wait(lambda: read(d, "1.JTN").startswith(b"Shopping and bread\r\n"), 5, "the recovered file")
        check("and written to its file at once", True)
    except AssertionError:
        check("and written to its file at once", False, read(d, "1.JTN")[:40])
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "x"])
    try:
        ended = wait_exit(p, 30) == 0
    except AssertionError:
        ended = False
        print("windows still up:", [desk.window_name(w) for w in desk.windows(".")])
        if shutil.which("gdb"):
            trace = subprocess.run(["gdb", "-p", str(p.pid), "-batch", "-ex", "thread apply all bt 25"],
                                   capture_output=True, text=True, timeout=60)
            print("where it waits:\n" + trace.stdout[-6000:])
        p.kill()
    check("a normal exit ends the program", ended)
    check("the file keeps the text after a normal exit",
          read(d, "1.JTN").startswith(b"Shopping and bread\r\n"))
    check("a normal exit removes the journal", not os.path.exists(os.path.join(d, "JOTPAD.JRN")))

    # A run that changed nothing and is killed leaves every file as it was.
    before = files(d)
    p = start(desk, d)
    desk.wait_window("^Garden$")
    time.sleep(2.5)
    p.send_signal(signal.SIGKILL)
    wait_exit(p)
    p = start(desk, d)
    time.sleep(1.5)
    check("no message after an unchanged run",
          not desk.windows("^Orvane Notes$"))
    after = files(d)
    after.pop("JOTPAD.JRN", None)
    check("every file as it was", after == before,
          str(set(after) ^ set(before)) + " " + str([k for k in before if after.get(k) != before[k]]))
    p.send_signal(signal.SIGTERM)
    wait_exit(p, 30)
    shutil.rmtree(d, ignore_errors=True)

    # A note far larger than one record of the journal (BIG_MB of text, too long to take
    # typing) moved, beside a small one typed into: both come back after a kill.
    d = tempfile.mkdtemp(prefix="orvane-journal-")
    line = "x" * 79 + "\n"
    big = "Big\n" + line * (BIG_MB * 1024 * 1024 // len(line))
    write_note(d, 1, big, (100, 120, 400, 300))
    write_note(d, 2, "Small", (560, 160, 360, 260))
    p = start(desk, d)
    note = desk.wait_window("^Big( \\.\\.\\.)?$", timeout=120)
    small = desk.wait_window("^Small( \\.\\.\\.)?$")
    jrn = os.path.join(d, "JOTPAD.JRN")
    # The notes are up before the start-up has ended (and the journal with it); a command
    # of a later start is answered only once it has.
    subprocess.run([os.path.join(d, os.path.basename(JOTPAD)), "--list"], env=desk.env, cwd=d,
                   stdout=subprocess.DEVNULL, timeout=300, check=True)
    time.sleep(1)
    old_trailer = read(d, "1.JTN")[-53:]
    desk.run(["xdotool", "windowmove", str(note), "300", "330"])
    desk.activate(small)
    desk.run(["xdotool", "key", "ctrl+Home"])
    desk.type(small, "Also ")
    desk.wait_window("^Also Small( \\.\\.\\.)?$", timeout=30)
    jrn = os.path.join(d, "JOTPAD.JRN")
    # The large note's record is on the disk (the journal holds its text now).
    _wait(lambda: os.path.getsize(jrn) > BIG_MB * 1024 * 1024, 120, "the large note in the journal")
    time.sleep(3)
    p.send_signal(signal.SIGKILL)
    wait_exit(p)
    p = desk.start_program(JOTPAD, d)
    # The recovered notes show before the message; the splash has the same title, made earlier.
    desk.wait_window("^Also Small( \\.\\.\\.)?$", timeout=120)
    box = max(desk.wait_window("^Orvane Notes$", timeout=30) and desk.windows("^Orvane Notes$"))
    desk.key(box, "Return")
    _wait(lambda: not os.path.exists(jrn + ".new") and read(d, "2.JTN").startswith(b"Also Small\r\n"),
          120, "the recovered notes in their files")
    saved = read(d, "1.JTN")
    check("the large note's move is back in its file", saved[-53:] != old_trailer, saved[-53:])
    check("the large note keeps all its text",
          saved.startswith(b"Big\r\n") and saved.count(line.encode()[:-1]) == len(big) // len(line))
    check("the small note's typing is back", read(d, "2.JTN").startswith(b"Also Small\r\n"))
    # The new run's journal holds the recovered notes before the program ends.
    _wait(lambda: os.path.exists(jrn) and os.path.getsize(jrn) > BIG_MB * 1024 * 1024, 120,
          "the new run's journal")
    time.sleep(2)
    p.send_signal(signal.SIGTERM)
    wait_exit(p, 120)
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
