"""What the program creates that holds note text is the user's alone, whatever the
umask: a new note in an empty program directory, the Deleted folder (its file names
carry the notes' first lines) and the notes in it.

Runs the real program as nobody, with the common umask 022, on a desktop of its
own; needs root to set that up."""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import pwd
import grp

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
from desktop import Desktop, wait_exit  # noqa: E402
import tally  # noqa: E402
from tally import check  # noqa: E402

JOTPAD = sys.argv[1]
if os.geteuid() != 0:
    print("skip: running the program as another user needs root")
    sys.exit(77)

nobody = pwd.getpwnam("nobody").pw_uid
nogroup = grp.getgrnam("nogroup").gr_gid

top = tempfile.mkdtemp(prefix="orvane-private-")
os.chmod(top, 0o755)
prog = os.path.join(top, "prog")
runtime = os.path.join(top, "run")
os.mkdir(prog, 0o755)
os.mkdir(runtime, 0o700)
shutil.copy(JOTPAD, os.path.join(prog, "jotpad"))
for entry in (top, prog, runtime, os.path.join(prog, "jotpad")):
    os.chown(entry, nobody, nogroup)


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


with Desktop() as desk:
    env = dict(desk.env)
    env.update({"HOME": top, "XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(top, ".config"),
                "XDG_DATA_HOME": os.path.join(top, ".local", "share")})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    p = desk.spawn(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                    "sh", "-c", 'umask 022; exec dbus-run-session -- "$0"', os.path.join(prog, "jotpad")],
                   env=env, cwd=prog)
    main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
    desk.key(main, "ctrl+n")
    note = desk.wait_window(r"^ \.\.\.$", timeout=15)
    desk.type(note, "Secret plan")
    desk.wait_window("^Secret plan$", timeout=10)
    main = desk.wait_window("^Orvane Notes Pro$")
    desk.key(main, "ctrl+n")
    note = desk.wait_window(r"^ \.\.\.$", timeout=15)
    desk.type(note, "Old idea")
    note = desk.wait_window("^Old idea$", timeout=10)
    desk.key(note, "ctrl+d")
    box = desk.wait_window("^Orvane Notes$", timeout=15)
    desk.key(box, "Return")
    desk.wait_no_window("^Old idea$", timeout=15)
    # The journal is the program's own, so its mode says the run is as nobody.
    journal = os.path.join(prog, "JOTPAD.JRN")
    check("the journal is the user's alone", os.path.exists(journal) and mode(journal) == 0o600
          and os.lstat(journal).st_uid == nobody)
    deleted = os.path.join(prog, "Deleted")
    check("the Deleted folder is the user's alone", os.path.isdir(deleted) and mode(deleted) == 0o700,
          oct(mode(deleted)) if os.path.exists(deleted) else "missing")
    kept = [os.path.join(deleted, n) for n in os.listdir(deleted)] if os.path.isdir(deleted) else []
    check("the deleted note is kept", len(kept) == 1, kept)
    check("the kept note is the user's alone", kept and all(mode(k) == 0o600 for k in kept),
          [oct(mode(k)) for k in kept])
    # The program itself, under the bus wrapper, which ends with it.
    pid = subprocess.run(["pgrep", "-u", "nobody", "-x", "jotpad"], capture_output=True, text=True).stdout.split()
    check("the program runs as nobody", len(pid) == 1, pid)
    for each in pid:
        os.kill(int(each), signal.SIGTERM)
    check("the program ends on SIGTERM", wait_exit(p, 30) == 0)

note1 = os.path.join(prog, "1.JTN")
check("the new note is saved", os.path.exists(note1) and open(note1, "rb").read().startswith(b"Secret plan\r\n"))
check("the new note is the user's alone", os.path.exists(note1) and mode(note1) == 0o600,
      oct(mode(note1)) if os.path.exists(note1) else "missing")
check("the settings keep the usual access", mode(os.path.join(prog, "JotPad.INI")) == 0o644,
      oct(mode(os.path.join(prog, "JotPad.INI"))))
shutil.rmtree(top, ignore_errors=True)
tally.finish()
