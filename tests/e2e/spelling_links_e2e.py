"""Spelling and links in the real program under a private desktop: a screen reader
hears which words of a note are misspelt (the text attribute invalid:spelling over
AT-SPI) and nothing else, Ctrl+click on a web address hands it to the desktop's handler,
a file: address is handed to nobody, and the note's file is as it was after the run.
The desktop's handler here is a script that writes down what it was given; the personal
word list is the private home's."""
import json
import os
import shutil
import stat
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
TEXT = "Errands\r\nwe recieve file:///etc/hosts and https://example.org/x today"


def note_bytes(text):
    trailer = "{*" + "%4d%4d%4d%4d%1d" % (200, 80, 640, 240, 0) + "202612210900" + "000101010101" + "00000000" + "*}"
    return (text + "\r\n\r\n" + trailer).encode("ascii")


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


def misspelt(doc):
    return [r["text"] for r in doc.get("runs", []) if "invalid:spelling" in r["attributes"]]


def install_handler(home, log):
    """A desktop handler for web, mail and file addresses that notes what it is given."""
    script = os.path.join(home, "handler.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % log)
    os.chmod(script, stat.S_IRWXU)
    apps = os.path.join(home, ".local", "share", "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "orvane-test-handler.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Handler\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/plain;\n" % script)
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for kind in ("x-scheme-handler/http", "x-scheme-handler/https", "text/plain"):
            f.write("%s=orvane-test-handler.desktop\n" % kind)
    return script


def handed(log):
    try:
        with open(log) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def ctrl_click(d, text, boxes, offset):
    # The toolkit places every line's characters at the first line's height: the line
    # is found by counting.
    x, y, w, h = boxes[offset]
    y += text.count("\n", 0, offset) * h
    d.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
    d.run(["xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"])


if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

program_dir = tempfile.mkdtemp(prefix="orvane-spelling-")
try:
    with Desktop() as d:
        d.start_accessibility_bus()
        log = os.path.join(d.home, "handed.txt")
        script = install_handler(d.home, log)
        note = note_bytes(TEXT)
        with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
            f.write(note)
        prog = d.start_program(jotpad, program_dir, extra_env={
            "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LANGUAGE": "en_US", "BROWSER": script})
        d.wait_window("^Orvane Notes Pro$")
        win = d.wait_window(r"^Errands \.\.\.$")

        last = {}

        def marked():
            global last
            last = probe(d, "runs", APP, "Errands ...")
            return misspelt(last)
        try:
            _wait(marked, 40, "the misspelt word")
        except AssertionError:
            pass
        check(last.get("text") == TEXT.replace("\r\n", "\n"), "the reader reads the note's text: %s" % last.get("text"))
        check(misspelt(last) == ["recieve"], "only the misspelt word reads as invalid: %s" % misspelt(last))

        # Ctrl+click on the file address opens nothing; on the web address, the handler.
        text = last.get("text", "")
        boxes = last.get("boxes", [])
        d.activate(win)
        if boxes:
            ctrl_click(d, text, boxes, text.index("file:") + 8)
            ctrl_click(d, text, boxes, text.index("https:") + 10)
        try:
            _wait(lambda: handed(log), 30, "the address handed to the desktop")
        except AssertionError:
            pass
        check(handed(log) == ["https://example.org/x"], "Ctrl+click hands the web address, and only it: %s" % handed(log))

        d.key(win, "ctrl+q")
        try:
            check(wait_exit(prog, 30) == 0, "the program ends normally")
        except AssertionError:
            check(False, "the program ends normally")
        with open(os.path.join(program_dir, "1.JTN"), "rb") as f:
            check(f.read() == note, "the note's file is as it was")
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
