"""Two copies of the program on two notes directories that two real Syncthing instances
keep in step over the loopback interface: what one machine does reaches the other, and no
edit made on either is lost, also when both edit at once or one is killed while saving."""
import os
import re
import shutil
import signal
import sys
import tempfile
import time

from desktop import Desktop, wait_exit, _wait
from syncpair import (SYNCTHING, Syncthing, run_pair, start_pair, dismiss_boxes, note_names, note_texts, numbered,
                      program_windows, quit, start_jotpad, type_at_end, wait_in_step, write_note)
import tally
from tally import check

JOTPAD = sys.argv[1]


def start(desk, d):
    return start_jotpad(desk, JOTPAD, d)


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
        sa, sb = start_pair(desk, desk, root, da, db)
        run_pair(sa, sb, da, db)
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
            _wait(lambda: note_names(desk, pb) == ["Letters", "Shopping"], 60, "B showing two notes")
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
