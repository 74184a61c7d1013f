"""The real program in the user's language: started with LANG=de_DE.UTF-8 (the C
library's German locale need not be generated), its main window's menus and buttons
read in German over the accessibility bus; with LANG=en_US.UTF-8 they read in English."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check_that as check

jotpad = sys.argv[1]
SYSTEM_PYTHON = "/usr/bin/python3"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "Orvane Notes"
LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG")


def probe(d, *args, timeout=60):
    try:
        r = subprocess.run([SYSTEM_PYTHON, PROBE, *args], env=d.env, capture_output=True,
                           text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"error": "probe timed out"}
    lines = r.stdout.strip().splitlines()
    try:
        return json.loads(lines[-1])
    except (IndexError, ValueError):
        return {"error": (r.stderr or "no output")[-400:]}


def main_window(doc):
    for w in doc.get("windows", []):
        if w["name"] == "Orvane Notes Pro":
            return w
    return None


def names(w, *roles):
    return [n["name"] for n in w["nodes"] if n["role"] in roles] if w else []




def run_in(d, lang, titles, exit_button, absent):
    """Starts the program with LANG=lang alone and reads its main window."""
    program_dir = tempfile.mkdtemp(prefix="orvane-lang-")
    try:
        env = {k: None for k in LOCALE_VARIABLES}
        env.update({"LANG": lang, "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        prog = d.start_program(jotpad, program_dir, extra_env=env)
        d.wait_window("^Orvane Notes Pro$")
        last = {}

        def ready():
            nonlocal last
            last = probe(d, "dump", APP)
            return len(names(main_window(last), "push button")) >= 6 and \
                all(t in names(main_window(last), "menu item", "menu") for t in titles)
        try:
            _wait(ready, 40, "the menus in the accessibility tree")
        except AssertionError as e:
            print("NOTE: " + str(e) + ": " + json.dumps(last)[:800])
        w = main_window(last)
        menus = names(w, "menu item", "menu")
        print("%s: the menus read %s" % (lang, menus))
        for t in titles:
            check(t in menus, "%s: menu %r" % (lang, t))
        for t in absent:
            check(t not in menus, "%s: no menu %r" % (lang, t))
        buttons = names(w, "push button")
        check(exit_button in buttons, "%s: the exit button reads %r: %s" % (lang, exit_button, buttons))
        r = probe(d, "press", APP, exit_button)
        check(r.get("pressed") is True, "%s: the exit button's press action ran: %s" % (lang, r))
        try:
            check(wait_exit(prog, 30) == 0, "%s: the program ends normally" % lang)
        except AssertionError:
            check(False, "%s: the program ends normally" % lang)
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)


if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

with Desktop() as d:
    d.start_accessibility_bus()
    run_in(d, "de_DE.UTF-8", ["Datei", "Einstellungen", "Hilfe", "Neue Notiz", "Alle anzeigen"],
           "Beenden", ["File", "Setup", "Help"])
    run_in(d, "en_US.UTF-8", ["File", "Setup", "Help", "New Note", "Show All"],
           "Exit", ["Datei", "Einstellungen"])

tally.finish()
