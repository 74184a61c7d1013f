"""`cmake --install` into a fresh prefix: every file of an installed Linux program is
there, the desktop entry and the AppStream data pass their validators, the icons
have their sizes, and the installed program answers from the prefix."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from tally import check, finish  # noqa: E402

BUILD = sys.argv[1]
APP_ID = "com.orvane.Notes"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DATA = ("READ_ME.1ST", "FILE_ID.DIZ", "VENDINFO.DIZ", "3D.BIN", "JOTPAD.INI", "JOTPAD.HLP",
        "JOTPAD_DE.HLP", "1.___", "2.___", "3.___", "4.___")

expected = {"bin/jotpad", "libexec/orvane-notes/setup",
            "share/applications/%s.desktop" % APP_ID,
            "share/metainfo/%s.metainfo.xml" % APP_ID,
            "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
            "share/man/man1/jotpad.1.gz",
            "share/dbus-1/services/%s.service" % APP_ID,
            "share/gnome-shell/search-providers/%s.search-provider.ini" % APP_ID,
            "share/krunner/dbusplugins/%s.desktop" % APP_ID,
            "share/doc/orvane-notes/copyright", "share/doc/orvane-notes/changelog.Debian.gz"}
expected |= {"share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in SIZES}
expected |= {"share/orvane-notes/" + name for name in DATA}

prefix = tempfile.mkdtemp(prefix="orvane-prefix-")
try:
    r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                       capture_output=True, text=True, timeout=120)
    check("cmake --install succeeds", r.returncode == 0, r.stderr)
    found = set()
    for top, _dirs, files in os.walk(prefix):
        for f in files:
            found.add(os.path.relpath(os.path.join(top, f), prefix))
    check("installed files are the expected ones", found == expected,
          "missing %s, extra %s" % (sorted(expected - found), sorted(found - expected)))
    for exe in ("bin/jotpad", "libexec/orvane-notes/setup"):
        check(exe + " is executable", os.access(os.path.join(prefix, exe), os.X_OK))

    desktop = os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)
    r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True, timeout=30)
    check("desktop-file-validate accepts the entry", r.returncode == 0 and not r.stdout.strip(),
          r.stdout + r.stderr)
    entry, group = {}, None
    with open(desktop) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line:
                entry.setdefault(*line.split("=", 1))
    check("menu name", entry.get("Name") == "Orvane Notes", entry.get("Name"))
    check("icon is the installed one", entry.get("Icon") == APP_ID, entry.get("Icon"))
    check("starts the installed program", entry.get("Exec", "").split()[0] == "jotpad", entry.get("Exec"))
    # Activated over the bus where the desktop can, by the plain Exec line elsewhere.
    check("D-Bus activatable", entry.get("DBusActivatable") == "true", entry.get("DBusActivatable"))
    actions = [a for a in entry.get("Actions", "").split(";") if a]
    execs = {}
    with open(desktop) as f:
        group = None
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[Desktop Action "):
                group = line[len("[Desktop Action "):-1]
            elif line.startswith("["):
                group = None
            elif group and line.startswith("Exec="):
                execs[group] = line[len("Exec="):]
    wanted = {"new-note": "jotpad --new", "show-all": "jotpad --show-all", "hide-all": "jotpad --hide-all",
              "Help": "jotpad --show-help"}
    check("the entry's actions and their commands", {a: execs.get(a) for a in actions} == wanted,
          {a: execs.get(a) for a in actions})

    # The bus starts the program of this prefix, under the entry's name.
    service = os.path.join(prefix, "share/dbus-1/services/%s.service" % APP_ID)
    with open(service) as f:
        lines = f.read().splitlines()
    check("the service file names the bus name and the installed program",
          lines == ["[D-BUS Service]", "Name=" + APP_ID, "Exec=" + os.path.join(prefix, "bin/jotpad")], lines)

    # The desktops' searches find the program under its bus name, at the paths it serves.
    def keys(path):
        out = {}
        with open(path) as f:
            for line in f:
                if "=" in line and not line.startswith("#"):
                    k, v = line.rstrip("\n").split("=", 1)
                    out[k] = v
        return out
    provider = keys(os.path.join(prefix, "share/gnome-shell/search-providers/%s.search-provider.ini" % APP_ID))
    check("the GNOME search provider names the entry, the bus name and its path",
          (provider.get("DesktopId"), provider.get("BusName"), provider.get("ObjectPath"), provider.get("Version"))
          == (APP_ID + ".desktop", APP_ID, "/com/orvane/Notes/SearchProvider", "2"), provider)
    runner = keys(os.path.join(prefix, "share/krunner/dbusplugins/%s.desktop" % APP_ID))
    check("the KRunner plugin names the bus name and its path",
          (runner.get("X-Plasma-API"), runner.get("X-Plasma-DBusRunner-Service"),
           runner.get("X-Plasma-DBusRunner-Path")) == ("DBus", APP_ID, "/com/orvane/Notes/KRunner"), runner)

    metainfo = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)
    r = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo],
                       capture_output=True, text=True, timeout=60)
    check("appstreamcli validate accepts the metainfo", r.returncode == 0, r.stdout + r.stderr)
    root = ET.parse(metainfo).getroot()
    check("metainfo id", root.findtext("id") == APP_ID, root.findtext("id"))
    check("metainfo launches the desktop entry",
          root.findtext("launchable") == APP_ID + ".desktop", root.findtext("launchable"))
    check("metainfo has a screenshot", root.find("screenshots/screenshot/image") is not None)
    check("metainfo describes the program", len(ET.tostring(root.find("description"))) > 200)

    for s in SIZES:
        path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID))
        with open(path, "rb") as f:
            head = f.read(24)
        size = struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None
        check("icon %d is a PNG of %dx%d" % (s, s, s), size == (s, s), size)
    svg = ET.parse(os.path.join(prefix, "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID)).getroot()
    check("scalable icon is an SVG on the picture's grid",
          svg.tag.endswith("svg") and svg.get("viewBox") == "0 0 32 32", svg.attrib)

    man = os.path.join(prefix, "share/man/man1/jotpad.1.gz")
    r = subprocess.run(["man", "--warnings", "-l", man], capture_output=True, text=True, timeout=30,
                       env=dict(os.environ, MANPAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8"))
    check("manual page renders without warnings", r.returncode == 0 and not r.stderr.strip(), r.stderr)
    check("manual page tells where the notes are", "orvane-notes/" in r.stdout and "--version" in r.stdout)

    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    r = subprocess.run([os.path.join(prefix, "bin/jotpad"), "--version"], capture_output=True,
                       text=True, timeout=30, env=env)
    check("installed program answers --version", r.returncode == 0 and r.stdout.startswith("Orvane Notes"),
          r.stdout + r.stderr)
finally:
    shutil.rmtree(prefix, ignore_errors=True)
finish()
