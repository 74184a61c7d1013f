"""The desktops' searches, called over the session bus as GNOME Shell and KRunner call
them: the notes holding every typed word, by caption with a line of context, and the
chosen one brought to the front with the word selected."""
import ast
import os
import shutil
import sys
import tempfile

from desktop import Desktop, _wait
import tally
from tally import check

JOTPAD = sys.argv[1]
NAME = "com.orvane.Notes"
GNOME = ("/com/orvane/Notes/SearchProvider", "org.gnome.Shell.SearchProvider2")
KRUNNER = ("/com/orvane/Notes/KRunner", "org.kde.krunner1")


def write_note(d, n, text):
    with open(os.path.join(d, "%d.JTN" % n), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode() + b"\r\n")


def call(desk, where, method, *args):
    path, interface = where
    r = desk.run(["gdbus", "call", "--session", "--dest", NAME, "--object-path", path,
                  "--method", interface + "." + method, *args], check=False)
    if r.returncode != 0:
        raise AssertionError(method + ": " + r.stderr)
    # gdbus prints GVariant text; its typed empty lists and boxed values read as Python.
    text = r.stdout.strip().replace("@as ", "").replace("@a(sss) ", "").replace("@a(sssida{sv}) ", "")
    text = text.replace("<", "").replace(">", "")
    return ast.literal_eval(text)


def active_name(desk):
    return desk.run(["xdotool", "getactivewindow", "getwindowname"], check=False).stdout.strip()


with Desktop() as desk:
    d = tempfile.mkdtemp(prefix="orvane-search-")
    write_note(d, 1, "Groceries\nmilk and bread")
    write_note(d, 2, "Plumber\ncall about the leaking MILK pipe\nThursday")
    write_note(d, 3, "Nothing here")
    prog = desk.start_program(JOTPAD, d)
    main = desk.wait_window("^Orvane Notes Pro$", timeout=30)
    _wait(lambda: desk.bus_name_owned(NAME), 15, "the program on the bus")

    # GNOME Shell: the first set, a narrower one, their metas, then the choice.
    (ids,) = call(desk, GNOME, "GetInitialResultSet", "['milk']")
    check("both notes holding the word, letter case aside", len(ids) == 2, ids)
    (narrow,) = call(desk, GNOME, "GetSubsearchResultSet", str(ids), "['milk', 'pipe']")
    check("the narrower search keeps only the note holding both words", len(narrow) == 1, narrow)
    (metas,) = call(desk, GNOME, "GetResultMetas", str(narrow))
    check("its meta: the caption and the line of context",
          len(metas) == 1 and metas[0]["name"] == "Plumber ..."
          and metas[0]["description"] == "call about the leaking MILK pipe" and metas[0]["id"] == narrow[0],
          metas)
    (none,) = call(desk, GNOME, "GetInitialResultSet", "['milk', 'eggs']")
    check("no note holds every word: no result", none == [], none)

    desk.activate(main)
    call(desk, GNOME, "ActivateResult", narrow[0], "['pipe']", "0")
    _wait(lambda: active_name(desk) == "Plumber ...", 10, "the chosen note in front")
    check("ActivateResult brings the note to the front", active_name(desk) == "Plumber ...", active_name(desk))
    # The word is selected: what is typed replaces it.
    desk.run(["xdotool", "type", "--delay", "20", "drain"])

    # KRunner: the same notes as matches, and Run brings one forward.
    (matches,) = call(desk, KRUNNER, "Match", "bread")
    check("KRunner gets the note holding the word",
          len(matches) == 1 and matches[0][1] == "Groceries" and matches[0][5].get("subtext") == "milk and bread",
          matches)
    (actions,) = call(desk, KRUNNER, "Actions")
    check("KRunner's actions answer", actions == [], actions)
    desk.activate(main)
    call(desk, KRUNNER, "Run", matches[0][0], "")
    _wait(lambda: active_name(desk) == "Groceries", 10, "the matched note in front")
    check("Run brings the note to the front", active_name(desk) == "Groceries", active_name(desk))
    (after,) = call(desk, KRUNNER, "Match", "drain pipe")
    check("the typed word replaced the selection", after == [], after)
    (after,) = call(desk, KRUNNER, "Match", "leaking drain")
    check("the text as typed is found", len(after) == 1, after)

    prog.terminate()
    prog.wait(timeout=30)
    with open(os.path.join(d, "2.JTN"), "rb") as f:
        saved = f.read()
    check("the note was saved with the typed word", saved.startswith(b"Plumber\r\ncall about the leaking MILK drain\r\n"),
          saved[:60])

sys.exit(tally.finish())
