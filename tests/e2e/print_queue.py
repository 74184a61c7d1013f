"""Printing a note through a real print queue.

A private cupsd (its own ServerRoot, spool and socket) serves one file-device queue with a
PDF driver; the print command runs against it through the real print dialog, and the job's
output is read back with pdftotext.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
import tally
from tally import check

jotpad = sys.argv[1]
helper = os.path.join(os.path.dirname(os.path.abspath(jotpad)), "tests", "tools", "orvane_print_note")
PPD = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"


if os.geteuid() != 0:
    print("cupsd needs root here to run its filters as another user; not run")
    print("0 passed, 0 failed")
    sys.exit(0)

root = tempfile.mkdtemp(prefix="orvane-cups-")
os.chmod(root, 0o755)
for sub in ("etc", "spool", "cache", "state", "tmp", "log", "out"):
    os.makedirs(os.path.join(root, sub))
for sub in ("tmp", "out"):
    os.chmod(os.path.join(root, sub), 0o777)
sock = os.path.join(root, "cups.sock")
out_pdf = os.path.join(root, "out", "note.pdf")
with open(os.path.join(root, "etc", "cupsd.conf"), "w") as f:
    f.write("Listen %s\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" % sock)
with open(os.path.join(root, "etc", "cups-files.conf"), "w") as f:
    f.write("FileDevice Yes\nSandboxing Relaxed\n")
    for key, sub in (("ServerRoot", "etc"), ("RequestRoot", "spool"), ("CacheDir", "cache"),
                     ("StateDir", "state"), ("TempDir", "tmp")):
        f.write("%s %s\n" % (key, os.path.join(root, sub)))
    for key in ("ErrorLog", "AccessLog", "PageLog"):
        f.write("%s %s\n" % (key, os.path.join(root, "log", key.lower())))

cups_env = dict(os.environ, CUPS_SERVER=sock)
cupsd = subprocess.Popen(["/usr/sbin/cupsd", "-f", "-c", os.path.join(root, "etc", "cupsd.conf"),
                          "-s", os.path.join(root, "etc", "cups-files.conf")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def cups(*argv):
    return subprocess.run(list(argv), env=cups_env, capture_output=True, text=True, timeout=30)


def print_note(d, text, selection=None, expect_dialog="Print"):
    note = os.path.join(root, "note.txt")
    with open(note, "w") as f:
        f.write(text)
    args = [helper, note] + ([str(selection[0]), str(selection[1])] if selection else [])
    env = dict(d.env, CUPS_SERVER=sock)
    proc = d.spawn(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    win = d.wait_window("^%s$" % expect_dialog, timeout=30)
    time.sleep(0.5)
    return proc, win


def wait_output():
    def done():
        jobs = cups("lpstat", "-o", "orvane").stdout.strip()
        return not jobs and os.path.exists(out_pdf) and os.path.getsize(out_pdf) > 0
    _wait(done, 60, "the print job's output")
    return subprocess.run(["pdftotext", "-layout", out_pdf, "-"], capture_output=True,
                          text=True, timeout=30).stdout


try:
    _wait(lambda: cups("lpstat", "-r").returncode == 0, 20, "cupsd")
    with Desktop() as d:
        # No queue at all: a message instead of the dialog.
        proc, win = print_note(d, "nothing\n", expect_dialog="Orvane Notes")
        d.screenshot(os.path.join(root, "no-printer.png"))
        d.key(win, "Return")
        rc = wait_exit(proc, 20)
        check("no printer: command ends without printing", rc == 1 and not os.path.exists(out_pdf))

        r = cups("lpadmin", "-p", "orvane", "-E", "-v", "file://" + out_pdf, "-m", PPD)
        check("queue created", r.returncode == 0, r.stderr)
        cups("lpadmin", "-d", "orvane")

        lines = ["Shopping list", "", "bread and butter", "\ttea bags", "orange juice"]
        proc, win = print_note(d, "\n".join(lines))
        d.screenshot(os.path.join(root, "dialog.png"))
        d.key(win, "Return")
        rc = wait_exit(proc, 60)
        check("whole note: job handed over", rc == 0, proc.stdout.read() if proc.stdout else "")
        text = wait_output()
        for line in ("Shopping list", "bread and butter", "tea bags", "orange juice",
                     "Upd.: 3/7/97 - 2:05pm", "Alarm: 3/8/97 - 9:00am"):
            check("whole note prints " + repr(line), line in text, text)
        check("footer after the last line", text.find("Upd.:") > text.find("orange juice"))
        jobs = cups("lpstat", "-W", "completed", "-o", "orvane").stdout
        check("one completed job", len(jobs.strip().splitlines()) == 1, jobs)

        os.remove(out_pdf)
        body = "first line\nsecond line\nthird line"
        start = body.index("second")
        proc, win = print_note(d, body, selection=(start, len("second line")))
        d.key(win, "Return")
        rc = wait_exit(proc, 60)
        check("selection: job handed over", rc == 0)
        text = wait_output()
        check("selection printed", "second line" in text, text)
        check("rest not printed", "first line" not in text and "third line" not in text, text)
finally:
    if cupsd.poll() is None:
        cupsd.terminate()
        try:
            cupsd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            cupsd.kill()
    if not tally.failed and not os.environ.get("ORVANE_KEEP_OUTPUT"):
        shutil.rmtree(root, ignore_errors=True)
    else:
        print("kept for inspection:", root)

tally.finish()
