"""Two real Syncthing instances that keep two notes directories in step over the loopback
interface, and what the end-to-end tests of synchronisation read and do with them."""
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import time
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

from desktop import wait_exit, _wait

SYNCTHING = shutil.which("syncthing")
API_KEY = "orvane-notes-test-key"
FOLDER = "notes"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_note(d, n, text, bounds):
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (*bounds, 0, "199703071405", "000101010101", "00000000")
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(("\r\n".join(text.split("\n")) + "\r\n\r\n" + trailer).encode())


def note_texts(d):
    """The text of every note file and conflict copy in d."""
    texts = []
    for path in sorted(glob.glob(os.path.join(d, "*.JTN"))):
        with open(path, "rb") as f:
            raw = f.read().decode("utf-8", "replace")
        lines = raw.split("\r\n")
        texts.append("\n".join(lines[:-2]) if len(lines) >= 2 else raw)
    return texts


def numbered(d):
    """The texts of 1.JTN, 2.JTN ... as a start loads them."""
    texts = []
    n = 1
    while os.path.exists(os.path.join(d, "%d.JTN" % n)):
        with open(os.path.join(d, "%d.JTN" % n), "rb") as f:
            texts.append("\n".join(f.read().decode("utf-8", "replace").split("\r\n")[:-2]))
        n += 1
    return texts


class Syncthing:
    def __init__(self, desk, name, root):
        self.desk = desk
        self.home = os.path.join(root, "st-" + name)
        self.gui_port = free_port()
        self.sync_port = free_port()
        out = subprocess.run([SYNCTHING, "generate", "--home=" + self.home], capture_output=True,
                             text=True, timeout=60, check=True)
        self.device = re.search(r"Device ID: (\S+)", out.stdout + out.stderr).group(1)
        self.proc = None

    def configure(self, folder, peer, peer_address):
        path = os.path.join(self.home, "config.xml")
        tree = ET.parse(path)
        root = tree.getroot()
        # The generated folder keeps the defaults of every setting not named here.
        fol = root.find("folder")
        for f in root.findall("folder")[1:]:
            root.remove(f)
        for dev in root.findall("device"):
            if dev.get("id") != self.device:
                root.remove(dev)
        peer_dev = ET.SubElement(root, "device", id=peer.device, name="peer", compression="metadata",
                                 introducer="false", skipIntroductionRemovals="false", introducedBy="")
        ET.SubElement(peer_dev, "address").text = peer_address or "dynamic"
        fol.attrib.update(id=FOLDER, label=FOLDER, path=folder, type="sendreceive", rescanIntervalS="10",
                          fsWatcherEnabled="true", fsWatcherDelayS="1")
        for dev in fol.findall("device"):
            fol.remove(dev)
        for dev in (self.device, peer.device):
            ET.SubElement(fol, "device", id=dev, introducedBy="")
        for key, value in (("pullerPauseS", "1"), ("keepTemporariesH", "0")):
            el = fol.find(key)
            if el is None:
                el = ET.SubElement(fol, key)
            el.text = value
        gui = root.find("gui")
        gui.find("address").text = "127.0.0.1:%d" % self.gui_port
        gui.find("apikey").text = API_KEY
        opts = root.find("options")
        settings = {"listenAddress": "tcp://127.0.0.1:%d" % self.sync_port,
                    "globalAnnounceEnabled": "false", "localAnnounceEnabled": "false",
                    "relaysEnabled": "false", "natEnabled": "false", "urAccepted": "-1",
                    "crashReportingEnabled": "false", "autoUpgradeIntervalH": "0",
                    "startBrowser": "false"}
        for key, value in settings.items():
            el = opts.find(key)
            if el is None:
                el = ET.SubElement(opts, key)
            el.text = value
        tree.write(path)

    def start(self):
        env = dict(self.desk.env)
        env.update({"STMONITORED": "1", "STNOUPGRADE": "1", "STHASHING": "standard"})
        self.proc = self.desk.spawn(
            [SYNCTHING, "serve", "--home=" + self.home, "--no-browser", "--no-restart", "--no-upgrade",
             "--gui-address=http://127.0.0.1:%d" % self.gui_port], env=env)

    def api(self, path, post=False):
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui_port, path),
                                     method="POST" if post else "GET", headers={"X-API-Key": API_KEY})
        with urllib.request.urlopen(req, timeout=5) as r:
            body = r.read()
        return json.loads(body) if body else None

    def try_api(self, path, post=False):
        try:
            return self.api(path, post)
        except Exception:
            return None

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.try_api("/rest/system/shutdown", post=True)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def tree(d):
    out = {}
    for name in os.listdir(d):
        if name in (".stfolder", ".stignore", "jotpad") or name.startswith(".syncthing.") \
                or name.startswith("~syncthing~") or name.startswith(".jotpad-saving-") \
                or name.upper().startswith("JOTPAD") and name.upper().endswith(".JRN"):
            continue
        path = os.path.join(d, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


def in_step(a, b, da, db):
    for me, other in ((a, b), (b, a)):
        conns = me.try_api("/rest/system/connections")
        if not conns or not conns["connections"].get(other.device, {}).get("connected"):
            return False
        status = me.try_api("/rest/db/status?folder=" + FOLDER)
        if not status or status.get("state") != "idle" or status.get("needTotalItems", 1) != 0 \
                or status.get("errors", 1) != 0 or status.get("pullErrors", 0) != 0:
            return False
        comp = me.try_api("/rest/db/completion?folder=%s&device=%s" % (FOLDER, other.device))
        if not comp or comp.get("completion") != 100:
            return False
    return tree(da) == tree(db)


def wait_in_step(a, b, da, db, timeout=40):
    def steady():
        for st in (a, b):
            st.try_api("/rest/db/scan?folder=" + FOLDER, post=True)
        if not in_step(a, b, da, db):
            return False
        time.sleep(0.2)
        return in_step(a, b, da, db)
    try:
        _wait(steady, timeout, "the two folders in step")
    except AssertionError:
        for name, st in (("A", a), ("B", b)):
            print("syncthing %s: %r" % (name, st.try_api("/rest/db/status?folder=" + FOLDER)))
        ta, tb = tree(da), tree(db)
        differing = sorted(n for n in set(ta) | set(tb) if ta.get(n) != tb.get(n))
        print("differing files:", {n: (ta.get(n), tb.get(n)) for n in differing})
        # What each side has on disk beside what its Syncthing has on record.
        for n in differing:
            for name, st, d in (("A", a, da), ("B", b, db)):
                path = os.path.join(d, n)
                disk = os.stat(path) if os.path.exists(path) else None
                rec = st.try_api("/rest/db/file?folder=%s&file=%s" % (FOLDER, urllib.parse.quote(n)))
                local = (rec or {}).get("local") or {}
                print("%s %s: disk size %s mtime %s; on record size %s modified %s" % (
                    name, n, disk and disk.st_size, disk and disk.st_mtime_ns,
                    local.get("size"), local.get("modified")))
        raise



def start_pair(desk_a, desk_b, root, da, db):
    """Two Syncthing instances, A on desk_a sharing da and B on desk_b sharing db,
    configured as each other's peer; run_pair starts them and waits until they are in step."""
    sa = Syncthing(desk_a, "a", root)
    sb = Syncthing(desk_b, "b", root)
    sa.configure(da, sb, None)
    sb.configure(db, sa, "tcp://127.0.0.1:%d" % sa.sync_port)
    return sa, sb


def run_pair(sa, sb, da, db):
    """Starts the pair made by start_pair and waits until both folders are in step."""
    sa.start()
    _wait(lambda: sa.try_api("/rest/system/ping"), 30, "syncthing A")
    sb.start()
    wait_in_step(sa, sb, da, db, 60)

def program_windows(desk, proc, regex):
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name", regex],
                       env=desk.env, capture_output=True, text=True)
    return [int(x) for x in r.stdout.split()]


def note_names(desk, proc):
    names = []
    for w in program_windows(desk, proc, "."):
        # A window closing meanwhile has no name any more.
        name = desk.run(["xdotool", "getwindowname", str(w)], check=False).stdout.strip()
        if name not in ("Orvane Notes Pro", "Orvane Notes", ""):
            names.append(name)
    return sorted(names)


def start_jotpad(desk, jotpad, d):
    log = os.environ.get("ORVANE_E2E_LOG")
    if log:
        # The directory readings of each program, for a failure to be followed.
        target = os.path.join(d, os.path.basename(jotpad))
        shutil.copy2(jotpad, target)
        p = desk.spawn([target], cwd=d, stderr=open(os.path.join(log, os.path.basename(d) + ".log"), "w"),
                       env=dict(desk.env, QT_LOGGING_RULES="orvane.notes.debug=true"))
    else:
        p = desk.start_program(jotpad, d)
    _wait(lambda: program_windows(desk, p, "^Orvane Notes Pro$"), 30, "the main window")
    return p


def type_at_end(desk, proc, regex, text):
    """Types text at the end of the note whose caption matches, once it has the focus."""
    win = _wait(lambda: program_windows(desk, proc, regex), 20, "a note " + regex)[0]

    def focused():
        desk.activate(win)
        active = desk.run(["xdotool", "getactivewindow"], check=False).stdout.strip()
        return active == str(win)
    try:
        _wait(focused, 15, "the focus in " + regex)
    except AssertionError:
        # Which window holds the focus instead tells why.
        print("windows:", desk.run(["wmctrl", "-l"], check=False).stdout)
        print("active:", desk.run(["xdotool", "getactivewindow"], check=False).stdout.strip(), "wanted:", win)
        raise
    # A click in the memo, so the keys reach this note and not the one focused before.
    desk.run(["xdotool", "mousemove", "--window", str(win), "120", "100", "click", "1"])
    time.sleep(0.3)
    desk.run(["xdotool", "key", "--clearmodifiers", "ctrl+End"])
    desk.run(["xdotool", "type", "--delay", "20", text])
    time.sleep(0.3)
    return win


def dismiss_boxes(desk, proc):
    for w in program_windows(desk, proc, "^Orvane Notes$"):
        desk.key(w, "Return")


def quit(proc):
    proc.send_signal(signal.SIGTERM)
    return wait_exit(proc, 30)


def close_main_window(desk, proc):
    """Closes the main window as a user does, through the window manager; the exit code."""
    main = _wait(lambda: program_windows(desk, proc, "^Orvane Notes Pro$"), 20, "the main window")[0]
    desk.run(["wmctrl", "-i", "-c", hex(main)])
    return wait_exit(proc, 30)
