"""Printing a note through a real print queue, and to a PDF file when there is none.

With no printer at all (no print server) the print command says so and offers a PDF file:
the real program writes it through the real print dialog, into the documents folder, and
pdftotext reads it back. A private cupsd then serves one file-device queue with a PDF
driver; the print command runs against it through the real print dialog, and the job's
output is read back with pdftotext.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from private_cups import PrivateCups
import tally
from tally import check

jotpad = sys.argv[1]
helper = os.path.join(os.path.dirname(os.path.abspath(jotpad)), "tests", "tools", "orvane_print_note")


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          text=True, timeout=30).stdout


def pdfs_under(top):
    found = []
    for base, _, names in os.walk(top):
        found += [os.path.join(base, n) for n in names if n.lower().endswith(".pdf")]
    return sorted(found)


def no_printer(d, scratch):
    """No print server at all: the PDF file is offered, declined or written."""
    nowhere = {"CUPS_SERVER": os.path.join(scratch, "no-cups.sock")}
    documents = os.path.join(d.home, "Documents")
    os.makedirs(documents, exist_ok=True)

    # Declined: nothing is written anywhere.
    note = os.path.join(scratch, "note.txt")
    with open(note, "w") as f:
        f.write("nothing\n")
    proc = d.spawn([helper, note], env=dict(d.env, **nowhere), stdout=subprocess.PIPE,
                   stderr=subprocess.PIPE, text=True)
    box = d.wait_window("^Orvane Notes$", timeout=30)
    time.sleep(0.5)
    d.screenshot(os.path.join(scratch, "no-printer.png"))
    d.key(box, "Escape")
    rc = wait_exit(proc, 20)
    check("no printer, PDF declined: command ends without printing", rc == 1)
    check("no printer, PDF declined: no file", pdfs_under(d.home) == [], pdfs_under(d.home))

    # Accepted in the real program: the dialog proposes a file named after the note.
    prog = os.path.join(scratch, "program")
    os.makedirs(prog)
    trailer = "{*%4d%4d%4d%4d%1d%s%s%s*}" % (360, 60, 360, 260, 0, "199703071405",
                                             "000101010101", "00000000")
    with open(os.path.join(prog, "1.JTN"), "wb") as f:
        f.write(("Shopping list\r\nbread and butter\r\n\r\norange juice\r\n\r\n" + trailer).encode())
    p = d.start_program(jotpad, prog, extra_env=nowhere)
    main = d.wait_window("^Orvane Notes Pro$", timeout=30)
    shopping = d.wait_window("^Shopping list ...$")
    time.sleep(1.0)
    d.activate(shopping)
    d.key(main, "ctrl+p")
    box = d.wait_window("^Orvane Notes$", timeout=20)
    time.sleep(0.5)
    d.key(box, "Return")
    dialog = d.wait_window("^Print$", timeout=20)
    time.sleep(0.5)
    d.screenshot(os.path.join(scratch, "pdf-dialog.png"))
    d.key(dialog, "Return")
    d.wait_no_window("^Print$", timeout=20)
    expected = os.path.join(documents, "Shopping list.pdf")
    check("no printer: the note went to a PDF file in the documents folder",
          _wait(lambda: os.path.exists(expected) and os.path.getsize(expected) > 0, 20,
                "the PDF file") and pdfs_under(d.home) == [expected], pdfs_under(d.home))
    text = pdf_text(expected) if os.path.exists(expected) else ""
    for line in ("Shopping list", "bread and butter", "orange juice", "Upd.: 3/7/97 - 2:05pm"):
        check("PDF holds " + repr(line), line in text, text)

    # A second time beside it: the first file is not overwritten.
    first = open(expected, "rb").read() if os.path.exists(expected) else b""
    d.key(main, "ctrl+p")
    box = d.wait_window("^Orvane Notes$", timeout=20)
    time.sleep(0.5)
    d.key(box, "Return")
    dialog = d.wait_window("^Print$", timeout=20)
    time.sleep(0.5)
    d.key(dialog, "Return")
    d.wait_no_window("^Print$", timeout=20)
    second = os.path.join(documents, "Shopping list (2).pdf")
    check("a second PDF goes beside the first",
          _wait(lambda: os.path.exists(second) and os.path.getsize(second) > 0, 20, "the second PDF")
          and open(expected, "rb").read() == first, pdfs_under(d.home))

    d.key(main, "alt+f")
    d.run(["xdotool", "key", "x"])
    check("program ends after printing to a file", wait_exit(p, 20) == 0)


scratch = tempfile.mkdtemp(prefix="orvane-print-")
try:
    with Desktop() as d:
        no_printer(d, scratch)
finally:
    if tally.failed == 0 and not os.environ.get("ORVANE_KEEP_OUTPUT"):
        shutil.rmtree(scratch, ignore_errors=True)
    else:
        print("kept for inspection:", scratch)

if os.geteuid() != 0:
    print("cupsd needs root here to run its filters as another user; the print queue not run")
    tally.finish()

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
        # A print server without a queue is no printer either.
        proc, win = print_note(d, "nothing\n", expect_dialog="Orvane Notes")
        d.key(win, "Escape")
        rc = wait_exit(proc, 20)
        check("no queue: command ends without printing", rc == 1 and not os.path.exists(out_pdf))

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
        check("with a printer no PDF file is written", pdfs_under(d.home) == [], pdfs_under(d.home))
finally:
    keep = tally.failed > 0 or bool(os.environ.get("ORVANE_KEEP_OUTPUT"))
    cups_server.close(keep)
    if keep:
        print("kept for inspection:", root)

tally.finish()
