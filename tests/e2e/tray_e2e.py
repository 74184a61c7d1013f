"""The program's icon in a real XEmbed tray (trayer): it docks when the tray comes up
after the program, its tip counts the notes and names a ringing alarm until the note
is seen, a click hides the notes when all are up and shows them again, and its menu
makes a new note and ends the program; nothing is written to standard error."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check

JOTPAD = sys.argv[1]
SYSTEM_PYTHON = "/usr/bin/python3"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
NOTES = ("^Buy milk$", "^Call Bob$", "^Ring now$")


def note_bytes(text, left, alarm="000101010101"):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (left, 60, 300, 200, 0, "202612210900", alarm, "00000000")
    assert len(trailer) == 53
    return (text + "\r\n\r\n" + trailer).encode("ascii")


def bus_name_owned(d, name):
    r = d.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
               "string:" + name], check=False)
    return "boolean true" in r.stdout


def docked_icon(d):
    """The program's window inside the tray, or None."""
    for panel in d.run(["xdotool", "search", "--class", "trayer"], check=False).stdout.split():
        tree = d.run(["xwininfo", "-id", panel, "-tree"], check=False).stdout
        for line in tree.splitlines():
            m = re.match(r"\s+(0x[0-9a-f]+) .*\(\"jotpad\"", line)
            if m:
                return int(m.group(1), 16)
    return None


def program_windows_outside_notes(d):
    """Every mapped window of the program that is not its main window or a note."""
    tree = d.run(["xwininfo", "-root", "-tree"], check=False).stdout
    names = []
    for line in tree.splitlines():
        m = re.match(r'\s+0x[0-9a-f]+ "(.*)": \("jotpad"', line)
        if m and m.group(1) not in ("Orvane Notes Pro", "Buy milk", "Call Bob", "Ring now"):
            names.append(line.strip())
    return names


def centre(d, win):
    x, y, w, h = d.geometry(win)
    return x + w // 2, y + h // 2


def tip(d, icon, wanted, timeout=20):
    """Hovers the icon until its tool tip reads as wanted; returns the last tip read."""
    last = [""]

    def shown():
        x, y = centre(d, icon)
        d.run(["xdotool", "mousemove", "0", "0"])
        time.sleep(0.3)
        d.run(["xdotool", "mousemove", str(x), str(y)])
        time.sleep(0.2)
        d.run(["xdotool", "mousemove", str(x + 1), str(y)])
        time.sleep(1.5)
        r = subprocess.run([SYSTEM_PYTHON, PROBE, "dump", "Orvane Notes"], env=d.env,
                           capture_output=True, text=True, timeout=60)
        try:
            doc = json.loads(r.stdout.strip().splitlines()[-1])
        except (IndexError, ValueError):
            return False
        for w in doc.get("windows", []):
            if w["role"] == "tool tip":
                last[0] = w["name"]
                if wanted(w["name"]):
                    return True
        return False
    try:
        _wait(shown, timeout, "the tray icon's tool tip")
    except AssertionError:
        pass
    return last[0]


def icon_picture(d, icon):
    path = os.path.join(tempfile.gettempdir(), "orvane-tray-%d.png" % os.getpid())
    d.run(["import", "-window", str(icon), path], check=False)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def badge_pixels(d, icon):
    """Pixels of the alarm badge's red in the icon as the tray shows it."""
    r = subprocess.run(["import", "-window", str(icon), "txt:-"], env=d.env,
                       capture_output=True, text=True, timeout=30)
    return r.stdout.count("srgb(210,20,20)")


if shutil.which("trayer") is None or not os.path.exists(BUS_LAUNCHER) or subprocess.run(
        [SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True).returncode != 0:
    print("SKIP: trayer, the accessibility bus or pyatspi is missing")
    print("0 passed, 0 failed")
    sys.exit(77)

program_dir = tempfile.mkdtemp(prefix="orvane-tray-")
try:
    with Desktop() as d:
        d.spawn([BUS_LAUNCHER, "--launch-immediately"])
        _wait(lambda: bus_name_owned(d, "org.a11y.Bus"), 15, "the accessibility bus")
        # Keep clear of a minute boundary between writing the files and the first tick.
        if time.localtime().tm_sec >= 50:
            time.sleep(61 - time.localtime().tm_sec)
        stamp = time.strftime("%Y%m%d%H%M", time.localtime())
        for n, (text, left, alarm) in enumerate(
                [("Buy milk", 40, "000101010101"), ("Call Bob", 380, "000101010101"),
                 ("Ring now", 720, stamp)], 1):
            with open(os.path.join(program_dir, "%d.JTN" % n), "wb") as f:
                f.write(note_bytes(text, left, alarm))

        # No tray yet: no icon, no window of its own.
        prog = d.start_program(JOTPAD, program_dir, extra_env={
            "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        d.wait_window("^Orvane Notes Pro$")
        for name in NOTES:
            d.wait_window(name)
        time.sleep(2)
        check("without a tray, no window of the program's own beside its main window and notes",
              program_windows_outside_notes(d) == [], program_windows_outside_notes(d))

        # A tray that comes up later gets the icon.
        d.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                 "--width", "120", "--height", "32", "--SetDockType", "true", "--transparent", "false"])
        try:
            icon = _wait(lambda: docked_icon(d), 20, "the icon in the tray")
        except AssertionError:
            icon = None
        check("the icon docks in a tray started after the program", icon is not None)
        if icon is None:
            raise SystemExit(tally.finish())
        _wait(lambda: d.geometry(icon)[2] > 1, 10, "the icon's size")
        check("the icon is drawn", len(set(icon_picture(d, icon))) > 10)

        # The alarm that rang marks the icon and names its note, until the note is seen.
        text = tip(d, icon, lambda t: "Alarm: Ring now" in t)
        check("the tip counts the notes", "3 Notes" in text, repr(text))
        check("the tip names the ringing note", "Alarm: Ring now" in text, repr(text))
        marked = badge_pixels(d, icon)
        marked_picture = icon_picture(d, icon)
        check("the ringing alarm marks the icon", marked > 0, marked)
        ring = d.wait_window("^Ring now$")
        x, y = centre(d, ring)
        d.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        time.sleep(0.5)
        text = tip(d, icon, lambda t: "Alarm" not in t and "3 Notes" in t)
        check("once the note is seen, the tip no longer names it", text.endswith("3 Notes")
              and "Alarm" not in text, repr(text))
        try:
            _wait(lambda: badge_pixels(d, icon) == 0, 10, "the plain icon")
        except AssertionError:
            pass
        check("once the note is seen, the mark is gone",
              badge_pixels(d, icon) == 0 and icon_picture(d, icon) != marked_picture, badge_pixels(d, icon))

        # A click hides the notes when all are up, the next shows them again.
        x, y = centre(d, icon)
        d.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        try:
            _wait(lambda: all(not d.windows(n) for n in NOTES), 15, "the notes hidden")
            hidden = True
        except AssertionError:
            hidden = False
        check("a click on the icon hides the notes when all are shown", hidden)
        check("the main window stays", bool(d.windows("^Orvane Notes Pro$")))
        time.sleep(1.0)   # two clicks in quick succession are a double click
        d.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        try:
            _wait(lambda: all(d.windows(n) for n in NOTES), 15, "the notes back")
            shown = True
        except AssertionError:
            shown = False
        check("the next click shows them again", shown)

        # The menu: New Note makes a note, as the main window's command does.
        d.run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        time.sleep(1.0)
        d.run(["xdotool", "key", "n"])
        try:
            new = d.wait_window(r"^ \.\.\.$", timeout=15)
        except AssertionError:
            new = None
        check("New Note from the tray menu opens a new note", new is not None)
        if new is not None:
            d.type(new, "From the tray")
            d.wait_window("^From the tray$", timeout=10)
        text = tip(d, icon, lambda t: "4 Notes" in t)
        check("the tip follows the count", "4 Notes" in text, repr(text))

        # Exit from the tray menu runs the shutdown: the notes are saved, the program ends.
        x, y = centre(d, icon)
        d.run(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        time.sleep(1.0)
        d.run(["xdotool", "key", "x"])
        try:
            rc = wait_exit(prog, 30)
        except AssertionError:
            rc = None
        check("Exit from the tray menu ends the program", rc == 0, rc)
        err = prog.stderr.read() if prog.stderr else ""
        check("nothing on standard error", err.strip() == "", err[-600:])
        saved = os.path.join(program_dir, "4.JTN")
        check("the notes are saved, the new one with them",
              os.path.exists(saved) and open(saved, "rb").read().startswith(b"From the tray\r\n"),
              sorted(os.listdir(program_dir)))
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
