"""Saving as an ordinary user keeps each file's permissions, and its group where
the user may set it; a group the user may not give a file loses its access to the
note instead of handing it to the user's own group.

Runs the real program (offscreen) as nobody; needs root to set that up."""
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
import tally  # noqa: E402
from tally import check  # noqa: E402

JOTPAD = sys.argv[1]
if os.geteuid() != 0:
    print("skip: setting up files of another group for an unprivileged run needs root")
    sys.exit(77)

nobody = pwd.getpwnam("nobody").pw_uid
nogroup = grp.getgrnam("nogroup").gr_gid
TRAILER = "{*  10  10 300 2000199703071405000101010101" "00000000*}"

top = tempfile.mkdtemp(prefix="orvane-unpriv-")
os.chmod(top, 0o755)
prog = os.path.join(top, "prog")
runtime = os.path.join(top, "run")
os.mkdir(prog)
os.mkdir(runtime, 0o700)
shutil.copy(JOTPAD, os.path.join(prog, "jotpad"))

# name: (group, mode, content). 1.JTN is written by hand, without the program's last
# line, so that the save writes it anew: a file that already holds the bytes of the
# save is left as it is, access and all.
files = {
    "1.JTN": (0, 0o640, "Root's group may read this"),
    "2.JTN": (nogroup, 0o640, "My group may read this\r\n\r\n" + TRAILER),
    "3.JTN": (nogroup, 0o600, "Only mine\r\n\r\n" + TRAILER),
}
for name, (group, mode, content) in files.items():
    with open(os.path.join(prog, name), "wb") as f:
        f.write(content.encode())
with open(os.path.join(prog, "JotPad.INI"), "wb") as f:
    f.write(b"0\r\n0\r\n300\r\n500\r\nTRUE\r\n0\r\n65535\r\n0\r\n14\r\n1\r\nMS Sans Serif\r\n12\r\nTRUE\r\nFALSE\r\nTRUE\r\nTRUE\r\n")
for entry in [prog, runtime] + [os.path.join(prog, n) for n in os.listdir(prog)]:
    os.chown(entry, nobody, nogroup)
for name, (group, mode, _) in files.items():
    os.chown(os.path.join(prog, name), nobody, group)
    os.chmod(os.path.join(prog, name), mode)
os.chmod(os.path.join(prog, "JotPad.INI"), 0o600)

env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "QT_QPA_PLATFORM": "offscreen",
       "XDG_RUNTIME_DIR": runtime, "HOME": top, "LC_ALL": "C.UTF-8",
       "ASAN_OPTIONS": "detect_leaks=0"}
p = subprocess.Popen(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                      "--", os.path.join(prog, "jotpad")], cwd=prog, env=env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    # Started once the recovery journal is there.
    deadline = time.monotonic() + 60
    while not os.path.exists(os.path.join(prog, "JOTPAD.JRN")) and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(0.5)
    p.send_signal(signal.SIGTERM)
    check("the program ends on SIGTERM", p.wait(timeout=60) == 0)
finally:
    if p.poll() is None:
        p.kill()
        p.wait()


def info(name):
    st = os.lstat(os.path.join(prog, name))
    return stat.S_IMODE(st.st_mode), st.st_gid


check("a group the user may not set loses its access", info("1.JTN") == (0o600, nogroup), oct(info("1.JTN")[0]))
check("the user's own group keeps its access", info("2.JTN") == (0o640, nogroup), oct(info("2.JTN")[0]))
check("a private note stays private", info("3.JTN") == (0o600, nogroup), oct(info("3.JTN")[0]))
check("private settings stay private", info("JotPad.INI")[0] == 0o600, oct(info("JotPad.INI")[0]))
for name, (_, _, content) in files.items():
    with open(os.path.join(prog, name), "rb") as f:
        saved = f.read().decode()
        check(name + " keeps its text", saved.rsplit("\r\n\r\n{*", 1)[0] == content.rsplit("\r\n\r\n{*", 1)[0],
              repr(saved))
check("no journal after a complete save", not os.path.exists(os.path.join(prog, "JOTPAD.JRN")))
# The day's backup holds every note, readable by the user alone whatever the notes allow.
backups = os.path.join(prog, "Backups")
days = os.listdir(backups) if os.path.isdir(backups) else []
check("a backup of the day is made", len(days) == 1, str(days))
check("the backups are the user's alone", os.path.isdir(backups)
      and stat.S_IMODE(os.lstat(backups).st_mode) == 0o700 and os.lstat(backups).st_uid == nobody)
if days:
    check("the backup holds the note files and the settings",
          sorted(os.listdir(os.path.join(backups, days[0]))) == ["1.JTN", "2.JTN", "3.JTN", "JotPad.INI"],
          str(os.listdir(os.path.join(backups, days[0]))))
shutil.rmtree(top, ignore_errors=True)
tally.finish()
