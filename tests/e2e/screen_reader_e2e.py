"""What a screen reader really says: the Orca screen reader runs on the accessibility bus
beside the real program, and its record of what it spoke is read back. The checkable menu
items are spoken with their kind and state (also after a change), and a match that Find
Next finds in another note is spoken."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import re

from desktop import Desktop, _wait
import tally
from tally import check

jotpad = sys.argv[1]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ORCA = shutil.which("orca")


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612210900", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


class Speech:
    """What Orca spoke, in order, from its debug record. Orca writes the record through a
    buffer and speaks behind the events, so the record is read once Orca has ended."""

    SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*?)' ?\{'established'", re.S)

    def __init__(self, path):
        self.path = path
        self.lines = []

    def read(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            self.lines = self.SPOKEN.findall(f.read())

    def at(self, text, after=-1):
        """Where text was spoken after the given place, or -1."""
        return next((i for i, s in enumerate(self.lines) if i > after and s == text), -1)


def keys(d, *names, pause=0.6):
    for k in names:
        d.run(["xdotool", "key", k])
        time.sleep(pause)


def open_setup_menu(d, win):
    """Alt+S, pressed at a pace the screen reader keeps up with: each key passes through it."""
    d.activate(win)
    time.sleep(0.5)
    d.run(["xdotool", "keydown", "alt"])
    time.sleep(0.3)
    d.run(["xdotool", "key", "s"])
    time.sleep(0.3)
    d.run(["xdotool", "keyup", "alt"])
    time.sleep(1.5)


def main():
    program_dir = tempfile.mkdtemp(prefix="orvane-orca-")
    try:
        with Desktop(1280, 800) as d:
            d.start_accessibility_bus()
            record = os.path.join(d.home, "orca-speech.out")
            speech = Speech(record)
            orca_log = open(os.path.join(d.home, "orca-stderr.txt"), "w")
            # No speech server: Orca records what it would say. Its attempt to start one
            # can hang, so it is given a command that refuses at once.
            orca_env = dict(d.env, SPEECHD_CMD="/bin/false")
            orca = d.spawn([ORCA, "--debug-file", record], stdout=orca_log, stderr=orca_log, env=orca_env)
            # Orca's record grows while it starts; it is ready once it stops growing.
            def settled(last=[-1]):
                size = os.path.getsize(record) if os.path.exists(record) else 0
                ready, last[0] = size > 0 and size == last[0], size
                return ready
            try:
                _wait(settled, 30, "the screen reader")
            except AssertionError:
                pass
            write_note(program_dir, 1, "Shopping\nmilk", (400, 100, 320, 220))
            write_note(program_dir, 2, "Call Bob", (760, 100, 320, 220))
            d.start_program(jotpad, program_dir, extra_env={
                "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
            main_win = d.wait_window("^Orvane Notes Pro$")
            d.wait_window("^Shopping$")
            time.sleep(3)

            # The Setup menu: the two looks read as radio buttons, the marks as check boxes.
            open_setup_menu(d, main_win)
            keys(d, "Right", "Down", "Left", "Down", "Down", "Down")
            time.sleep(2)

            # Switched off from the menu, Show Hints is spoken unchecked the next time.
            keys(d, "Up", "Return")
            time.sleep(2)
            open_setup_menu(d, main_win)
            keys(d, "Down", "Down")
            time.sleep(2)
            keys(d, "Escape", "Escape")

            # Find Next finds the text in another note: the match is spoken.
            d.key(main_win, "ctrl+f")
            find = d.wait_window("^Find$", timeout=10)
            time.sleep(1)
            d.type(find, "milk")
            d.run(["xdotool", "key", "Return"])
            time.sleep(3)

            orca.terminate()
            try:
                orca.wait(timeout=15)
            except subprocess.TimeoutExpired:
                orca.kill()
            speech.read()
            check("the screen reader ran and spoke", speech.lines, open(os.path.join(d.home, "orca-stderr.txt")).read()[-800:])
            said = speech.lines
            check("the main window is spoken as a named frame", speech.at("Orvane Notes Pro frame.") >= 0, said)
            check("a look is spoken as a radio button with its state",
                  speech.at("not selected radio button") >= 0 and speech.at("selected radio button") >= 0, said)
            checked = speech.at("Show Hints check box checked.")
            check("Show Hints is spoken as a checked check box", checked >= 0, said)
            check("Show Date/Time/Alarm is spoken as a checked check box",
                  speech.at("Show Date/Time/Alarm check box checked.") >= 0, said)
            check("Show Hints is spoken unchecked once switched off",
                  speech.at("Show Hints check box not checked.", after=checked) > checked, said)
            check("the match Find Next finds is spoken", any("Found in Shopping: milk" in s for s in said), said)
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)


if not ORCA or not os.path.exists(BUS_LAUNCHER):
    print("SKIP: no screen reader or accessibility bus here")
    print("0 passed, 0 failed")
    sys.exit(77)
main()
tally.finish()
