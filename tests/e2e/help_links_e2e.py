"""The help window's links as a screen reader meets them on the real accessibility bus:
each link of the contents is listed as a link, named by its text, inside the help text,
and its press action follows it: the help scrolls to the topic and the reading point
stands at the topic's heading. In English and, started with LANG=de_DE.UTF-8, in German:
the program opens the help of its language."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check

jotpad = sys.argv[1]
SOURCE = os.environ.get("ORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SYSTEM_PYTHON = "/usr/bin/python3"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_links.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "Orvane Notes"
LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG")
# Per language: LANG, the viewer's caption, the name of its text, the contents' links,
# the link pressed and the first link of the contents.
LANGUAGES = [
    ("en_US.UTF-8", "Orvane Notes Help", "Help text",
     ["Getting started", "The tool bar", "The note list", "The File menu", "Keys",
      "Setting an alarm", "Finding and replacing text", "Copying the program for a friend",
      "The tray icon", "Notes on several computers"], "Keys", "Getting started"),
    ("de_DE.UTF-8", "Orvane Notes-Hilfe", "Hilfetext",
     ["Erste Schritte", "Die Symbolleiste", "Die Notizliste", "Das Menü Datei", "Tasten",
      "Einen Alarm stellen", "Text suchen und ersetzen", "Das Programm für einen Freund kopieren",
      "Das Symbol im Infobereich", "Notizen auf mehreren Rechnern"], "Tasten", "Erste Schritte"),
]

def probe(d, *args):
    try:
        r = subprocess.run([SYSTEM_PYTHON, PROBE, *args], env=d.env, capture_output=True,
                           text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return {"error": "probe timed out"}
    try:
        return json.loads(r.stdout.strip().splitlines()[-1])
    except (IndexError, ValueError):
        return {"error": (r.stderr or "no output")[-400:]}


def links_when(d, help_title, predicate, timeout=30):
    last = {}

    def ready():
        nonlocal last
        last = probe(d, "links", APP, help_title)
        return "links" in last and predicate(last)
    try:
        _wait(ready, timeout, "the help window's links")
    except AssertionError as e:
        print("NOTE: " + str(e) + ": " + json.dumps(last)[:600])
    return last


def link(doc, name):
    return next((l for l in doc.get("links", []) if l["name"] == name), None)


def help_text(doc, text_name):
    return next((t for t in doc.get("texts", []) if t["name"] == text_name), None)


if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

program_dir = tempfile.mkdtemp(prefix="orvane-help-links-")
try:
    for name in os.listdir(os.path.join(SOURCE, "dist")):
        if name.upper().startswith("JOTPAD") and name.upper().endswith(".HLP"):
            shutil.copy(os.path.join(SOURCE, "dist", name), program_dir)
    for lang, help_title, text_name, contents, pressed_name, first in LANGUAGES:
        with Desktop(1280, 800) as d:
            d.start_accessibility_bus()
            env = {k: None for k in LOCALE_VARIABLES}
            env.update({"LANG": lang, "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            prog = d.start_program(jotpad, program_dir, args=["--show-help"], extra_env=env)
            d.wait_window("^%s$" % help_title)
            doc = links_when(d, help_title, lambda doc: link(doc, pressed_name) is not None
                             and help_text(doc, text_name) is not None)

            # Every link of the contents is there, named by its text, inside the help text.
            for name in contents:
                l = link(doc, name)
                check("%s: link %r is listed" % (lang, name), l is not None,
                      [x["name"] for x in doc.get("links", [])][:20])
                if l:
                    check("%s: link %r lies in the help text and can be followed" % (lang, name),
                          l["parent"] == text_name and "Press" in l["actions"] and l["focusable"], l)
            check(lang + ": every link has a name",
                  doc.get("links") and all(l["name"].strip() for l in doc["links"]), doc.get("links"))
            check(lang + ": named anchors are not links", link(doc, "") is None and link(doc, "HLP_MAIN") is None)
            text = help_text(doc, text_name)
            check(lang + ": the help text still reads its text", text is not None and text["count"] > 1000, text)

            # Pressing a link follows it.
            before = link(doc, first)
            pressed = probe(d, "press", APP, help_title, pressed_name)
            check("%s: the link %r is pressed" % (lang, pressed_name), pressed.get("pressed") is True, pressed)
            doc = links_when(d, help_title, lambda doc: help_text(doc, text_name) is not None
                             and help_text(doc, text_name)["at_caret"].startswith(pressed_name), timeout=10)
            text = help_text(doc, text_name)
            check("%s: the reading point stands at the topic %r" % (lang, pressed_name),
                  text is not None and text["at_caret"].startswith(pressed_name), text)
            after = link(doc, first)
            check(lang + ": the help scrolled down to the topic",
                  before and after and after["rect"][1] < before["rect"][1] - 100, (before, after))
            prog.terminate()
            try:
                wait_exit(prog, 30)
            except AssertionError:
                pass
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
