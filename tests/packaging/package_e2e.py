"""The Debian package on this machine: built from this build, installed with apt-get,
started from its menu entry on a real desktop; a note written there lands in the
user's data directory, stays when the package is removed, and comes back when it is
installed again. Nothing is written beside the installed program.

Needs root (apt-get). Installs into the real /usr, so ctest runs it alone
(RESOURCE_LOCK) and it removes the package whatever happens."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from desktop import Desktop, _wait  # noqa: E402
from tally import check, finish  # noqa: E402

BUILD = sys.argv[1]
PACKAGE = "orvane-notes"
DESKTOP_FILE = "/usr/share/applications/com.orvane.Notes.desktop"
INSTALLED_DIRS = ("/usr/bin", "/usr/share/orvane-notes", "/usr/libexec/orvane-notes")
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def skip(why):
    print("SKIP", why)
    sys.exit(77)


def installed():
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True, text=True)
    return "install ok installed" in r.stdout


def apt(*args):
    return subprocess.run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", *args],
                          capture_output=True, text=True, timeout=300, env=APT_ENV)


def users_files():
    """Files of a running program (notes, settings, journal) in the installed directories."""
    found = []
    for d in INSTALLED_DIRS:
        for pattern in ("*.JTN", "*.jtn", "JotPad.INI", "*.JRN", "*.jrn", ".*"):
            found += glob.glob(os.path.join(d, pattern))
    return [f for f in found if not f.endswith("/JOTPAD.INI")]


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def program_pid(desk, win):
    r = desk.run(["xdotool", "getwindowpid", str(win)], check=False)
    return int(r.stdout.strip()) if r.stdout.strip().isdigit() else None


def programs_of(home):
    """The installed program's processes started for this test's home directory."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if not os.readlink("/proc/%s/exe" % entry).startswith("/usr/bin/jotpad"):
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if ("HOME=" + home).encode() in f.read().split(b"\0"):
                    pids.append(int(entry))
        except OSError:
            pass
    return pids


def launch(desk, started):
    """Starts the program as the menu does; returns its main window and pid."""
    # The program inherits what gio was given: no pipes, or waiting for them never ends.
    with tempfile.TemporaryFile() as err:
        r = subprocess.run(["gio", "launch", DESKTOP_FILE], env=desk.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=err, timeout=30)
        err.seek(0)
        check("gio launch starts the menu entry", r.returncode == 0, err.read())
    homes.append(desk.home)
    main = desk.wait_window("^Orvane Notes Pro$", timeout=60)
    pid = program_pid(desk, main)
    if pid:
        started.append(pid)
    exe = os.path.realpath("/proc/%d/exe" % pid) if pid else None
    check("the installed program runs", exe == "/usr/bin/jotpad", exe)
    return main, pid


def quit_program(desk, main, pid):
    desk.key(main, "alt+f")
    desk.run(["xdotool", "key", "x"])
    _wait(lambda: pid is None or not alive(pid), 30, "the program to end")


if os.geteuid() != 0:
    skip("installing a package needs root")
for tool in ("apt-get", "dpkg-query", "cpack", "gio", "xdotool", "Xvfb", "openbox"):
    if not shutil.which(tool):
        skip(tool + " is not installed")
if installed() or os.path.exists("/usr/bin/jotpad"):
    skip("the program is already installed on this machine; not touching it")

work = tempfile.mkdtemp(prefix="orvane-package-")
started = []
homes = []
ours = False
try:
    r = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                        "-B", work], capture_output=True, text=True, timeout=300)
    debs = glob.glob(os.path.join(work, PACKAGE + "_*.deb"))
    check("cpack builds the package", r.returncode == 0 and len(debs) == 1, r.stdout + r.stderr)
    if not debs:
        finish()
    deb = debs[0]
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
    check("dependencies come from the libraries", "libqt6widgets6" in depends and "libc6" in depends, depends)
    check("the spelling layer is a dependency", "libenchant-2-2" in depends, depends)
    # Opened only when a merge is needed, so no scan of the program's libraries finds it.
    check("the merge library is a dependency", "libgit2-" in depends, depends)
    recommends = subprocess.run(["dpkg-deb", "-f", deb, "Recommends"], capture_output=True, text=True).stdout
    # Aspell's word lists first (mapped from disk, not built on the heap), Hunspell's in their place.
    check("the dictionaries are recommended",
          "aspell-en | hunspell-en-us" in recommends and "aspell-de | hunspell-de-de" in recommends, recommends)
    if shutil.which("lintian"):
        r = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, text=True, timeout=300)
        check("lintian finds no error", r.returncode == 0, r.stdout + r.stderr)

    with Desktop() as desk:
        notes = os.path.join(desk.home, ".local", "share", "orvane-notes")
        ours = True
        r = apt("install", "--no-install-recommends", deb)
        check("apt-get installs the package", r.returncode == 0 and installed(), r.stdout + r.stderr)
        check("menu entry installed", os.path.exists(DESKTOP_FILE))

        main, pid = launch(desk, started)
        desk.key(main, "ctrl+n")
        note = desk.wait_window(r"^ \.\.\.$", timeout=15)
        desk.type(note, "Packaged note")
        desk.wait_window("^Packaged note$", timeout=15)
        quit_program(desk, main, pid)

        first = os.path.join(notes, "1.JTN")
        text = open(first, "rb").read() if os.path.exists(first) else b""
        check("the note is in the user's data directory", text.startswith(b"Packaged note"), text[:80])
        check("settings kept there too", os.path.exists(os.path.join(notes, "JotPad.INI")),
              os.listdir(notes) if os.path.isdir(notes) else None)
        check("nothing written beside the installed program", users_files() == [], users_files())

        r = apt("remove", PACKAGE)
        check("apt-get removes the package", r.returncode == 0 and not installed(), r.stdout + r.stderr)
        check("the program is gone", not os.path.exists("/usr/bin/jotpad"))
        after = open(first, "rb").read() if os.path.exists(first) else b""
        check("the note stays after removal", after == text and text != b"")

        r = apt("install", "--no-install-recommends", deb)
        check("apt-get installs it again", r.returncode == 0 and installed(), r.stdout + r.stderr)
        main, pid = launch(desk, started)
        check("the note comes back", desk.wait_window("^Packaged note$", timeout=30) > 0)
        quit_program(desk, main, pid)
finally:
    for pid in started + [p for h in homes for p in programs_of(h)]:
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    if ours and installed():
        r = apt("remove", PACKAGE)
        print("removed the package" if r.returncode == 0 else "could not remove the package: " + r.stderr)
    shutil.rmtree(work, ignore_errors=True)
check("the package is not left installed", not installed())
finish()
