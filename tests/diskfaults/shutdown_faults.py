"""The real program's shutdown save on a failing disk.

Each file call of one shutdown save (writes, flushes, syncs, renames, removals,
creations, closes under the program directory) fails in turn, through a
preloaded shim; then a real full file system. After each: no note text lost or
damaged, the user told whenever the save is not complete, the settings file
whole, and the next start loads every note."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
from desktop import Desktop, wait_exit  # noqa: E402
import tally  # noqa: E402
from tally import check  # noqa: E402

JOTPAD, SHIM = sys.argv[1], sys.argv[2]
NOTES = ["Shopping\r\nmilk and bread", "Garden"]
# What a complete save leaves. A journal its removal failed to remove is read at the
# next start, which must then load the notes as saved.
OURS = re.compile(r"^(\d+\.JTN|JotPad\.INI|jotpad|JOTPAD\.JRN|Backups)$")


def boxes(desk):
    """The program's message boxes (a note's window may carry the same name)."""
    found = []
    for w in desk.windows("^Orvane Notes$"):
        r = desk.run(["xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE"], check=False)
        if "DIALOG" in r.stdout:
            found.append(w)
    return found


def write_note(d, n, text):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (100 + 300 * n, 120, 260, 200, 0,
                                              "199703071405", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write((text + "\r\n\r\n" + trailer).encode())


def read(d, name):
    try:
        with open(os.path.join(d, name), "rb") as f:
            return f.read()
    except OSError:
        return None


def note_text(d, n):
    data = read(d, "%d.JTN" % n)
    if data is None:
        return None
    return data.decode("utf-8", "replace").rsplit("\r\n\r\n{*", 1)[0]


def whole_settings(data):
    return data is not None and data.endswith(b"\r\n") and data.count(b"\r\n") == 16


def end_with_sigterm(desk, p):
    """SIGTERM, answering every message box with Return; whether one was shown."""
    p.send_signal(signal.SIGTERM)
    told = False
    deadline = time.monotonic() + 40
    while p.poll() is None and time.monotonic() < deadline:
        shown = boxes(desk)
        if shown:
            told = True
            desk.key(shown[0], "Return")
        time.sleep(0.1)
    wait_exit(p, 5)
    return told


def start(desk, d, env=None):
    p = desk.start_program(JOTPAD, d, extra_env=env)
    deadline = time.monotonic() + 40
    told = False
    while time.monotonic() < deadline:
        shown = boxes(desk)
        if shown:   # a recovering start says so first
            told = True
            desk.key(shown[0], "Return")
        elif desk.windows("^Orvane Notes Pro$"):
            break
        time.sleep(0.1)
    desk.wait_window("^Orvane Notes Pro$", timeout=5)
    for text in NOTES:
        desk.wait_window("^%s$" % re.escape(text.split("\r\n")[0]), timeout=20)
    return p, told


def next_start_loads_every_note(desk, d, what):
    """A start without faults: every note there, and saved whole at its end. Only a
    journal that the save had to leave may bring a message (the recovery's)."""
    journal_left = os.path.exists(os.path.join(d, "JOTPAD.JRN"))
    try:
        p, _ = start(desk, d)
        ok = True
    except AssertionError as e:
        check(what + ": the next start shows every note", False, str(e))
        return
    told = end_with_sigterm(desk, p)
    texts = [note_text(d, n) for n in range(1, len(NOTES) + 2)]
    check(what + ": the next start shows every note and saves it",
          ok and (journal_left or not told) and texts == NOTES + [None], repr(texts))


def faulty_run(desk, d, fail_at, log):
    arm = d + ".armed"
    env = {"LD_PRELOAD": SHIM, "ORVANE_FAULT_DIR": d, "ORVANE_FAULT_AT": str(fail_at),
           "ORVANE_FAULT_ARM": arm, "ORVANE_FAULT_LOG": log}
    p, _ = start(desk, d, env)
    open(arm, "w").close()
    told = end_with_sigterm(desk, p)
    os.unlink(arm)
    return told


def copy_entries(base, d):
    """Files and folders: the day's backup made by the first run comes along, so the
    saves below make none and their calls are the save's own."""
    for name in os.listdir(base):
        if os.path.isdir(os.path.join(base, name)):
            shutil.copytree(os.path.join(base, name), os.path.join(d, name))
        else:
            shutil.copy2(os.path.join(base, name), os.path.join(d, name))


def fresh_copy(base):
    """The base directory with an emptied note between the two: the save moves the
    second down and removes the file above it."""
    d = tempfile.mkdtemp(prefix="orvane-faults-")
    copy_entries(base, d)
    write_note(d, 2, "")
    write_note(d, 3, NOTES[1])
    return d


def numbered(d):
    return sorted(int(e.split(".")[0]) for e in os.listdir(d) if re.match(r"^\d+\.JTN$", e))


with Desktop() as desk:
    # A program directory as a run leaves it, and leftovers of interrupted saves.
    base = tempfile.mkdtemp(prefix="orvane-faults-base-")
    outside = tempfile.mkdtemp(prefix="orvane-outside-")
    for n, text in enumerate(NOTES, 1):
        write_note(base, n, text)
    os.symlink(os.path.join(outside, "planted"), os.path.join(base, ".jotpad-saving-1.tmp"))
    with open(os.path.join(base, ".JotPad.INI.jotpad-saving.tmp"), "wb") as f:
        f.write(b"half")
    p, _ = start(desk, base)
    check("leftovers of an interrupted save are gone at start",
          sorted(os.listdir(base)) == ["1.JTN", "2.JTN", "Backups", "JOTPAD.JRN", "jotpad"], str(os.listdir(base)))
    end_with_sigterm(desk, p)
    check("nothing made through a planted link", os.listdir(outside) == [], str(os.listdir(outside)))
    settings_before = read(base, "JotPad.INI")
    check("a clean run saves whole settings", whole_settings(settings_before), repr(settings_before))

    # The calls of one shutdown save.
    d = fresh_copy(base)
    log = d + ".log"
    check("a save without faults is quiet", not faulty_run(desk, d, 0, log))
    with open(log) as f:
        calls = [line.split(" ", 2) for line in f.read().splitlines()]
    shutil.rmtree(d, ignore_errors=True)
    os.unlink(log)
    # The save's own calls: files written, put on the disk and renamed into place.
    ops = {op for _, op, _ in calls}
    check("the shim sees the save's calls",
          {"write", "rename"} <= ops and ops & {"fsync", "fdatasync"}, str(calls))
    check("the save removes the file above the notes",
          any(op == "unlink" and path.endswith("/3.JTN") for _, op, path in calls), str(calls))

    for n, op, path in calls:
        what = "call %s (%s %s)" % (n, op, " ".join(os.path.basename(x) for x in path.split(" ")))
        d = fresh_copy(base)
        log = d + ".log"
        told = faulty_run(desk, d, int(n), log)
        texts = [note_text(d, k) for k in range(1, len(NOTES) + 1)]
        settings = read(d, "JotPad.INI")
        check(what + ": the settings file is whole", whole_settings(settings), repr(settings))
        complete = (texts == NOTES and note_text(d, len(NOTES) + 1) is None
                    and all(OURS.match(e) for e in os.listdir(d)))
        check(what + ": the user is told when the save is not complete", told or complete,
              repr(sorted(os.listdir(d))))
        check(what + ": no note file hides behind a gap",
              numbered(d) == list(range(1, len(numbered(d)) + 1)), repr(numbered(d)))
        next_start_loads_every_note(desk, d, what)
        shutil.rmtree(d, ignore_errors=True)
        if os.path.exists(log):
            os.unlink(log)

    # A real full file system: a small tmpfs (needs the right to mount).
    mnt = tempfile.mkdtemp(prefix="orvane-full-")
    size = os.path.getsize(JOTPAD) + 4 * 1024 * 1024
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", mnt],
                       capture_output=True, text=True)
    if r.returncode != 0:
        print("skip: a full file system needs a tmpfs mount here:", r.stderr.strip())
    else:
        try:
            copy_entries(base, mnt)
            # Written by hand, without the program's last line: the save has to write it.
            with open(os.path.join(mnt, "1.JTN"), "wb") as f:
                f.write(NOTES[0].encode())
            p, _ = start(desk, mnt)
            filler = os.path.join(mnt, "filler")
            with open(filler, "wb") as f:
                try:
                    while True:
                        f.write(b"\0" * 65536)
                        f.flush()
                except OSError:
                    pass
            told = end_with_sigterm(desk, p)
            check("full disk: the user is told", told)
            check("full disk: the settings file is the previous one",
                  read(mnt, "JotPad.INI") == settings_before, repr(read(mnt, "JotPad.INI")))
            check("full disk: every note is whole",
                  [note_text(mnt, k) for k in range(1, len(NOTES) + 1)] == NOTES)
            os.unlink(filler)
            next_start_loads_every_note(desk, mnt, "full disk")
            check("full disk: the next start reads the settings as they were",
                  read(mnt, "JotPad.INI") == settings_before, repr(read(mnt, "JotPad.INI")))
        finally:
            subprocess.run(["umount", "-l", mnt])
    os.rmdir(mnt)
    shutil.rmtree(base, ignore_errors=True)
    shutil.rmtree(outside, ignore_errors=True)

tally.finish()
