"""Note files written by other programs (an editor, a script, a phone): the real
program shows every line, and writes each back whole, or not at all when it
cannot tell it is the same text."""
import os
import shutil
import signal
import sys
import tempfile

from desktop import Desktop, wait_exit
import tally
from tally import check

JOTPAD = sys.argv[1]

FILES = {
    # name: (bytes as the other program wrote them, the lines they hold)
    "1.JTN": (b"Groceries\r\nmilk\r\nbread\r\n", [b"Groceries", b"milk", b"bread"]),
    "2.JTN": (b"Call Bob\nabout the car", [b"Call Bob", b"about the car"]),
    "3.JTN": ("Einkauf\n  12  34  56  78 \nKäse\n".encode(), ["Einkauf", "  12  34  56  78 ", "Käse"]),
    "4.JTN": (b"PIN\r1234 5678\r9", [b"PIN", b"1234 5678", b"9"]),
}


def text_lines(data):
    """The lines before the trailer the program adds."""
    body, sep, trailer = data.rpartition(b"\r\n\r\n")
    if not sep or not trailer.startswith(b"{*"):
        return None
    return body.split(b"\r\n")


with Desktop() as desk:
    d = tempfile.mkdtemp(prefix="orvane-e2e-")
    for name, (data, _) in FILES.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Orvane Notes Pro$", timeout=30)
    check("three-line note titled by its first line", desk.wait_window("^Groceries$", timeout=15) > 0)
    check("two-line note titled by its first line", desk.wait_window("^Call Bob$", timeout=15) > 0)
    check("German note shown", desk.wait_window("^Einkauf$", timeout=15) > 0)

    p.send_signal(signal.SIGTERM)
    check("program ended", wait_exit(p, 20) == 0)
    for name, (_, lines) in FILES.items():
        path = os.path.join(d, name)
        data = open(path, "rb").read() if os.path.exists(path) else None
        want = [l if isinstance(l, bytes) else l.encode() for l in lines]
        got = text_lines(data) if data is not None else None
        check("%s written back with every line" % name, got == want, data)

    # Read again, the saved files are the same notes, and a second save keeps them.
    saved = {name: open(os.path.join(d, name), "rb").read() for name in FILES}
    p = desk.start_program(JOTPAD, d)
    desk.wait_window("^Groceries$", timeout=30)
    p.send_signal(signal.SIGTERM)
    check("second run ended", wait_exit(p, 20) == 0)
    check("second save left every file as the first wrote it",
          all(open(os.path.join(d, n), "rb").read() == saved[n] for n in FILES))
    shutil.rmtree(d, ignore_errors=True)

tally.finish()
