"""D-Bus activation as a desktop uses it: the program installed into a prefix, a session
bus that knows only that prefix's service files, and a call to ActivateAction that makes
the bus start the program; the desktop entry's actions run the same commands from
their Exec lines, for desktops that do not activate over the bus."""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from desktop import Desktop, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
BUILD = os.environ["ORVANE_BINARY_DIR"]
APP_ID = "com.orvane.Notes"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%(tmp)s</listen>
  <servicedir>%(services)s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def desktop_actions(path):
    """The entry's actions: id -> Exec."""
    actions, group = {}, None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[Desktop Action "):
                group = line[len("[Desktop Action "):-1]
            elif line.startswith("["):
                group = None
            elif group and line.startswith("Exec="):
                actions[group] = line[len("Exec="):]
    return actions


def gdbus(desk, method, *args):
    return desk.run(["gdbus", "call", "--session", "--dest", APP_ID, "--object-path", "/com/orvane/Notes",
                     "--method", "org.freedesktop.Application." + method, *args], timeout=60, check=False)


def note_windows(desk):
    return [n for n in (desk.window_name(w) for w in desk.windows(".")) if n != "Orvane Notes Pro"]


prefix = tempfile.mkdtemp(prefix="orvane-bus-prefix-")
work = tempfile.mkdtemp(prefix="orvane-bus-")
try:
    r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True,
                       timeout=120)
    if r.returncode != 0:
        print(r.stdout + r.stderr)
        sys.exit(1)
    services = os.path.join(prefix, "share", "dbus-1", "services")
    config = os.path.join(work, "session.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG % {"tmp": work, "services": services})

    with Desktop(bus_config=config) as desk:
        check("nothing owns the name before the call", not desk.bus_name_owned(APP_ID))
        # The bus starts the program for the call, and the call is carried out in it.
        r = gdbus(desk, "ActivateAction", "new-note", "[<'started by the bus'>]", "{}")
        check("ActivateAction starts the program and answers", r.returncode == 0, r.stdout + r.stderr)
        check("the program owns the name", desk.bus_name_owned(APP_ID))
        check("its main window is up", desk.wait_window("^Orvane Notes Pro$", timeout=30) > 0)
        check("the note of the call is up", desk.wait_window("^started by the bus$", timeout=15) > 0)

        # The entry's actions, run from their Exec lines with the installed program on the path.
        actions = desktop_actions(os.path.join(prefix, "share", "applications", APP_ID + ".desktop"))
        check("the entry offers new-note, show-all, hide-all",
              all(a in actions for a in ("new-note", "show-all", "hide-all")), actions)
        env = dict(desk.env)
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")

        def run_action(name):
            return subprocess.run(shlex.split(actions[name]), env=env, capture_output=True, text=True,
                                  timeout=60)
        r = run_action("hide-all")
        check("Hide All Notes from its Exec line", r.returncode == 0, r.stderr)
        _wait(lambda: not note_windows(desk), 10, "the notes hidden")
        r = run_action("show-all")
        check("Show All Notes from its Exec line", r.returncode == 0, r.stderr)
        _wait(lambda: note_windows(desk) == ["started by the bus"], 10, "the notes shown")
        r = run_action("new-note")
        check("New Note from its Exec line", r.returncode == 0, r.stderr)
        _wait(lambda: len(note_windows(desk)) == 2, 10, "a second note")

        # The program's help comes up from the entry's Help action over the bus too.
        r = gdbus(desk, "ActivateAction", "Help", "[]", "{}")
        check("the Help action is known on the bus", r.returncode == 0, r.stderr)

        main = desk.wait_window("^Orvane Notes Pro$", only_visible=False)
        pid = int(desk.run(["xdotool", "getwindowpid", str(main)]).stdout.strip())
        os.kill(pid, 15)
        _wait(lambda: not os.path.exists("/proc/%d" % pid) or
              open("/proc/%d/stat" % pid).read().split()[2] == "Z", 30, "the program to end")
        notes = os.path.join(desk.home, ".local", "share", "orvane-notes")
        first = os.path.join(notes, "1.JTN")
        check("the installed program kept the note in the user's data directory",
              os.path.exists(first) and open(first, "rb").read().startswith(b"started by the bus\r\n"),
              sorted(os.listdir(notes)) if os.path.isdir(notes) else "no directory")
finally:
    shutil.rmtree(prefix, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)

sys.exit(tally.finish())
