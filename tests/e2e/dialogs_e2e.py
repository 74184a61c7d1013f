"""Dialogs of the real program on a real window manager: what the about window shows, as the
splash and from the Help menu in both looks, and where the focus goes when a dialog or a
message closes (it returns to the window the user was in, never to some note)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
ABOUT = "^About Orvane Notes$"
MESSAGE = "^Orvane Notes$"


def write_note(d, n, text, bounds, updated="199703071405", alarm="000101010101"):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, updated, alarm, "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def note_text(d, n):
    with open(os.path.join(d, "%d.JTN" % n), "rb") as f:
        return f.read().split(b"{*")[0]


class Shot:
    """The screen as the user sees it, read pixel by pixel."""

    def __init__(self, desk, keep_as=None):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=desk.env,
                              capture_output=True, timeout=30, check=True).stdout
        if keep_as:
            desk.screenshot(keep_as)
        # "P6 width height 255" and one whitespace byte before the pixels.
        header, at = [], 0
        while len(header) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            header.append(data[start:at])
        assert header[0] == b"P6" and header[3] == b"255", header
        self.width, self.height = int(header[1]), int(header[2])
        self.pixels = data[at + 1:]

    def rgb(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def dark(self, left, top, right, bottom):
        """Pixels of text (near black) in the rectangle."""
        return sum(1 for y in range(top, bottom) for x in range(left, right)
                   if max(self.rgb(x, y)) < 100)

    def dark_width(self, left, top, right, bottom):
        """How wide the text in the rectangle runs."""
        xs = [x for y in range(top, bottom) for x in range(left, right) if max(self.rgb(x, y)) < 100]
        return max(xs) - min(xs) if xs else 0


def active(desk):
    r = desk.run(["xdotool", "getactivewindow"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def focused(desk):
    r = desk.run(["xdotool", "getwindowfocus", "-f"], check=False)
    return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip() else 0


def settles_on(desk, win, timeout=5):
    try:
        # Settled: still there once the program has stopped asking for it (0.6 s).
        def held():
            if not (active(desk) == win and focused(desk) == win):
                return False
            time.sleep(0.8)
            return active(desk) == win and focused(desk) == win
        _wait(held, timeout, "the focus")
        return True
    except AssertionError:
        return False


def appears(desk, name_regex, timeout=5):
    try:
        return bool(desk.wait_window(name_regex, timeout=timeout))
    except AssertionError:
        return False


def name_of(desk, win):
    return desk.window_name(win) if win else "(none)"


def check_about(desk, win, what, shots, shot_name):
    left, top, _, _ = desk.geometry(win)
    time.sleep(0.5)
    shot = Shot(desk, os.path.join(shots, shot_name) if shots else None)
    at = lambda x, y: shot.rgb(left + x, top + y)
    check(what + ": white background", all(at(x, y) == (255, 255, 255)
                                         for x, y in ((300, 300), (40, 360), (420, 150), (240, 250))),
          [at(300, 300), at(40, 360)])
    check(what + ": red line", all(at(x, 69) == (255, 0, 0) for x in (18, 100, 300, 451)),
          [at(100, 69), at(300, 69)])
    # The title line is plain text; below it the decoded year lines, then the two support texts.
    check(what + ": title line", shot.dark(left + 90, top + 80, left + 380, top + 100) > 30)
    # The year alone is narrow; the copyright line around it is not.
    check(what + ": copyright line", shot.dark_width(left + 90, top + 103, left + 400, top + 120) > 150,
          shot.dark_width(left + 90, top + 103, left + 400, top + 120))
    check(what + ": rights line", shot.dark(left + 90, top + 124, left + 400, top + 145) > 30,
          shot.dark(left + 90, top + 124, left + 400, top + 145))
    check(what + ": first support text", shot.dark(left + 4, top + 168, left + 235, top + 242) > 30,
          shot.dark(left + 4, top + 168, left + 235, top + 242))
    check(what + ": second support text", shot.dark(left + 239, top + 168, left + 464, top + 242) > 30,
          shot.dark(left + 239, top + 168, left + 464, top + 242))


shots = os.environ.get("ORVANE_SCREENSHOTS")
dirs = []
try:
    # -- the splash: a note file with a date that does not exist holds start-up at a message.
    splash_dir = tempfile.mkdtemp(prefix="orvane-e2e-")
    dirs.append(splash_dir)
    write_note(splash_dir, 1, "Shopping list", (360, 60, 360, 260), updated="199713071405")
    with Desktop() as desk:
        p = desk.start_program(JOTPAD, splash_dir)
        box = desk.wait_window(MESSAGE, timeout=30)
        splash = desk.wait_window(ABOUT, timeout=10)
        desk.run(["xdotool", "windowmove", str(box), "0", "0"])
        time.sleep(0.5)
        check_about(desk, splash, "splash", shots, "splash.png")
        # The main window is up before the notes load: answer every message first.
        for _ in range(20):
            boxes = desk.windows(MESSAGE)
            for b in boxes:
                desk.key(b, "Return")
            if not boxes and desk.windows("^Orvane Notes Pro$"):
                break
            time.sleep(0.5)
        main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
        desk.wait_no_window(ABOUT, timeout=10)
        desk.key(main, "alt+f")
        desk.run(["xdotool", "key", "x"])
        check("program with a damaged note ends", wait_exit(p, 20) == 0)

    # -- the Help menu's window and the focus after dialogs and messages.
    d = tempfile.mkdtemp(prefix="orvane-e2e-")
    dirs.append(d)
    write_note(d, 1, "Shopping list\nbread and butter", (360, 60, 360, 260))
    write_note(d, 2, "Call the plumber\nabout the sink", (420, 200, 360, 260))
    write_note(d, 3, "Pay the rent", (480, 340, 360, 260), alarm="209901011200")
    before = {n: note_text(d, n) for n in (1, 2, 3)}
    shutil.copy(os.path.join(os.environ["ORVANE_SOURCE_DIR"], "dist", "JOTPAD.INI"),
                os.path.join(d, "JotPad.INI"))
    with open(os.path.join(d, "JotPad.INI"), "rb") as f:
        settings_before = f.read()
    with Desktop() as desk:
        p = desk.start_program(JOTPAD, d)
        main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
        desk.wait_window("^Shopping list$")
        desk.wait_window(r"^Call the plumber \.\.\.$")
        rent = desk.wait_window("^Pay the rent$")
        time.sleep(1.0)

        for look, key in (("3D look", "3"), ("flat look", "w"), ("3D look again", "3")):
            desk.key(main, "alt+s")
            desk.run(["xdotool", "key", "u", key])
            time.sleep(0.5)
            desk.key(main, "alt+h")
            desk.run(["xdotool", "key", "a"])
            about = desk.wait_window(ABOUT, timeout=10)
            check_about(desk, about, "about window, " + look, shots,
                        "about-%s.png" % look.replace(" ", "-"))
            desk.key(about, "Return")
            desk.wait_no_window(ABOUT, timeout=10)

        # "Could not find": the focus goes back to the Find dialog, so the next Enter searches
        # again instead of breaking a line in a note.
        desk.activate(rent)
        desk.key(main, "ctrl+f")
        find = desk.wait_window("^Find$", timeout=10)
        desk.type(find, "zebra")
        desk.key(find, "Return")
        box = desk.wait_window(MESSAGE, timeout=10)
        desk.key(box, "Return")
        desk.wait_no_window(MESSAGE, timeout=10)
        check("after the message the Find dialog has the focus", settles_on(desk, find),
              name_of(desk, focused(desk)))
        desk.run(["xdotool", "key", "Return"])
        check("Enter after the message searches again", appears(desk, MESSAGE))
        desk.run(["xdotool", "key", "Return"])
        desk.wait_no_window(MESSAGE, timeout=10)
        check("and the focus is back in the Find dialog", settles_on(desk, find),
              name_of(desk, focused(desk)))
        desk.key(find, "Escape")
        desk.wait_no_window("^Find$", timeout=10)

        # Replace All always ends with the message; the Replace dialog gets the focus back.
        desk.key(main, "ctrl+r")
        replace = desk.wait_window("^Replace$", timeout=10)
        desk.type(replace, "zebra")
        desk.key(replace, "alt+a")
        box = desk.wait_window(MESSAGE, timeout=10)
        desk.key(box, "Return")
        desk.wait_no_window(MESSAGE, timeout=10)
        check("after Replace All the Replace dialog has the focus", settles_on(desk, replace),
              name_of(desk, focused(desk)))
        desk.key(replace, "Escape")
        desk.wait_no_window("^Replace$", timeout=10)

        # The alarm dialog from a note's pop-up (Ctrl+A in the note) hands the focus back to
        # that note, whichever way it closes; from the main window, back to the main window.
        for way, keys in (("Set", ["alt+s"]), ("Reset", ["alt+r"]), ("Cancel", ["alt+c"]),
                          ("Esc", ["Escape"])):
            desk.key(rent, "ctrl+a")
            alarm = desk.wait_window(r"^Alarm \[", timeout=10)
            time.sleep(0.3)
            desk.key(alarm, *keys)
            desk.wait_no_window(r"^Alarm \[", timeout=10)
            check("alarm dialog closed with %s: the note has the focus" % way,
                  settles_on(desk, rent), name_of(desk, focused(desk)))
        desk.key(main, "ctrl+a")
        alarm = desk.wait_window(r"^Alarm \[", timeout=10)
        desk.key(alarm, "Escape")
        desk.wait_no_window(r"^Alarm \[", timeout=10)
        check("alarm dialog from the main window: the main window has the focus",
              settles_on(desk, main), name_of(desk, focused(desk)))

        # The user who moves on at once (in the same breath as the key that closes the alarm
        # dialog) keeps the window chosen: another note, the main window by its title bar,
        # another program. The note never takes the focus back from them.
        other_program = desk.spawn(["xmessage", "-geometry", "+900+700", "another program"])
        other = desk.wait_window("^xmessage$", timeout=10)
        time.sleep(0.5)
        shopping = desk.windows("^Shopping list$")[0]
        sx, sy, _, _ = desk.geometry(shopping)
        mx, my, _, _ = desk.geometry(main)
        ox, oy, _, _ = desk.geometry(other)
        for what, (x, y), chosen in (("another note", (sx + 20, sy + 40), shopping),
                                     ("the main window's title bar", (mx + 60, my - 8), main),
                                     ("another program", (ox + 20, oy + 10), other)):
            desk.key(rent, "ctrl+a")
            alarm = desk.wait_window(r"^Alarm \[", timeout=10)
            time.sleep(0.3)
            desk.activate(alarm)
            desk.run(["xdotool", "key", "Escape", "mousemove", str(x), str(y), "click", "1"])
            desk.wait_no_window(r"^Alarm \[", timeout=10)
            check("alarm dialog closed, the user clicked %s: it keeps the focus" % what,
                  settles_on(desk, chosen), name_of(desk, focused(desk)))
        other_program.terminate()
        desk.wait_no_window("^xmessage$", timeout=10)

        # Print from a note's pop-up (Ctrl+P in the note): the print dialog, or the message that
        # there is no printer, hands the focus back to the note.
        desk.key(rent, "ctrl+p")
        asked = _wait(lambda: desk.windows("^Print$") or desk.windows(MESSAGE), 20, "the print dialog")
        time.sleep(0.3)
        desk.key(asked[0], "Escape")
        desk.wait_no_window("^Print$", timeout=10)
        desk.wait_no_window(MESSAGE, timeout=10)
        check("print from the note: the note has the focus again", settles_on(desk, rent),
              name_of(desk, focused(desk)))

        # The font dialog on the stored classic face; OK without a change keeps the font lines.
        desk.key(main, "alt+s")
        desk.run(["xdotool", "key", "f"])
        font = desk.wait_window("^Select Font$", timeout=10)
        time.sleep(0.5)
        if shots:
            desk.screenshot(os.path.join(shots, "font.png"))
        desk.key(font, "Return")
        desk.wait_no_window("^Select Font$", timeout=10)

        desk.key(main, "alt+f")
        desk.run(["xdotool", "key", "x"])
        check("program ends", wait_exit(p, 20) == 0)
    with open(os.path.join(d, "JotPad.INI"), "rb") as f:
        settings_after = f.read()
    check("font dialog confirmed unchanged: the font lines stay",
          settings_after.split(b"\r\n")[10:14] == settings_before.split(b"\r\n")[10:14],
          settings_after.split(b"\r\n")[10:14])
    for n in (1, 2, 3):
        check("note %d kept its text" % n, note_text(d, n) == before[n], note_text(d, n))
finally:
    keep = tally.failed > 0 or bool(os.environ.get("ORVANE_KEEP_OUTPUT"))
    for x in dirs:
        if keep:
            print("kept for inspection:", x)
        else:
            shutil.rmtree(x, ignore_errors=True)

tally.finish()
