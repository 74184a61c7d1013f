"""Alarms that fell due while the program was not running do not ring late: the
next start tells of them in one desktop notification (here dunst's) and keeps a
one-time alarm in its note; the start after that does not tell again."""
import datetime
import hashlib
import json
import os
import shutil
import stat
import sys
import tempfile
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check_that as check

jotpad = sys.argv[1]


def stamp(moment):
    return moment.strftime("%Y%m%d%H%M")


def note_bytes(text, alarm, repeat):
    trailer = ("{*" + "%4d%4d%4d%4d%1d" % (40, 40, 300, 200, 0)
               + "202612210900" + alarm + repeat + "*}")
    assert len(trailer) == 53
    return (text + "\r\n\r\n" + trailer).encode("ascii")


def trailer_of(path):
    with open(path, "rb") as f:
        return f.read().decode("ascii", "replace").split("\r\n")[-1]


def shown(moment):
    """A time as the program's labels show it in the C locale: 3/7/97 - 2:05pm."""
    hour = moment.hour % 12 or 12
    return "%d/%d/%02d - %d:%02d%s" % (moment.month, moment.day, moment.year % 100, hour,
                                       moment.minute, "am" if moment.hour < 12 else "pm")


def repeat_on(weekday):
    """The repeat pattern with the box on and one weekday (Monday 0, as Python counts)."""
    marks = ["0"] * 7
    marks[(weekday + 1) % 7] = "1"   # the pattern counts from Sunday
    return "1" + "".join(marks)


program_dir = tempfile.mkdtemp(prefix="orvane-missed-")
try:
    with Desktop() as d:
        monitor_log = os.path.join(program_dir, "monitor.log")
        log = open(monitor_log, "w")
        d.spawn(["dbus-monitor", "--session",
                 "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                stdout=log)
        d.spawn(["dunst"])
        _wait(lambda: d.bus_name_owned("org.freedesktop.Notifications"), 15, "dunst on the bus")

        now = datetime.datetime.now().replace(second=0, microsecond=0)
        yesterday = now - datetime.timedelta(days=1)
        once = yesterday.replace(hour=9, minute=0)
        weekly = (now - datetime.timedelta(days=15)).replace(hour=8, minute=0)
        weekly_missed = yesterday.replace(hour=8, minute=0)
        with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
            f.write(note_bytes("Call Bob & Ann", stamp(once), "00000000"))
        with open(os.path.join(program_dir, "2.JTN"), "wb") as f:
            f.write(note_bytes("Standup", stamp(weekly), repeat_on(yesterday.weekday())))
        with open(os.path.join(program_dir, "3.JTN"), "wb") as f:
            f.write(note_bytes("Quiet", "000101010101", "00000000"))

        # The last run scanned three days ago: this machine's record, beside no note.
        notes_dir = os.path.realpath(program_dir) + "/"
        state_dir = os.path.join(d.home, ".local", "state", "orvane-notes")
        os.makedirs(state_dir, mode=0o700)
        record = os.path.join(state_dir, "alarms-%s.scan"
                              % hashlib.sha256(notes_dir.encode()).hexdigest()[:16])
        with open(record, "w") as f:
            f.write((now - datetime.timedelta(days=3)).strftime("%Y%m%d%H%M%S") + "\n" + notes_dir + "\n")

        def notifications():
            with open(monitor_log, encoding="utf-8", errors="replace") as f:
                return f.read()

        prog = d.start_program(jotpad, program_dir)
        main = d.wait_window("Orvane Notes Pro", timeout=30)
        try:
            _wait(lambda: 'string "2 missed alarms"' in notifications(), 20, "the missed alarms told")
            told = True
        except AssertionError:
            told = False
        check(told, "one notification tells of both missed alarms")
        text = notifications()
        body = "Call Bob &amp; Ann (%s)\nStandup (%s)" % (shown(once), shown(weekly_missed))
        check(('string "%s"' % body) in text, "it names each note and when it fell due: " + body)
        check('string "Orvane Notes"' in text, "notification carries the program's name")
        check(text.count("member=Notify") == 1, "told once, nothing rang late")

        # What dunst itself holds: the body in its markup, which shows "&" as typed.
        d.run(["dunstctl", "close-all"], check=False)
        history = d.run(["dunstctl", "history"], check=False).stdout
        try:
            entries = json.loads(history)["data"][0]
            seen = [(e["summary"]["data"], e["body"]["data"]) for e in entries]
        except (ValueError, KeyError, IndexError):
            seen = []
        check(("2 missed alarms", body) in seen, "dunst shows the text: %r" % seen)

        # No box waits for an answer, and no note took the keyboard.
        active = d.run(["xdotool", "getactivewindow", "getwindowname"], check=False).stdout.strip()
        check(active not in ("Call Bob & Ann", "Standup"), "no note took the focus: " + active)
        check(not d.windows("^Orvane Notes$"), "no message box")

        d.run(["wmctrl", "-i", "-c", hex(main)], check=False)
        try:
            code = wait_exit(prog, timeout=30)
        except AssertionError:
            code = None
        check(code == 0, "program ended normally")

        t1 = trailer_of(os.path.join(program_dir, "1.JTN"))
        t2 = trailer_of(os.path.join(program_dir, "2.JTN"))
        check(t1[31:43] == stamp(once) and t1[43:51] == "00000000",
              "the missed one-time alarm is kept for the user to see: " + t1)
        check(t2[31:43] == stamp(weekly), "the weekly alarm is kept: " + t2)
        mode = stat.S_IMODE(os.stat(record).st_mode)
        check(mode == 0o600, "the record is the user's alone: %o" % mode)

        # The next start tells of nothing old. An alarm in its first minute rings, and
        # anything missed would have been told before it, in the same scan.
        if time.localtime().tm_sec >= 50:
            time.sleep(61 - time.localtime().tm_sec)
        with open(os.path.join(program_dir, "4.JTN"), "wb") as f:
            f.write(note_bytes("Ring now", time.strftime("%Y%m%d%H%M", time.localtime()), "00000000"))
        prog = d.start_program(jotpad, program_dir)
        main = d.wait_window("Orvane Notes Pro", timeout=30)
        try:
            _wait(lambda: 'string "Ring now"' in notifications(), 20, "the alarm of the start-up minute")
            rang = True
        except AssertionError:
            rang = False
        check(rang, "second start: the alarm due now rings")
        check(notifications().count("member=Notify") == 2, "second start: nothing told again")
        d.run(["wmctrl", "-i", "-c", hex(main)], check=False)
        try:
            code = wait_exit(prog, timeout=30)
        except AssertionError:
            code = None
        check(code == 0, "second run ended normally")
        log.close()
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
