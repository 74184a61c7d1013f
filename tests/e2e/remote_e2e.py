"""Commands to the running program from the command line and over the session bus:
a new note from an argument and from standard input, the list, find, hide, show and
toggle, a text over the limit refused, and a first command that starts the program."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
MAIN = "^Orvane Notes Pro$"


def program_dir():
    d = tempfile.mkdtemp(prefix="orvane-remote-")
    shutil.copy2(JOTPAD, d)
    return d


def call(desk, d, *args, stdin=None):
    return subprocess.run([os.path.join(d, os.path.basename(JOTPAD)), *args], env=desk.env,
                          input=stdin, capture_output=True, text=True, timeout=90)


def note_windows(desk):
    return [desk.window_name(w) for w in desk.windows(".") if desk.window_name(w) != "Orvane Notes Pro"]


def active_name(desk):
    r = desk.run(["xdotool", "getactivewindow", "getwindowname"], check=False)
    return r.stdout.strip()


def quit_program(desk):
    """Ends the running copy as a logout does (SIGTERM saves), found by its main window."""
    main = desk.wait_window(MAIN, only_visible=False)
    pid = int(desk.run(["xdotool", "getwindowpid", str(main)]).stdout.strip())
    os.kill(pid, 15)
    _wait(lambda: not os.path.exists("/proc/%d" % pid) or
          open("/proc/%d/stat" % pid).read().split()[2] == "Z", 30, "the program to end")


def read(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return f.read()


def gdbus(desk, method, *args):
    return desk.run(["gdbus", "call", "--session", "--dest", "com.orvane.Notes",
                     "--object-path", "/com/orvane/Notes",
                     "--method", "org.freedesktop.Application." + method, *args], check=False)


with Desktop() as desk:
    d = program_dir()
    # No copy runs: the command starts one, which stays, and the caller ends.
    r = call(desk, d, "--new", "hello from the shell")
    check("--new with no copy running ends with 0", r.returncode == 0, (r.returncode, r.stderr))
    check("the started program shows its main window", desk.wait_window(MAIN, timeout=30) > 0)
    w = desk.wait_window("^hello from the shell$", timeout=15)
    _wait(lambda: active_name(desk) == "hello from the shell", 10, "the new note in front")
    check("the new note is in front", active_name(desk) == "hello from the shell", active_name(desk))
    # The caret is at the end: what is typed next follows the text.
    desk.run(["xdotool", "type", "--delay", "20", "!"])
    check("the caret is at the text's end", desk.wait_window(r"^hello from the shell!$", timeout=10) > 0)

    r = call(desk, d, "--new", "-", stdin="from standard input\nsecond line\n")
    check("--new - ends with 0", r.returncode == 0, (r.returncode, r.stderr))
    check("a note of standard input", desk.wait_window(r"^from standard input \.\.\.$", timeout=15) > 0)

    r = call(desk, d, "--list")
    check("--list ends with 0", r.returncode == 0, r.stderr)
    check("--list gives number and caption per note",
          r.stdout == "1\thello from the shell!\n2\tfrom standard input ...\n", repr(r.stdout))

    r = call(desk, d, "--find", "SECOND LINE")
    check("--find ends with 0 when a note holds the text", r.returncode == 0, r.stderr)
    check("--find names the note", r.stdout == "2\tfrom standard input ...\n", repr(r.stdout))
    _wait(lambda: active_name(desk) == "from standard input ...", 10, "the found note in front")
    # The match is selected: typing replaces it.
    desk.run(["xdotool", "type", "--delay", "20", "2nd row"])
    time.sleep(0.5)
    r = call(desk, d, "--find", "2nd row")
    check("the match was selected", r.returncode == 0, (r.stdout, r.stderr))
    r = call(desk, d, "--find", "second line")
    check("--find ends with 1 when none holds the text", r.returncode == 1 and r.stdout == "",
          (r.returncode, r.stdout, r.stderr))

    # Over the limit: refused, nothing made, nothing cut.
    r = call(desk, d, "--new", "-", stdin="x" * 32768)
    check("a text over the limit is refused with 1", r.returncode == 1 and "too long" in r.stderr,
          (r.returncode, r.stderr))
    r = call(desk, d, "--new", "a" * 32767 + "\u00e9")
    check("an argument over the limit is refused with 1", r.returncode == 1 and "32768" in r.stderr,
          (r.returncode, r.stderr))
    r = call(desk, d, "--new", "two", "words")
    check("a bad call ends with 2 and the usage", r.returncode == 2 and "--help" in r.stderr, r.stderr)
    check("still two notes", call(desk, d, "--list").stdout.count("\n") == 2)

    # Hide, show, toggle.
    r = call(desk, d, "--hide-all")
    check("--hide-all ends with 0", r.returncode == 0, r.stderr)
    _wait(lambda: not note_windows(desk), 10, "the notes hidden")
    r = call(desk, d, "--toggle")
    check("--toggle with every note hidden shows them", r.returncode == 0, r.stderr)
    _wait(lambda: len(note_windows(desk)) == 2, 10, "the notes shown")
    call(desk, d, "--toggle")
    _wait(lambda: not note_windows(desk), 10, "the notes hidden by --toggle")
    check("--toggle with notes shown hides them", not note_windows(desk), note_windows(desk))
    call(desk, d, "--show-all")
    _wait(lambda: len(note_windows(desk)) == 2, 10, "the notes shown by --show-all")
    check("--show-all shows every note", len(note_windows(desk)) == 2, note_windows(desk))

    main = desk.wait_window(MAIN)
    desk.run(["xdotool", "windowminimize", "--sync", str(main)], check=False)
    _wait(lambda: not desk.windows(MAIN), 10, "the main window minimised")
    r = call(desk, d, "--main-window")
    check("--main-window ends with 0", r.returncode == 0, r.stderr)
    check("--main-window restores it", _wait(lambda: desk.windows(MAIN), 10, "the main window back"))

    # While a dialog box waits for an answer, a command is refused, not carried out under it.
    first = desk.wait_window("^hello from the shell!$")
    desk.key(first, "ctrl+a")
    alarm = desk.wait_window(r"^Alarm \[", timeout=10)
    r = call(desk, d, "--new", "under a dialog")
    check("a command while a dialog waits is refused with 1",
          r.returncode == 1 and "dialog" in r.stderr, (r.returncode, r.stderr))
    desk.key(alarm, "Escape")
    desk.wait_no_window(r"^Alarm \[", timeout=10)
    check("no note was made under the dialog", call(desk, d, "--list").stdout.count("\n") == 2)

    # The same commands over the session bus, as the desktop calls them.
    r = gdbus(desk, "ActivateAction", "hide-all", "[]", "{}")
    check("ActivateAction hide-all answers", r.returncode == 0, r.stderr)
    _wait(lambda: not note_windows(desk), 10, "the notes hidden over the bus")
    r = gdbus(desk, "ActivateAction", "toggle", "[]", "{}")
    _wait(lambda: len(note_windows(desk)) == 2, 10, "the notes shown by toggle over the bus")
    r = gdbus(desk, "ActivateAction", "new-note", "[]", "{}")
    check("ActivateAction new-note answers", r.returncode == 0, r.stderr)
    _wait(lambda: call(desk, d, "--list").stdout.count("\n") == 3, 10, "a third note")
    r = gdbus(desk, "ActivateAction", "no-such-action", "[]", "{}")
    check("an unknown action is an error", r.returncode != 0 and "InvalidArgs" in r.stderr, r.stderr)
    text_file = os.path.join(desk.home, "shopping.txt")
    with open(text_file, "w") as f:
        f.write("Shopping\nbread\n")
    r = gdbus(desk, "Open", "['file://%s']" % text_file, "{}")
    check("Open answers", r.returncode == 0, r.stderr)
    check("Open makes a note of the file", desk.wait_window("^Shopping$", timeout=10) > 0)
    r = gdbus(desk, "Activate", "{}")
    check("Activate answers", r.returncode == 0, r.stderr)

    # A plain second start keeps its meaning.
    r = call(desk, d)
    check("a plain second start ends with 0", r.returncode == 0, r.stderr)

    quit_program(desk)
    names = sorted(n for n in os.listdir(d) if n.endswith(".JTN"))
    # The empty note of new-note is removed at exit, as an emptied note is.
    check("three note files after the quit", names == ["1.JTN", "2.JTN", "3.JTN"], names)
    check("note 1 as typed", read(d, "1.JTN").startswith(b"hello from the shell!\r\n\r\n{*"), read(d, "1.JTN")[:40])
    check("note 2 from standard input, its match replaced",
          read(d, "2.JTN").startswith(b"from standard input\r\n2nd row\r\n\r\n{*"), read(d, "2.JTN")[:60])
    check("note 3 from the opened file", read(d, "3.JTN").startswith(b"Shopping\r\nbread\r\n"), read(d, "3.JTN")[:40])
    check("no note holds the refused text", all(b"xxxxxxxx" not in read(d, n) and b"aaaaaaaa" not in read(d, n)
                                               for n in names))

    # Over the limit with no copy running: nothing starts, nothing is written.
    before = sorted(os.listdir(d))
    r = call(desk, d, "--new", "-", stdin="y" * 40000)
    check("refused before starting anything", r.returncode == 1 and "too long" in r.stderr, r.stderr)
    time.sleep(1)
    check("no program was started", not desk.windows(MAIN, only_visible=False))
    check("no file was written", sorted(os.listdir(d)) == before, sorted(os.listdir(d)))

    # The 100-note limit: New's own message, exit status 1, no note and no box.
    full = program_dir()
    for n in range(1, 101):
        with open(os.path.join(full, "%d.JTN" % n), "wb") as f:
            f.write(b"note %d\r\n" % n)
    r = call(desk, full, "--list")
    check("a first --list starts the program and lists its 100 notes",
          r.returncode == 0 and r.stdout.count("\n") == 100, (r.returncode, r.stdout[-40:], r.stderr))
    _wait(lambda: len(desk.windows(".")) == 101, 30, "the 100 notes and the main window")
    windows_before = len(desk.windows("."))
    r = call(desk, full, "--new", "one too many")
    check("the 101st note is refused with 1 and New's message",
          r.returncode == 1 and r.stderr == "The maximum number of Notes has been reached.\n",
          (r.returncode, r.stderr))
    time.sleep(0.5)
    check("no window came up for it", len(desk.windows(".")) == windows_before)
    quit_program(desk)
    check("no 101st file", not os.path.exists(os.path.join(full, "101.JTN")))
    check("no note holds the refused text",
          all(b"one too many" not in read(full, "%d.JTN" % n) for n in range(1, 101)))

sys.exit(tally.finish())
