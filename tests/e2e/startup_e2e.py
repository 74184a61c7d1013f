"""The program's other ways of starting, with the real executable: the help item of the
desktop menu, a second start while the installer runs, an end requested (SIGTERM)
while a start-up message box is open, and where that box comes up."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from distset import make_distribution
import tally
from tally import check

jotpad, setup = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="orvane-startup-")


def ended_within(proc, seconds):
    try:
        return proc.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        return None


def close_window(d, win):
    """As the window's close button does: the window manager asks the program."""
    d.run(["wmctrl", "-i", "-c", "0x%x" % win], check=False)


def write_note(directory, n, text, trailer):
    with open(os.path.join(directory, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


GOOD = "{*  60  60 300 200119970307140500010101010100000000*}"
BROKEN = "{*  10  10 300 2000199713071405000101010101000000000*}"   # month 13

try:
    with Desktop() as d:
        # The menu's help item: the viewer alone, and the process ends with its window.
        help_dir = os.path.join(work, "help")
        make_distribution(help_dir, jotpad, setup)
        proc = d.spawn([os.path.join(help_dir, "jotpad"), "--show-help"], cwd=help_dir)
        viewer = d.wait_window("^Orvane Notes Help$", timeout=30)
        time.sleep(0.5)
        close_window(d, viewer)
        rc = ended_within(proc, 15)
        check("help item: process ends when its window is closed", rc == 0, "exit %r" % rc)
        if rc is None:
            proc.kill()

        # A second start while the installer runs: the installer comes forward, nothing opens.
        inst_dir = os.path.join(work, "installer")
        make_distribution(inst_dir, jotpad, setup)
        installer = d.spawn([os.path.join(inst_dir, "jotpad"), "SETUP"], cwd=inst_dir)
        setup_win = d.wait_window("^Orvane Notes Pro Setup$", timeout=30)
        welcome = d.wait_window("^Orvane Notes Pro$", timeout=20)
        time.sleep(0.5)
        def installer_windows():
            r = d.run(["xdotool", "search", "--onlyvisible", "--pid", str(installer.pid)], check=False)
            return sorted(int(x) for x in r.stdout.split())
        before = installer_windows()
        second = d.spawn([os.path.join(inst_dir, "jotpad")], cwd=inst_dir)
        rc = ended_within(second, 20)
        check("second start during the installer ends with 0", rc == 0, "exit %r" % rc)
        time.sleep(2)
        after = installer_windows()
        check("no window opened in the installer", after == before,
              [d.window_name(w) or "(no title)" for w in after if w not in before])
        check("installer still runs", installer.poll() is None)
        active = d.run(["xdotool", "getactivewindow"], check=False).stdout.strip()
        check("installer's box in front", active and int(active) == welcome,
              d.window_name(int(active)) if active else "none")
        # Cancel the installation: welcome OK, Cancel at the directory, Yes.
        d.key(welcome, "Return")
        box = d.wait_window("^Orvane Notes Pro$", timeout=20)
        d.key(box, "Escape")
        time.sleep(0.5)
        box = d.wait_window("^Orvane Notes Pro$", timeout=20)
        d.key(box, "alt+y")
        rc = ended_within(installer, 20)
        check("installer cancelled ends with 0", rc == 0, "exit %r" % rc)
        if rc is None:
            installer.kill()

        # SIGTERM while the loader's message box is open: saved and ended once it is answered.
        prog_dir = os.path.join(work, "program")
        os.makedirs(prog_dir)
        write_note(prog_dir, 1, "Keep this note", GOOD)
        write_note(prog_dir, 2, "broken", BROKEN)
        prog = d.start_program(jotpad, prog_dir)
        box = d.wait_window("^Orvane Notes", timeout=30)
        time.sleep(0.5)
        prog.send_signal(signal.SIGTERM)
        time.sleep(0.5)
        for _ in range(2):   # the note's own message, then the one about notes not loaded
            try:
                box = d.wait_window("^Orvane Notes$", timeout=10)
            except AssertionError:
                break
            d.key(box, "Return")
            time.sleep(0.5)
        rc = ended_within(prog, 20)
        check("SIGTERM during a start-up box: the program ends", rc == 0, "exit %r" % rc)
        if rc is None:
            prog.kill()
            prog.wait()
        check("settings saved", os.path.exists(os.path.join(prog_dir, "JotPad.INI")),
              sorted(os.listdir(prog_dir)))
        with open(os.path.join(prog_dir, "1.JTN"), "rb") as f:
            check("loaded note saved", f.read().startswith(b"Keep this note\r\n"))
        check("no journal left", not os.path.exists(os.path.join(prog_dir, "JOTPAD.JRN")),
              sorted(os.listdir(prog_dir)))

    # A start-up box on the screen: centred on the main window, which is shown by then
    # and comes to rest at its stored place (the top-left corner) after the box opened. Then
    # SIGTERM with no one to answer: the box closes by itself, start-up goes on without
    # another box, and the program saves and ends as for any other SIGTERM.
    with Desktop(1600, 1000) as d:
        prog_dir = os.path.join(work, "unanswered")
        os.makedirs(prog_dir)
        write_note(prog_dir, 1, "Keep this note", GOOD)
        write_note(prog_dir, 2, "broken", BROKEN)
        with open(os.path.join(prog_dir, "2.JTN"), "rb") as f:
            broken_before = f.read()
        prog = d.start_program(jotpad, prog_dir)
        box = d.wait_window("^Orvane Notes$", timeout=30)
        main = d.wait_window("^Orvane Notes Pro$", timeout=10)
        time.sleep(1.5)
        bx, by, bw, bh = d.geometry(box)
        mx, my, mw, mh = d.geometry(main)
        # Centred on the main window, moved in where it would leave the screen.
        want_x = max(0, min(d.width - bw, mx + mw // 2 - bw // 2))
        want_y = max(0, min(d.height - bh, my + mh // 2 - bh // 2))
        check("start-up box centred on the main window",
              abs(bx - want_x) <= 4 and abs(by - want_y) <= 24,
              "box at %d,%d %dx%d, main at %d,%d %dx%d" % (bx, by, bw, bh, mx, my, mw, mh))

        prog.send_signal(signal.SIGTERM)
        others = set()
        def box_gone():
            others.update(w for w in d.windows("^Orvane Notes$") if w != box)
            return box not in d.windows("^Orvane Notes$")
        try:
            _wait(box_gone, 5, "the box to close")
            gone = True
        except AssertionError:
            gone = False
        check("SIGTERM, nobody answers: the open start-up box closes", gone)
        deadline = time.monotonic() + 10
        while prog.poll() is None and time.monotonic() < deadline:
            others.update(d.windows("^Orvane Notes$"))
            time.sleep(0.1)
        rc = prog.poll()
        check("and the program ends on its own", rc == 0, "exit %r" % rc)
        if rc is None:
            prog.kill()
            prog.wait()
        check("no further box during the rest of start-up", not others, sorted(others))
        with open(os.path.join(prog_dir, "1.JTN"), "rb") as f:
            check("unanswered: loaded note saved", f.read().startswith(b"Keep this note\r\n"))
        with open(os.path.join(prog_dir, "2.JTN"), "rb") as f:
            check("unanswered: the note that could not be loaded keeps its file", f.read() == broken_before)
        check("unanswered: settings saved", os.path.exists(os.path.join(prog_dir, "JotPad.INI")),
              sorted(os.listdir(prog_dir)))
        check("unanswered: no journal left", not os.path.exists(os.path.join(prog_dir, "JOTPAD.JRN")),
              sorted(os.listdir(prog_dir)))

    # Run from a CD-ROM (an ISO image mounted through FUSE): the question whether to go on
    # comes before the main window, centred on the screen; SIGTERM answers it as Enter would
    # and the program ends without another box.
    tools = ("genisoimage", "fuseiso", "fusermount")
    if not os.path.exists("/dev/fuse") or not all(shutil.which(t) for t in tools):
        print("skipped: the CD-ROM case needs /dev/fuse and", ", ".join(tools))
    else:
        disc = os.path.join(work, "disc")
        os.makedirs(disc)
        shutil.copy2(jotpad, os.path.join(disc, "jotpad"))
        write_note(disc, 1, "On the disc", GOOD)
        image = os.path.join(work, "disc.iso")
        subprocess.run(["genisoimage", "-quiet", "-R", "-o", image, disc], check=True, timeout=120)
        cd = os.path.join(work, "media", "CD")
        os.makedirs(cd)
        subprocess.run(["fuseiso", "-n", image, cd], check=True, timeout=30)
        try:
            _wait(lambda: os.path.exists(os.path.join(cd, "jotpad")), 10, "the mounted disc")
            with Desktop(1600, 1000) as d:
                prog = d.spawn([os.path.join(cd, "jotpad")], cwd=cd, stderr=subprocess.PIPE, text=True)
                box = d.wait_window("^Orvane Notes$", timeout=30)
                time.sleep(1.0)
                check("CD-ROM question before the main window", not d.windows("^Orvane Notes Pro$"))
                bx, by, bw, bh = d.geometry(box)
                check("CD-ROM question centred on the screen",
                      abs(bx + bw // 2 - d.width // 2) <= 4 and abs(by + bh // 2 - d.height // 2) <= 24,
                      "box at %d,%d %dx%d" % (bx, by, bw, bh))
                prog.send_signal(signal.SIGTERM)
                others = set()
                deadline = time.monotonic() + 10
                while prog.poll() is None and time.monotonic() < deadline:
                    others.update(w for w in d.windows("^Orvane Notes$") if w != box)
                    time.sleep(0.1)
                rc = prog.poll()
                check("SIGTERM at the CD-ROM question: the program ends on its own", rc == 0, "exit %r" % rc)
                if rc is None:
                    prog.kill()
                    prog.wait()
                check("no further box after the CD-ROM question", not others, sorted(others))
        finally:
            subprocess.run(["fusermount", "-u", cd], timeout=30)
finally:
    if tally.failed or os.environ.get("ORVANE_KEEP_OUTPUT"):
        print("kept for inspection:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
tally.finish()
