"""Copy Program for a Friend onto a real FAT disk image, mounted through FUSE at
a removable-media mount point, read back with mtools."""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from distset import make_distribution, main_window_built, LISTED, SAMPLES
import tally
from tally import check_that as check

SKIP = 77


def skip(why):
    print("skipped:", why)
    print("0 passed, 0 failed")
    sys.exit(SKIP)


if not main_window_built():
    skip("the main window with its Help menu is not built yet")
for tool in ("mkfs.fat", "fusefat", "fusermount", "mdir"):
    if not shutil.which(tool):
        skip(tool + " is not installed")
if not os.path.exists("/dev/fuse"):
    skip("FUSE is unavailable (/dev/fuse missing)")

jotpad, setup = sys.argv[1], sys.argv[2]
user = pwd.getpwuid(os.getuid()).pw_name
work = tempfile.mkdtemp(prefix="orvane-floppy-")
image = os.path.join(work, "disk.img")
mount_point = "/media/%s/ORVANEDISK" % user
if os.path.exists(mount_point):
    mount_point = "/media/%s/ORVANEDISK-%d" % (user, os.getpid())
try:
    os.makedirs(mount_point)
except OSError as e:
    skip("cannot make the mount point %s: %s" % (mount_point, e))

mounted = False
try:
    # fusefat reports no size for floppy-sized images, and a build with debug
    # information (or sanitizers) does not fit on a floppy, so the disk is larger.
    size_mb = max(32, 2 * (os.path.getsize(jotpad) + os.path.getsize(setup)) // (1 << 20) + 16)
    subprocess.run(["truncate", "-s", "%dM" % size_mb, image], check=True)
    subprocess.run(["mkfs.fat", "-n", "ORVANEDISK", image], check=True, capture_output=True)
    r = subprocess.run(["fusefat", "-o", "rw+", image, mount_point], capture_output=True, timeout=20)
    if r.returncode != 0:
        skip("fusefat could not mount the image: " + r.stderr.decode(errors="replace"))
    mounted = True

    program_dir = os.path.join(work, "program")
    missing = make_distribution(program_dir, jotpad, setup)
    # As copied: the program rewrites its settings file when it ends.
    with open(os.path.join(program_dir, "JOTPAD.INI"), "rb") as f:
        ini = f.read()
    with Desktop() as d:
        prog = d.spawn([os.path.join(program_dir, "jotpad")], cwd=program_dir)
        main = d.wait_window("^Orvane Notes", timeout=30)
        time.sleep(1)
        d.key(main, "alt+h")
        d.run(["xdotool", "key", "p", "a"])
        # "Please insert a disk in drive A:", then the closing message (or the
        # message naming a missing file): each answered once it is on the screen.
        for _ in range(2):
            box = d.wait_window("^Orvane Notes$", timeout=30)
            time.sleep(0.3)
            d.key(box, "Return")
            _wait(lambda: box not in d.windows("^Orvane Notes$"), 30, "the box to close")
        time.sleep(0.5)
        d.screenshot(os.path.join(work, "after-copy.png"))
        d.key(main, "alt+F4")
        try:
            wait_exit(prog, timeout=20)
        except AssertionError as e:
            check(False, str(e))

    subprocess.run(["fusermount", "-u", mount_point], timeout=20)
    mounted = False
    listing = subprocess.run(["mdir", "-i", image, "-b", "::/JOTPAD"], capture_output=True,
                             text=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    names = {os.path.basename(line.strip()).upper() for line in listing.stdout.splitlines()}
    check(listing.returncode == 0, "folder JOTPAD on the disk: " + listing.stderr)
    for name in LISTED + SAMPLES + ["%d.JTN" % n for n in range(1, 5)]:
        check(name.upper() in names, name + " on the disk")
    copied = subprocess.run(["mtype", "-i", image, "::/JOTPAD/JOTPAD.INI"], capture_output=True,
                            env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    check(copied.stdout == ini, "settings file copied byte for byte")
finally:
    if mounted:
        subprocess.run(["fusermount", "-u", mount_point], timeout=20)
    try:
        os.rmdir(mount_point)
    except OSError:
        pass

if not tally.failed:
    shutil.rmtree(work, ignore_errors=True)
else:
    print("files kept in", work)
tally.finish()
