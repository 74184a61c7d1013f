"""A private X desktop for end-to-end tests: Xvfb, a session bus, openbox.

    with Desktop() as d:
        prog = d.start_program(jotpad, program_dir)
        win = d.wait_window("Orvane Notes Pro")
        d.key(win, "ctrl+n")

Every process started here is ended when the block leaves; waits are bounded.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time


class TimeoutError_(AssertionError):
    pass


def _wait(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError_("timed out waiting for " + what)
        time.sleep(0.1)


class Desktop:
    def __init__(self, width=1280, height=1024, window_manager=True, bus_config=None):
        """bus_config: a dbus-daemon configuration file for the session bus (its own
        service directories, say); the standard session bus otherwise."""
        self.bus_config = bus_config
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self._procs = []
        self.env = None

    # -- set-up -------------------------------------------------------------
    def __enter__(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="orvane-xdg-")
        os.chmod(self.runtime_dir, 0o700)
        self.home = tempfile.mkdtemp(prefix="orvane-home-")
        env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(k, None)
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_DATA_HOME"] = os.path.join(self.home, ".local", "share")
        env["QT_QPA_PLATFORM"] = "xcb"
        env["LC_ALL"] = env.get("ORVANE_TEST_LOCALE", "C.UTF-8")
        try:
            r, w = os.pipe()
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0",
                 "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp"],
                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            self._procs.append(xvfb)
            with os.fdopen(r) as f:
                number = f.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            env["DISPLAY"] = ":" + number
            bus_kind = ("--config-file=" + self.bus_config) if self.bus_config else "--session"
            bus = subprocess.Popen(
                ["dbus-daemon", bus_kind, "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
            self._procs.append(bus)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            self.env = env
            if self.window_manager:
                self.spawn(["openbox", "--sm-disable"])
                _wait(lambda: subprocess.run(["wmctrl", "-m"], env=env,
                                             capture_output=True).returncode == 0,
                      15, "the window manager")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for p in reversed(self._procs):
            if p.poll() is None:
                try:
                    p.terminate()
                    p.wait(timeout=5)
                except Exception:
                    p.kill()
        self._procs.clear()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def bus_name_owned(self, name):
        r = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:" + name], check=False)
        return "boolean true" in r.stdout

    def start_accessibility_bus(self):
        """The accessibility bus on this desktop's session bus, as a desktop session starts it."""
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        _wait(lambda: self.bus_name_owned("org.a11y.Bus"), 15, "the accessibility bus")

    # -- processes ----------------------------------------------------------
    def spawn(self, argv, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(argv, env=kw.pop("env", self.env), **kw)
        self._procs.append(p)
        return p

    def run(self, argv, timeout=30, check=True):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout, check=check)

    def start_program(self, executable, program_dir, args=(), extra_env=None):
        """Copies the executable into program_dir and starts it from there."""
        target = os.path.join(program_dir, os.path.basename(executable))
        if os.path.abspath(target) != os.path.abspath(executable):
            shutil.copy2(executable, target)
        env = dict(self.env)
        # A value of None removes the variable.
        for key, value in (extra_env or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return self.spawn([target, *args], env=env, cwd=program_dir,
                          stderr=subprocess.PIPE, text=True)

    # -- windows ------------------------------------------------------------
    def windows(self, name_regex, only_visible=True):
        argv = ["xdotool", "search"]
        if only_visible:
            argv.append("--onlyvisible")
        argv += ["--name", name_regex]
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        return [int(x) for x in r.stdout.split()]

    def nudge(self):
        """A root window event of our own: a fresh openbox now and then leaves map requests
        unread until something reaches the root window."""
        subprocess.run(["xprop", "-root", "-f", "_TEST_NUDGE", "32c", "-set", "_TEST_NUDGE", "1"],
                       env=self.env, capture_output=True, timeout=10)

    def wait_window(self, name_regex, timeout=30, only_visible=True):
        start = time.monotonic()
        nudged = [start]

        def found():
            wins = self.windows(name_regex, only_visible)
            now = time.monotonic()
            if not wins and self.window_manager and now - start > 2 and now - nudged[0] > 2:
                self.nudge()
                nudged[0] = now
            return wins
        return _wait(found, timeout, "a window named " + repr(name_regex))[0]

    def wait_no_window(self, name_regex, timeout=30):
        _wait(lambda: not self.windows(name_regex), timeout,
              "no window named " + repr(name_regex))

    def window_name(self, win):
        return self.run(["xdotool", "getwindowname", str(win)]).stdout.strip()

    def geometry(self, win):
        """Outer frame (left, top, width, height) as the window manager reports it."""
        out = self.run(["xwininfo", "-id", str(win)]).stdout
        vals = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    vals[key] = int(line.split(":")[1])
        return (vals["Absolute upper-left X"], vals["Absolute upper-left Y"],
                vals["Width"], vals["Height"])

    def activate(self, win):
        self.run(["xdotool", "windowactivate", "--sync", str(win)], check=False)
        time.sleep(0.2)

    def key(self, win, *keys):
        self.activate(win)
        self.run(["xdotool", "key", "--clearmodifiers", *keys])
        time.sleep(0.2)

    def type(self, win, text):
        self.activate(win)
        self.run(["xdotool", "type", "--delay", "20", text])
        time.sleep(0.2)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])
        return path


def wait_exit(proc, timeout=30):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.send_signal(signal.SIGKILL)
        raise TimeoutError_("program did not end")
