"""Two copies of the program on two notes directories that two real Syncthing instances
keep in step over the loopback interface: what one machine does reaches the other, and no
edit made on either is lost, also when both edit at once or one is killed while saving."""
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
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


def start(desk, d):
    p = desk.start_program(JOTPAD, d)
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


if SYNCTHING is None:
    print("syncthing is not installed (scripts/install-deps.sh installs it)")
    sys.exit(77)

root = tempfile.mkdtemp(prefix="orvane-sync-")
da = os.path.join(root, "A")
db = os.path.join(root, "B")
os.makedirs(da)
os.makedirs(db)
notes = [("Shopping", (60, 60, 300, 200)), ("Garden", (420, 60, 300, 200)), ("Letters", (780, 60, 300, 200))]
for d in (da, db):
    for i, (text, bounds) in enumerate(notes, 1):
        write_note(d, i, text, bounds)
    shutil.copy2(JOTPAD, os.path.join(d, "jotpad"))
    # The program's copy on each side is not synchronised: replaced by the other side's
    # while a test starts it, it is briefly a file that cannot be run.
    with open(os.path.join(d, ".stignore"), "w") as f:
        f.write("/jotpad\n")

sa = sb = None
with Desktop() as desk:
    try:
        sa = Syncthing(desk, "a", root)
        sb = Syncthing(desk, "b", root)
        sa.configure(da, sb, None)
        sb.configure(db, sa, "tcp://127.0.0.1:%d" % sa.sync_port)
        sa.start()
        _wait(lambda: sa.try_api("/rest/system/ping"), 30, "syncthing A")
        sb.start()
        wait_in_step(sa, sb, da, db, 60)
        check("the pair is in step", True)

        pa = start(desk, da)
        pb = start(desk, db)
        check("the program runs on both", True)
        check("the program keeps its journal out of the folder",
              "(?i)JOTPAD.JRN" in open(os.path.join(da, ".stignore")).read())

        # Typing on A; B shows it while A keeps running.
        type_at_end(desk, pa, "^Garden$", " and roses")
        typed = time.monotonic()
        try:
            _wait(lambda: "Garden and roses" in note_names(desk, pb), 15, "B showing the typed text")
            check("B shows the text typed on A while A runs", pa.poll() is None,
                  "after %.1f s" % (time.monotonic() - typed))
        except AssertionError as e:
            check("B shows the text typed on A while A runs", False,
                  "%s: B shows %r, A's files %r, B's files %r" % (e, note_names(desk, pb), numbered(da), numbered(db)))
        wait_in_step(sa, sb, da, db)
        shown = ["Garden and roses", "Letters", "Shopping"]
        check("A's own write comes back as no note", note_names(desk, pa) == shown, repr(note_names(desk, pa)))
        check("B holds no other note", note_names(desk, pb) == shown, repr(note_names(desk, pb)))
        check("A ends normally", quit(pa) == 0)
        wait_in_step(sa, sb, da, db)
        check("B still shows the notes", note_names(desk, pb) == shown, repr(note_names(desk, pb)))

        # A deletes the middle note and ends; B shows the same notes.
        pa = start(desk, da)
        garden = _wait(lambda: program_windows(desk, pa, "^Garden and roses$"), 20, "Garden on A")[0]
        desk.key(garden, "ctrl+d")
        box = _wait(lambda: program_windows(desk, pa, "^Orvane Notes$"), 10, "the delete question")[0]
        desk.key(box, "Return")
        _wait(lambda: not program_windows(desk, pa, "^Garden and roses$"), 10, "the note closed on A")
        check("A ends normally after the delete", quit(pa) == 0)
        try:
            _wait(lambda: note_names(desk, pb) == ["Letters", "Shopping"], 15, "B showing two notes")
            check("B shows the notes A kept", True)
        except AssertionError as e:
            check("B shows the notes A kept", False, "%s: %r" % (e, note_names(desk, pb)))
        wait_in_step(sa, sb, da, db)
        check("the files on A hold the notes B shows", numbered(da) == ["Shopping", "Letters"], repr(numbered(da)))

        # Both edit the same note at once and both end.
        pa = start(desk, da)
        for proc, word in ((pa, " A-side"), (pb, " B-side")):
            type_at_end(desk, proc, "^Shopping$", word)
        pa.send_signal(signal.SIGTERM)
        pb.send_signal(signal.SIGTERM)
        check("both end normally", wait_exit(pa, 30) == 0 and wait_exit(pb, 30) == 0)
        wait_in_step(sa, sb, da, db)
        for name, d in (("A", da), ("B", db)):
            texts = note_texts(d)
            check("both texts on " + name,
                  any("Shopping A-side" in t for t in texts) and any("Shopping B-side" in t for t in texts),
                  repr(texts))
            check("and the other notes on " + name, any(t == "Letters" for t in texts), repr(texts))

        # A is killed during its shutdown save, then starts again.
        # A text taken in from a conflict carries the mark of where it came from.
        def unmarked(texts):
            return [re.sub(r"^\((conflict copy|other machine)\) ", "", t) for t in texts]
        before = set(unmarked(note_texts(da)))
        pa = start(desk, da)
        dismiss_boxes(desk, pa)
        type_at_end(desk, pa, "^Letters$", " to post")
        time.sleep(1.5)   # in the journal
        pa.send_signal(signal.SIGTERM)
        time.sleep(0.02)
        pa.send_signal(signal.SIGKILL)
        wait_exit(pa, 30)
        pa = desk.start_program(JOTPAD, da)
        _wait(lambda: program_windows(desk, pa, "^Orvane Notes"), 30, "A again")
        time.sleep(1)
        dismiss_boxes(desk, pa)
        _wait(lambda: program_windows(desk, pa, "^Orvane Notes Pro$"), 30, "A's main window")
        check("A ends normally after the kill", quit(pa) == 0)
        wait_in_step(sa, sb, da, db)
        for name, d in (("A", da), ("B", db)):
            texts = unmarked(note_texts(d))
            kept = all(any(t == b or (b == "Letters" and t == "Letters to post") for t in texts)
                       for b in before)
            check("nothing lost on " + name + " after the kill", kept and "Letters to post" in texts,
                  "%r -> %r" % (sorted(before), texts))
    finally:
        for st in (sa, sb):
            if st:
                st.stop()
shutil.rmtree(root, ignore_errors=True)
tally.finish()
