"""Printing a note through a real print queue.

A private cupsd serves one file-device queue with a PDF driver; the print command runs
against it through the real print dialog, and the job's output is read back with pdftotext.
"""
import os
import subprocess
import sys
import time

from desktop import Desktop, wait_exit
from private_cups import PrivateCups
import tally
from tally import check

jotpad = sys.argv[1]
helper = os.path.join(os.path.dirname(os.path.abspath(jotpad)), "tests", "tools", "orvane_print_note")


if os.geteuid() != 0:
    print("cupsd needs root here to run its filters as another user; not run")
    print("0 passed, 0 failed")
    sys.exit(0)

cups_server = PrivateCups(queue=False)
root = cups_server.root
sock = cups_server.sock
out_pdf = cups_server.out_pdf
cups = cups_server.cups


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


try:
    with Desktop() as d:
        # No queue at all: a message instead of the dialog.
        proc, win = print_note(d, "nothing\n", expect_dialog="Orvane Notes")
        d.screenshot(os.path.join(root, "no-printer.png"))
        d.key(win, "Return")
        rc = wait_exit(proc, 20)
        check("no printer: command ends without printing", rc == 1 and not os.path.exists(out_pdf))

        cups_server.add_queue()

        lines = ["Shopping list", "", "bread and butter", "\ttea bags", "orange juice"]
        proc, win = print_note(d, "\n".join(lines))
        d.screenshot(os.path.join(root, "dialog.png"))
        d.key(win, "Return")
        rc = wait_exit(proc, 60)
        check("whole note: job handed over", rc == 0, proc.stdout.read() if proc.stdout else "")
        text = cups_server.output_text()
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
        text = cups_server.output_text()
        check("selection printed", "second line" in text, text)
        check("rest not printed", "first line" not in text and "third line" not in text, text)
finally:
    keep = tally.failed > 0 or bool(os.environ.get("ORVANE_KEEP_OUTPUT"))
    cups_server.close(keep)
    if keep:
        print("kept for inspection:", root)

tally.finish()
