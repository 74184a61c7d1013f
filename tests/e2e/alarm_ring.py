"""Alarms due in the start-up minute ring at once: a desktop notification is
posted for each, a one-time alarm is removed from its file at exit, a
repeating one is kept."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import Desktop, _wait, wait_exit
import tally
from tally import check_that as check

jotpad = sys.argv[1]


def note_bytes(text, alarm_stamp, repeat):
    trailer = ("{*" + "%4d%4d%4d%4d%1d" % (40, 40, 300, 200, 0)
               + "202612210900" + alarm_stamp + repeat + "*}")
    assert len(trailer) == 53
    return (text + "\r\n\r\n" + trailer).encode("ascii")


def trailer_of(path):
    with open(path, "rb") as f:
        return f.read().decode("ascii", "replace").split("\r\n")[-1]




program_dir = tempfile.mkdtemp(prefix="orvane-alarm-")
try:
    with Desktop() as d:
        monitor_log = os.path.join(program_dir, "monitor.log")
        log = open(monitor_log, "w")
        d.spawn(["dbus-monitor", "--session",
                 "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                stdout=log)
        d.spawn(["dunst"])
        _wait(lambda: d.bus_name_owned("org.freedesktop.Notifications"), 15, "dunst on the bus")

        # Keep clear of a minute boundary between writing the files and the first tick.
        if time.localtime().tm_sec >= 50:
            time.sleep(61 - time.localtime().tm_sec)
        stamp = time.strftime("%Y%m%d%H%M", time.localtime())
        with open(os.path.join(program_dir, "1.JTN"), "wb") as f:
            f.write(note_bytes("Ring once", stamp, "00000000"))
        with open(os.path.join(program_dir, "2.JTN"), "wb") as f:
            f.write(note_bytes("Ring weekly", stamp, "10000000"))

        prog = d.start_program(jotpad, program_dir)
        main = d.wait_window("Orvane Notes Pro", timeout=30)

        def notified(summary):
            with open(monitor_log, encoding="utf-8", errors="replace") as f:
                return ('string "%s"' % summary) in f.read()

        try:
            _wait(lambda: notified("Ring once") and notified("Ring weekly"), 20, "both notifications")
            ok = True
        except AssertionError:
            ok = False
        check(ok, "both alarms posted a notification")
        with open(monitor_log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        check('string "Orvane Notes"' in text, "notification carries the program's name")
        check('string "Alarm: ' in text, "notification body names the alarm")
        check(bool(d.windows("^Ring once$")) and bool(d.windows("^Ring weekly$")),
              "both ringing notes are shown")

        d.run(["wmctrl", "-i", "-c", hex(main)], check=False)
        try:
            code = wait_exit(prog, timeout=30)
        except AssertionError:
            code = None
        check(code == 0, "program ended normally")

        once = trailer_of(os.path.join(program_dir, "1.JTN"))
        weekly = trailer_of(os.path.join(program_dir, "2.JTN"))
        check(once[31:43] == "000101010101" and once[43:51] == "00000000",
              "one-time alarm removed from its file: " + once)
        check(weekly[31:43] == stamp and weekly[43:51] == "10000000",
              "repeating alarm kept: " + weekly)
        log.close()
finally:
    shutil.rmtree(program_dir, ignore_errors=True)

tally.finish()
