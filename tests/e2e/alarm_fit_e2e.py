"""The alarm dialog on a 1280x800 screen at 1x and at twice the scale, as a screen reader
and the eye meet it: the dialog lies on the screen, every control that takes the focus
or an action lies inside it, and all seven weekdays of the repeat list are shown inside
the list."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, _wait
import tally
from tally import check

jotpad = sys.argv[1]
SYSTEM_PYTHON = "/usr/bin/python3"
WALK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_walk.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP = "Orvane Notes"
DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]
SHOTS = os.environ.get("ORVANE_SHOTS")


def walk(d):
    try:
        r = subprocess.run([SYSTEM_PYTHON, WALK, "dump", APP], env=d.env, capture_output=True,
                           text=True, timeout=60)
        return json.loads(r.stdout.strip().splitlines()[-1])
    except (subprocess.TimeoutExpired, IndexError, ValueError):
        return {}


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1]
            and inner[0] + inner[2] <= outer[0] + outer[2] and inner[1] + inner[3] <= outer[1] + outer[3])


def alarm_window(doc):
    return next((w for w in doc.get("windows", []) if w["name"].startswith("Alarm [")), None)


if not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: no accessibility bus or pyatspi here")
    print("0 passed, 0 failed")
    sys.exit(77)

for scale in (1, 2):
    tag = "1280x800@%dx: " % scale
    program_dir = tempfile.mkdtemp(prefix="orvane-alarm-fit-")
    try:
        trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (40, 60, 320, 220, 0, "202612210900", "000101010101",
                                               "00000000")
        with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
            f.write(("Shopping\r\n\r\n" + trailer).encode())
        with Desktop(1280, 800) as d:
            d.start_accessibility_bus()
            prog = d.start_program(jotpad, program_dir, extra_env={
                "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_SCALE_FACTOR": str(scale)})
            note = d.wait_window("^Shopping$")
            d.key(note, "ctrl+a")
            d.wait_window(r"^Alarm \[", timeout=15)
            time.sleep(0.8)
            doc = {}
            try:
                _wait(lambda: alarm_window(doc.update(walk(d)) or doc) is not None, 30, "the alarm dialog's tree")
            except AssertionError:
                pass
            if SHOTS and os.path.isdir(SHOTS):
                d.screenshot(os.path.join(SHOTS, "alarm-fit-%dx.png" % scale))
            w = alarm_window(doc)
            check(tag + "the alarm dialog is read", w is not None, json.dumps(doc)[:300])
            if w:
                screen = (0, 0, 1280 // scale, 800 // scale)
                check(tag + "the dialog lies on the screen", w["rect"] and inside(w["rect"], screen), w["rect"])
                controls = [n for n in w["nodes"][1:] if (n["focusable"] or n["actions"]) and n["showing"]
                            and n["role"] not in ("list item", "table cell", "menu item")]
                check(tag + "the dialog has its controls", len(controls) >= 12, len(controls))
                for n in controls:
                    check(tag + "%s %r lies inside the dialog" % (n["role"], n["name"]),
                          n["rect"] and inside(n["rect"], w["rect"]), (n["rect"], w["rect"]))
                days = next((n for n in w["nodes"] if n["name"] == "Repeat days"), None)
                check(tag + "the repeat list is read", days is not None)
                for day in DAYS:
                    item = next((n for n in w["nodes"] if n["role"] == "list item" and n["name"] == day), None)
                    check(tag + "%s is shown inside the list, the dialog and the screen" % day,
                          item is not None and days is not None and item["showing"]
                          and inside(item["rect"], days["rect"]) and inside(item["rect"], w["rect"])
                          and inside(item["rect"], screen),
                          (item and item["rect"], days and days["rect"], w["rect"]))
            prog.kill()
            prog.wait(timeout=10)
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
