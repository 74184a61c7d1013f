"""Windows as they come up on a real desktop, at 1x and at twice the scale: the help
viewer and the installer's boxes fit the screen, the input box is as wide as it was
asked to be and sits centred, the alarm dialog fits. Screenshots go to ORVANE_SHOTS
when that names a directory."""
import os
import shutil
import sys
import tempfile
import time

from desktop import Desktop, wait_exit
import tally
from tally import check_that as check

jotpad = sys.argv[1]
SOURCE = os.environ.get("ORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SHOTS = os.environ.get("ORVANE_SHOTS")

# (screen width, height, scale factor)
SCREENS = [(1280, 800, 1), (1280, 800, 2), (1920, 1080, 2)]


def shot(d, name):
    if SHOTS and os.path.isdir(SHOTS):
        d.screenshot(os.path.join(SHOTS, name + ".png"))


def frame_of(d, win):
    """Client geometry from the X server, grown by the window manager's frame."""
    x, y, w, h = d.geometry(win)
    out = d.run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"], check=False).stdout
    left = right = top = bottom = 0
    if "=" in out:
        left, right, top, bottom = [int(v) for v in out.split("=")[1].split(",")]
    return x - left, y - top, w + left + right, h + top + bottom


def on_screen(d, win, W, H):
    x, y, w, h = frame_of(d, win)
    return x >= 0 and y >= 0 and x + w <= W and y + h <= H, (x, y, w, h)


def note_bytes(text, left):
    trailer = ("{*" + "%4d%4d%4d%4d%1d" % (left, 60, 320, 220, 0)
               + "202612210900" + "000101010101" + "00000000" + "*}")
    return (text + "\r\n\r\n" + trailer).encode("ascii")


for W, H, scale in SCREENS:
    tag = "%dx%d@%dx" % (W, H, scale)
    env = {"QT_SCALE_FACTOR": str(scale)}
    program_dir = tempfile.mkdtemp(prefix="orvane-layout-")
    try:
        shutil.copy(os.path.join(SOURCE, "dist", "JOTPAD.HLP"), program_dir)
        with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
            f.write(note_bytes("Shopping", 320))
        with Desktop(W, H) as d:
            # The help viewer, as the desktop menu's help item starts it.
            prog = d.start_program(jotpad, program_dir, args=["--show-help"], extra_env=env)
            win = d.wait_window("^Orvane Notes Help$")
            time.sleep(0.8)
            fits, g = on_screen(d, win, W, H)
            check(fits, "%s: the help viewer fits the screen: %s" % (tag, g))
            shot(d, "help-" + tag)
            d.key(win, "Escape")
            try:
                check(wait_exit(prog, 15) == 0, "%s: Esc closes the help viewer" % tag)
            except AssertionError:
                check(False, "%s: Esc closes the help viewer" % tag)

            # The installer's welcome box and input box.
            prog = d.start_program(jotpad, program_dir, args=["SETUP"], extra_env=env)
            d.wait_window("^Orvane Notes Pro Setup$")
            box = d.wait_window("^Orvane Notes Pro$")
            time.sleep(0.8)
            x, y, w, h = frame_of(d, box)
            check(abs(x + w / 2 - W / 2) <= 12 and abs(y + h / 2 - H / 2) <= 40,
                  "%s: the welcome box is centred: %s" % (tag, (x, y, w, h)))
            shot(d, "welcome-" + tag)
            d.key(box, "Return")
            time.sleep(0.5)
            box = d.wait_window("^Orvane Notes Pro$")
            time.sleep(0.8)
            fits, (x, y, w, h) = on_screen(d, box, W, H)
            check(fits, "%s: the input box fits the screen: %s" % (tag, (x, y, w, h)))
            check(w >= min(460 * scale, W - 20), "%s: the input box is 460 wide: %d" % (tag, w))
            check(abs(x + w / 2 - W / 2) <= 12, "%s: the input box is centred: %s" % (tag, (x, y, w, h)))
            d.type(box, "/home/annabelle.whitfield/Documents/Programs/JOTPAD")
            shot(d, "input-" + tag)
            prog.kill()
            prog.wait(timeout=10)

            # The alarm dialog, also at twice the scale on an 800-pixel screen.
            prog = d.start_program(jotpad, program_dir, extra_env=env)
            note = d.wait_window("^Shopping$")
            d.key(note, "ctrl+a")
            alarm = d.wait_window(r"^Alarm \[")
            time.sleep(0.8)
            fits, g = on_screen(d, alarm, W, H)
            check(fits, "%s: the alarm dialog fits the screen: %s" % (tag, g))
            shot(d, "alarm-" + tag)
            d.key(alarm, "Escape")
            prog.kill()
            prog.wait(timeout=10)
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
