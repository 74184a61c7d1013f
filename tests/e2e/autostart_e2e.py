"""Start at Login from the Setup menu: the autostart entry it writes validates and,
started as the entry says, starts this program from its awkwardly named directory;
choosing it again removes the entry. The settings file keeps its sixteen lines."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check

JOTPAD = sys.argv[1]


def setup_item(d):
    """Start at Login, from the Setup menu with the keys, as a user would."""
    main = d.wait_window("^Orvane Notes Pro$")
    d.key(main, "alt+s")
    time.sleep(0.3)
    d.run(["xdotool", "key", "l"])
    time.sleep(0.5)


def menu_exit(d):
    main = d.wait_window("^Orvane Notes Pro$")
    d.key(main, "alt+f")
    d.run(["xdotool", "key", "x"])


def settings_lines(directory):
    with open(os.path.join(directory, "JotPad.INI"), "rb") as f:
        return f.read().split(b"\r\n")


for tool in ("gio", "desktop-file-validate"):
    if shutil.which(tool) is None:
        print("SKIP: %s is missing" % tool)
        print("0 passed, 0 failed")
        sys.exit(77)

base = tempfile.mkdtemp(prefix="orvane-autostart-")
program_dir = os.path.join(base, "My \"Notes\" 100% $HOME `id` für")
os.makedirs(program_dir)
program = os.path.join(program_dir, os.path.basename(JOTPAD))
launched = []
try:
    with Desktop() as d:
        entry = os.path.join(d.env["XDG_CONFIG_HOME"], "autostart", "orvane-notes.desktop")
        prog = d.start_program(JOTPAD, program_dir)
        d.wait_window("^Orvane Notes Pro$")
        setup_item(d)
        try:
            _wait(lambda: os.path.isfile(entry), 10, "the autostart entry")
        except AssertionError:
            pass
        check("Start at Login writes the autostart entry", os.path.isfile(entry))
        if os.path.isfile(entry):
            v = d.run(["desktop-file-validate", entry], check=False)
            check("desktop-file-validate accepts it", v.returncode == 0 and not v.stdout.strip(),
                  v.stdout + v.stderr)
        menu_exit(d)
        check("the program ends", wait_exit(prog, 30) == 0)
        first = settings_lines(program_dir)
        check("the settings file keeps its sixteen lines", len(first) == 17 and first[-1] == b"", first)

        # Started as the entry says, it is this program that comes up.
        # The program outlives the launcher; its output goes nowhere, so nothing waits on it.
        wait_exit(d.spawn(["gio", "launch", entry]), 30)
        try:
            main = d.wait_window("^Orvane Notes Pro$", timeout=30)
        except AssertionError:
            main = None
        check("the entry starts the program", main is not None)
        if main is not None:
            pid = int(d.run(["xdotool", "getwindowpid", str(main)]).stdout.strip())
            launched.append(pid)
            check("from its own directory", os.path.realpath("/proc/%d/exe" % pid) == os.path.realpath(program),
                  os.path.realpath("/proc/%d/exe" % pid))
            setup_item(d)
            try:
                _wait(lambda: not os.path.exists(entry), 10, "the entry removed")
            except AssertionError:
                pass
            check("choosing Start at Login again removes the entry", not os.path.exists(entry))
            menu_exit(d)
            try:
                _wait(lambda: not os.path.exists("/proc/%d" % pid) or
                      open("/proc/%d/stat" % pid).read().split()[2] == "Z", 30, "the program's end")
                ended = True
            except AssertionError:
                ended = False
            check("the started program ends", ended)
            check("the settings file is as before", settings_lines(program_dir) == first,
                  settings_lines(program_dir))
finally:
    for pid in launched:
        try:
            if os.path.realpath("/proc/%d/exe" % pid) == os.path.realpath(program):
                os.kill(pid, 9)
        except OSError:
            pass
    shutil.rmtree(base, ignore_errors=True)

tally.finish()
