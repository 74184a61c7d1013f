"""A cupsd of its own (config, spool, socket) for printing tests, with a file queue
whose PDF driver writes each job to one file.

    cups = PrivateCups()            # the scheduler is up and takes admin requests
    cups.add_queue()                # queue "orvane", the default
    ... print with CUPS_SERVER=cups.sock ...
    text = cups.output_text()
    cups.close(keep=False)
"""
import os
import shutil
import subprocess
import tempfile
import time

PPD = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"
QUEUE = "orvane"


class PrivateCups:
    def __init__(self, queue=True, start_timeout=30):
        self.root = tempfile.mkdtemp(prefix="orvane-cups-")
        os.chmod(self.root, 0o755)
        for sub in ("etc", "spool", "cache", "state", "tmp", "log", "out"):
            os.makedirs(os.path.join(self.root, sub))
        for sub in ("tmp", "out"):
            os.chmod(os.path.join(self.root, sub), 0o777)
        self.sock = os.path.join(self.root, "cups.sock")
        self.out_pdf = os.path.join(self.root, "out", "note.pdf")
        etc = os.path.join(self.root, "etc")
        with open(os.path.join(etc, "cupsd.conf"), "w") as f:
            f.write("Listen %s\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                    % self.sock)
        with open(os.path.join(etc, "cups-files.conf"), "w") as f:
            f.write("FileDevice Yes\nSandboxing Relaxed\n")
            for key, sub in (("ServerRoot", "etc"), ("RequestRoot", "spool"), ("CacheDir", "cache"),
                             ("StateDir", "state"), ("TempDir", "tmp")):
                f.write("%s %s\n" % (key, os.path.join(self.root, sub)))
            for key in ("ErrorLog", "AccessLog", "PageLog"):
                f.write("%s %s\n" % (key, os.path.join(self.root, "log", key.lower())))
        self.env = dict(os.environ, CUPS_SERVER=self.sock)
        self.proc = subprocess.Popen(
            ["/usr/sbin/cupsd", "-f", "-c", os.path.join(etc, "cupsd.conf"),
             "-s", os.path.join(etc, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self._wait_until_serving(start_timeout)
            if queue:
                self.add_queue()
        except BaseException:
            self.close(keep=True)
            raise

    def cups(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True, timeout=30)

    def _wait_until_serving(self, timeout):
        # "lpstat -r" ends with 0 whether or not the scheduler answers; only its text tells.
        # A listening socket is not yet a scheduler that takes admin requests either, so the
        # request that needs them (a printer listing through the admin path) is the sign.
        deadline = time.monotonic() + timeout
        last = ""
        while True:
            if self.proc.poll() is not None:
                raise RuntimeError("cupsd ended at start with %s; see %s"
                                   % (self.proc.returncode, os.path.join(self.root, "log")))
            r = self.cups("lpstat", "-r")
            if r.stdout.strip() == "scheduler is running":
                a = self.cups("lpstat", "-v")
                if a.returncode == 0 or "No destinations added" in a.stderr:
                    return
                last = a.stderr
            else:
                last = r.stdout + r.stderr
            if time.monotonic() > deadline:
                raise RuntimeError("cupsd not serving after %ds: %s" % (timeout, last.strip()))
            time.sleep(0.1)

    def admin(self, *args, attempts=20, timeout=30):
        """Runs lpadmin; a scheduler still settling after a change refuses the connection
        for a moment, so that failure alone is tried again, within a bound."""
        deadline = time.monotonic() + timeout
        for _ in range(attempts):
            r = self.cups("lpadmin", *args)
            if r.returncode == 0 or "Unable to connect" not in r.stderr \
                    or time.monotonic() > deadline:
                return r
            time.sleep(0.25)
        return r

    def add_queue(self):
        r = self.admin("-p", QUEUE, "-E", "-v", "file://" + self.out_pdf, "-m", PPD)
        if r.returncode != 0:
            raise RuntimeError("queue not created: " + r.stderr)
        r = self.admin("-d", QUEUE)
        if r.returncode != 0:
            raise RuntimeError("queue not made the default: " + r.stderr)

    def output_text(self):
        deadline = time.monotonic() + 60
        while True:
            jobs = self.cups("lpstat", "-o", QUEUE).stdout.strip()
            if not jobs and os.path.exists(self.out_pdf) and os.path.getsize(self.out_pdf) > 0:
                break
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for the print job's output")
            time.sleep(0.1)
        return subprocess.run(["pdftotext", "-layout", self.out_pdf, "-"], capture_output=True,
                              text=True, timeout=30).stdout

    def page_log(self):
        try:
            with open(os.path.join(self.root, "log", "pagelog")) as f:
                return f.read()
        except OSError:
            return ""

    def close(self, keep=False):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)
