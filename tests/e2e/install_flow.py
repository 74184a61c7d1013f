"""From the distribution directory: setup, the installer dialogue, the installed
program with its menu entries and its four sample notes."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from distset import make_distribution, main_window_built, LISTED, SAMPLES
import tally
from tally import check_that as check

SKIP = 77


def window_pid(d, win):
    r = d.run(["xdotool", "getwindowpid", str(win)], check=False)
    return int(r.stdout.strip()) if r.stdout.strip() else None


def answer_box(d, keys, timeout=20):
    """The installer's boxes carry the product name; the active one gets the keys."""
    win = d.wait_window("^Orvane Notes Pro$", timeout=timeout)
    d.key(win, *keys)
    return win


if not main_window_built():
    print("skipped: the notes program has no start-up into installation mode yet")
    print("0 passed, 0 failed")
    sys.exit(SKIP)

jotpad, setup = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="orvane-install-")
dist = os.path.join(work, "dist")
missing = make_distribution(dist, jotpad, setup)
check(missing in ([], ["JOTPAD.HLP"]), "distribution complete, missing: %r" % missing)
installer_pid = None

with Desktop() as d:
    try:
        target = os.path.join(d.home, "My Notes")
        # The installer inherits setup's output, so no pipes here: they would stay
        # open as long as the installer runs.
        r = subprocess.run([os.path.join(dist, "setup")], cwd=dist, env=d.env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=20)
        check(r.returncode == 0, "setup ends at once with 0")
        main = d.wait_window("^Orvane Notes Pro Setup$", timeout=30)
        installer_pid = window_pid(d, main)
        time.sleep(1)
        d.screenshot(os.path.join(work, "installer.png"))
        welcome = answer_box(d, ["Return"])           # welcome
        _wait(lambda: welcome not in d.windows("^Orvane Notes Pro$"), 20, "the welcome box to close")
        box = answer_box(d, ["ctrl+a"])               # the input box
        d.type(box, target + "/")
        d.key(box, "Return")
        d.wait_no_window("^Orvane Notes Pro Setup$", timeout=30)

        for name in LISTED + SAMPLES:
            if name in missing:
                continue
            check(os.path.exists(os.path.join(target, name)), "installed " + name)
        for n in range(1, 5):
            check(os.path.exists(os.path.join(target, "%d.JTN" % n)), "note %d.JTN" % n)
        check(os.access(os.path.join(target, "jotpad"), os.X_OK), "installed jotpad is executable")
        apps = os.path.join(d.home, ".local", "share", "applications")
        item = os.path.join(apps, "orvane-technology-orvane-notes-pro.desktop")
        check(os.path.exists(item), "menu item written")
        if os.path.exists(item):
            with open(item) as f:
                check('Exec="%s/jotpad"' % target in f.read(), "menu item starts the installed program")
        check(os.path.exists(os.path.join(d.home, ".config", "menus", "applications-merged",
                                          "orvane-technology.menu")), "menu folder written")

        prog = d.spawn([os.path.join(target, "jotpad")], cwd=d.home)
        # Each sample note is longer than a caption, so its title ends in " ...".
        for title in (r"^Welcome to Orvane Notes! \.\.\.$", r"^Keys worth knowing \.\.\.$",
                      r"^Alarms \.\.\.$", r"^Tips \.\.\.$"):
            try:
                d.wait_window(title, timeout=30)
                check(True, title)
            except AssertionError as e:
                check(False, str(e))
        d.screenshot(os.path.join(work, "installed.png"))
    except AssertionError as e:
        check(False, str(e))
    finally:
        # The installer was started by setup on its own, outside our process tree.
        if installer_pid and d.windows("^Orvane Notes Pro Setup$"):
            try:
                os.kill(installer_pid, 9)
            except ProcessLookupError:
                pass

if not tally.failed:
    shutil.rmtree(work, ignore_errors=True)
else:
    print("screenshots and files kept in", work)
tally.finish()
