"""Two machines, each with a display of its own, on one notes folder that two real
Syncthing instances keep in step, used at the same time: both type into one note at once,
and one deletes a note while the other types, round after round (the deleted note before the one
typed into, whose file then moves down a number, and after it). Edits to different lines
merge: every typed word ends up in the notes of both, both hold the same notes, and no
note is added, nor a deleted one left behind."""
import os
import shutil
import sys
import tempfile
import threading
import time

from desktop import Desktop, _wait
from syncpair import (SYNCTHING, Syncthing, close_main_window, run_pair, start_pair, note_texts, program_windows,
                      start_jotpad, tree, wait_in_step, write_note)
import tally
from tally import check

JOTPAD = sys.argv[1]
# Rounds of both typing at once and of a delete while the other types.
ROUNDS = int(os.environ.get("ORVANE_SYNC_ROUNDS", "5"))
MARKS = ("(other machine) ", "(conflict copy) ")


def type_into(desk, proc, regex, keys, text):
    """Types text into the note whose caption matches, after keys that place the caret."""
    win = _wait(lambda: program_windows(desk, proc, regex), 20, "a note " + regex)[0]

    def focused():
        desk.activate(win)
        return desk.run(["xdotool", "getactivewindow"], check=False).stdout.strip() == str(win)
    _wait(focused, 15, "the focus in " + regex)
    desk.run(["xdotool", "mousemove", "--window", str(win), "120", "100", "click", "1"])
    time.sleep(0.3)
    for k in keys:
        desk.run(["xdotool", "key", "--clearmodifiers", k])
    desk.run(["xdotool", "type", "--delay", "20", text])


def delete_note(desk, proc, regex):
    win = _wait(lambda: program_windows(desk, proc, regex), 20, "a note " + regex)[0]
    desk.key(win, "ctrl+d")
    box = _wait(lambda: program_windows(desk, proc, "^Orvane Notes$"), 10, "the delete question")[0]
    desk.key(box, "Return")
    _wait(lambda: not program_windows(desk, proc, regex), 10, "the note closed")


def at_once(*jobs):
    errors = []

    def run(job):
        try:
            job()
        except Exception as e:   # told after both have run
            errors.append(e)
    threads = [threading.Thread(target=run, args=(j,)) for j in jobs]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    if errors:
        raise errors[0]


def words(line):
    """The words of a line, in any order: a wrapped first line puts End before its last."""
    return sorted(line.split())


def note_with(texts, first):
    found = [t for t in texts if t.startswith(first)]
    return found[0] if len(found) == 1 else None


if SYNCTHING is None:
    print("syncthing is not installed (scripts/install-deps.sh installs it)")
    sys.exit(77)

root = tempfile.mkdtemp(prefix="orvane-merge-")
da = os.path.join(root, "A")
db = os.path.join(root, "B")
olds = ["Old %d" % i for i in range(1, ROUNDS + 1)]
for d in (da, db):
    os.makedirs(d)
    # Odd rounds delete a note before Garden, so that its file moves down a number while
    # B types into it; even rounds one after it.
    layout = ["Shopping\n\n\nend"] + olds[0::2] + ["Garden"] + olds[1::2]
    for i, text in enumerate(layout, 1):
        # Wide, so that End after many rounds is still the end of the first line.
        write_note(d, i, text, (20 + 10 * i, 40 + 20 * i, 1000, 200))
    with open(os.path.join(d, ".stignore"), "w") as f:
        f.write("/jotpad\n")

sa = sb = None
with Desktop() as desk_a, Desktop() as desk_b:
    try:
        sa, sb = start_pair(desk_a, desk_b, root, da, db)
        run_pair(sa, sb, da, db)
        pa = start_jotpad(desk_a, JOTPAD, da)
        pb = start_jotpad(desk_b, JOTPAD, db)
        check("the program runs on both machines", True)

        words_a, words_b, words_g = [], [], []
        for r in range(1, ROUNDS + 1):
            # Both type into the same note at once: A on its first line, B on its last.
            wa, wb = " a%d" % r, " b%d" % r
            at_once(lambda: type_into(desk_a, pa, "^Shopping", ["ctrl+Home", "End"], wa),
                    lambda: type_into(desk_b, pb, "^Shopping", ["ctrl+End"], wb))
            words_a.append(wa)
            words_b.append(wb)
            # A deletes a note (the files above it move down) while B types into another.
            wg = " g%d" % r
            at_once(lambda: delete_note(desk_a, pa, "^Old %d$" % r),
                    lambda: type_into(desk_b, pb, "^Garden", ["ctrl+End"], wg))
            words_g.append(wg)

            def settled():
                try:
                    ta, tb = note_texts(da), note_texts(db)
                except FileNotFoundError:   # renamed by Syncthing between listing and reading
                    return False
                shop = note_with(ta, "Shopping")
                garden = note_with(ta, "Garden")
                return (tree(da) == tree(db) and shop and garden
                        and words(shop.split("\n")[0]) == words("Shopping" + "".join(words_a))
                        and shop.split("\n")[-1] == "end" + "".join(words_b)
                        and garden == "Garden" + "".join(words_g)
                        and sorted(t for t in ta if t.startswith("Old ")) == sorted(olds[r:])
                        and len(ta) == len(tb) == 2 + ROUNDS - r)
            try:
                _wait(settled, 90, "round %d taken in on both" % r)
                check("round %d: both machines hold every word" % r, True)
            except AssertionError as e:
                check("round %d: both machines hold every word" % r, False,
                      "%s: A %r, B %r" % (e, note_texts(da), note_texts(db)))

        # Both at once, while the other's last writes may still be arriving.
        ends = {}
        at_once(lambda: ends.update(a=close_main_window(desk_a, pa)),
                lambda: ends.update(b=close_main_window(desk_b, pb)))
        check("A ends when its main window closes", ends.get("a") == 0, repr(ends))
        check("B ends when its main window closes", ends.get("b") == 0, repr(ends))
        wait_in_step(sa, sb, da, db)
        ta, tb = sorted(note_texts(da)), sorted(note_texts(db))
        check("both machines hold the same notes", ta == tb, "%r / %r" % (ta, tb))
        shop = "Shopping" + "".join(words_a) + "\n\n\nend" + "".join(words_b)
        garden = "Garden" + "".join(words_g)
        expected = sorted([shop, garden] + olds[ROUNDS:])
        kept = [t for t in ta if t.startswith(MARKS)]
        check("no edit overlapped, so no note was added", not kept, repr(kept))
        check("every typed word, once, in the notes of both",
              [words(t) for t in ta] == [words(t) for t in expected], "%r, not %r" % (ta, expected))
        deleted = os.listdir(os.path.join(da, "Deleted")) if os.path.isdir(os.path.join(da, "Deleted")) else []
        check("the deleted notes are kept in A's Deleted", len(deleted) == ROUNDS, repr(deleted))
        print("rounds:", ROUNDS)
    finally:
        for st in (sa, sb):
            if st:
                st.stop()
shutil.rmtree(root, ignore_errors=True)
tally.finish()
