"""Every window of the program in English and in German on a 1024x768 screen at 1x and at
twice the scale, and on a larger one at twice the scale: the window lies on the screen, and
each label, button and group box is as large as its text needs (nothing cut off) and its
text lies inside its window. The program writes what it shows through its layout probe
(ORVANE_LAYOUT_PROBE); screenshots go to ORVANE_SHOTS when that names a directory."""
import json
import os
import shutil
import sys
import tempfile
import time

from desktop import Desktop, _wait
import tally
from tally import check

jotpad = sys.argv[1]
SHOTS = os.environ.get("ORVANE_SHOTS")
LANGUAGES = ["en_US.UTF-8", "de_DE.UTF-8"]
# (screen width, height, scale factor)
SCREENS = [(1024, 768, 1), (1024, 768, 2), (1280, 800, 2)]
# The action that opens each window, and the window's object name ("" for a message box).
WINDOWS = [("popSetAlarm", "frmAlarm"), ("mnuEditFind", "dlgFind"), ("mnuEditReplace", "dlgReplace"),
           ("mnuColor", "frmColor"), ("mnuAbout", "frmAbout"), ("mnuDeletedNotes", None),
           ("mnuRestoreBackup", None)]


# The installer's big "V" stands in a cell taller than the window, drawn from above its top.
DESIGNED_PAST_THE_EDGE = {"lblVb", "lblVf"}


def note_bytes(text, bounds, alarm):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "202612311803", alarm, "00000000")
    return (text.replace("\n", "\r\n") + "\r\n\r\n" + trailer).encode()


class Probe:
    def __init__(self, path):
        self.path = path

    def windows(self):
        try:
            with open(self.path) as f:
                return json.load(f)["windows"]
        except (OSError, ValueError, KeyError):
            return []

    def send(self, command):
        with open(self.path + ".do", "a") as f:
            f.write(command + "\n")

    def wait(self, predicate, what, timeout=30):
        box = []

        def found():
            wins = self.windows()
            hit = predicate(wins)
            if hit:
                box.append(hit)
            return hit
        try:
            _wait(found, timeout, what)
        except AssertionError:
            return None
        return box[-1]


def inside(r, outer):
    return r[0] >= outer[0] and r[1] >= outer[1] and r[0] + r[2] <= outer[0] + outer[2] \
        and r[1] + r[3] <= outer[1] + outer[3]


def check_window(tag, w, scale):
    what = "%s %s %r" % (tag, w["name"] or w["class"], w["title"])
    # The frame is read in logical pixels: a side of an odd number of device pixels reads
    # half a pixel larger, rounded up, at twice the scale.
    slack = scale - 1
    frame = w["frame"]
    screen = [w["screen"][0] - slack, w["screen"][1] - slack, w["screen"][2] + 2 * slack, w["screen"][3] + 2 * slack]
    check(what + " lies on the screen", inside(frame, screen), (frame, w["screen"]))
    for c in w["controls"]:
        rect, need = c["rect"], c["need"]
        label = "%s: %s %r" % (what, c["name"] or c["class"], c["text"])
        check(label + " shows its whole text", rect[2] >= need[0] and rect[3] >= need[1],
              "size %dx%d, its text needs %dx%d" % (rect[2], rect[3], need[0], need[1]))
        if c["name"] in DESIGNED_PAST_THE_EDGE:
            continue
        check(label + " lies inside its window", inside(c["textRect"], w["client"]), (c["textRect"], w["client"]))


def shot(d, name):
    if SHOTS and os.path.isdir(SHOTS):
        d.screenshot(os.path.join(SHOTS, name + ".png"))


for lang in LANGUAGES:
    for W, H, scale in SCREENS:
        tag = "%s %dx%d@%dx:" % (lang.split(".")[0], W, H, scale)
        program_dir = tempfile.mkdtemp(prefix="orvane-fit-")
        try:
            # A note of the size a new note gets, with an alarm, so that both labels show.
            with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
                f.write(note_bytes("Shopping\nmilk", (40, 60, 300, 220), "202612312330"))
            probe = Probe(os.path.join(program_dir, "probe.json"))
            env = {"LANG": lang, "LC_ALL": lang, "LANGUAGE": None, "QT_SCALE_FACTOR": str(scale),
                   "ORVANE_LAYOUT_PROBE": probe.path}
            with Desktop(W, H) as d:
                prog = d.start_program(jotpad, program_dir, extra_env=env)
                d.wait_window("^Shopping$", timeout=30)
                start = probe.wait(lambda ws: ws if {"frmMain", "frmNote"} <= {w["name"] for w in ws}
                                   and not any(w["name"] == "frmAbout" for w in ws) else None,
                                   "the main window and the note")
                check(tag + " the main window and the note are shown", start is not None)
                time.sleep(0.5)
                for w in probe.windows():
                    if w["name"] in ("frmMain", "frmNote"):
                        check_window(tag, w, scale)
                shot(d, "fit-main-%s-%s" % (lang[:2], tag[6:-1]))
                for action, name in WINDOWS:
                    before = {(w["name"], w["title"]) for w in probe.windows()}
                    probe.send("trigger " + action)

                    def opened(ws):
                        new = [w for w in ws if (w["name"], w["title"]) not in before
                               and (name is None or w["name"] == name)]
                        return new or None
                    new = probe.wait(opened, "the window of " + action)
                    check("%s %s opens a window" % (tag, action), new is not None)
                    if not new:
                        continue
                    time.sleep(0.6)
                    # Read again once it has settled on the screen.
                    settled = [w for w in probe.windows() if (w["name"], w["title"]) not in before]
                    for w in settled or new:
                        check_window(tag, w, scale)
                    shot(d, "fit-%s-%s-%s" % (action, lang[:2], tag[6:-1]))
                    for w in settled or new:
                        probe.send("close " + w["name"] if w["name"] else "close")
                    probe.wait(lambda ws: ws if not any((w["name"], w["title"]) not in before for w in ws)
                               else None, "the window of %s closed" % action, timeout=15)
                prog.kill()
                prog.wait(timeout=10)

                # The installer: its window, the welcome box, and the box that asks for the place.
                prog = d.start_program(jotpad, program_dir, args=["SETUP"], extra_env=env)
                setup = probe.wait(lambda ws: ws if "frmSetup" in {w["name"] for w in ws}
                                   and len(ws) >= 2 else None, "the installer and its welcome box")
                check(tag + " the installer shows its welcome box", setup is not None)
                time.sleep(0.6)
                for w in probe.windows():
                    check_window(tag + " installer", w, scale)
                shot(d, "fit-setup-%s-%s" % (lang[:2], tag[6:-1]))
                first = {(w["name"], w["title"], tuple(w["frame"])) for w in probe.windows()}
                probe.send("close")
                asked = probe.wait(lambda ws: ws if any((w["name"], w["title"], tuple(w["frame"])) not in first
                                                        and w["name"] != "frmSetup" for w in ws) else None,
                                   "the installer's next box", timeout=15)
                if asked:
                    time.sleep(0.6)
                    for w in probe.windows():
                        if w["name"] != "frmSetup":
                            check_window(tag + " installer", w, scale)
                    shot(d, "fit-setup-input-%s-%s" % (lang[:2], tag[6:-1]))
                prog.kill()
                prog.wait(timeout=10)
        finally:
            shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
