# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A private desktop for end-to-end tests of the real zelvane binary.

Desktop() starts a private D-Bus session bus, an Xvfb server on a display it picks itself and
the openbox window manager, each ended by its PID on close; every tool runs against that server
alone, so tests may run side by side. Use it as a context manager:

    with Desktop() as desk:
        app = desk.launch(binary)
        wid = app.wait_window()
        title = desk.title(wid)

Every helper here runs an X11 command-line tool (xprop, xwininfo, xdotool) against that display.
wait_for(predicate) polls a condition, working_directory(test) makes a current directory for the
program that goes with the test.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PAGE_X, PAGE_Y = 2, 25
"""Where a page's client area starts inside the main window: below the tab row, inside the
frame. Controls placed in page coordinates are clicked at the window's corner plus these."""


class Desktop:
    def __init__(self, width=1280, height=1024, window_manager=True, extra_env=None,
                 accessibility=False):
        self.accessibility = accessibility
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self.extra_env = dict(extra_env or {})
        self.processes = []
        self.tmp = None
        self.env = None
        self._installed = {}
        self.window_manager_process = None

    # -- life cycle -------------------------------------------------------------------------
    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="zelvane-desktop-")
        env = dict(os.environ)
        env.update(HOME=self.tmp, XDG_RUNTIME_DIR=os.path.join(self.tmp, "run"),
                   XDG_CONFIG_HOME=os.path.join(self.tmp, "config"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("PULSE_SERVER", None)
        self.env = env
        try:
            self._start_dbus()
            self._start_xvfb()
            if self.window_manager:
                self._start_window_manager()
            if self.accessibility:
                # The accessibility bus, inside the private session bus; Qt then exports its
                # widget tree there.
                self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
                self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        except Exception:
            self.close()
            raise
        self.env.update(self.extra_env)
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for proc in reversed(self.processes):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.processes = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    def _start(self, argv, wait_for=None, timeout=10.0, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(proc)
        if wait_for is not None:
            deadline = time.monotonic() + timeout
            while not wait_for():
                if proc.poll() is not None:
                    raise RuntimeError(f"{argv[0]} ended early with {proc.returncode}")
                if time.monotonic() > deadline:
                    raise RuntimeError(f"{argv[0]} did not come up in {timeout} s")
                time.sleep(0.05)
        return proc

    def _start_window_manager(self, attempts=2):
        # openbox has been seen to end at once (status 1) when many private desktops start and
        # end together on a loaded machine; it is started once more, and what it said goes into
        # the error when it fails again.
        log_path = os.path.join(self.tmp, "openbox.log")
        for attempt in range(attempts):
            with open(log_path, "w") as log:
                try:
                    self.window_manager_process = self._start(
                        ["openbox"], wait_for=self._window_manager_ready, stdout=log, stderr=log)
                    self._wait_window_manager_manages()
                    return self.window_manager_process
                except RuntimeError as error:
                    if self.window_manager_process and self.window_manager_process.poll() is None:
                        self.window_manager_process.kill()
                        self.window_manager_process.wait()
                    if attempt + 1 == attempts:
                        with open(log_path) as said:
                            raise RuntimeError(f"{error}: {said.read().strip()}") from None

    def _start_dbus(self):
        self._start_bus("DBUS_SESSION_BUS_ADDRESS")

    def start_system_bus(self):
        """Starts a private bus that the programs started from now on take for the system bus
        (a stand-in for logind, say, can own its names there); returns its address."""
        return self._start_bus("DBUS_SYSTEM_BUS_ADDRESS")

    def _start_bus(self, variable):
        """A private bus daemon, ended with the desktop, whose address goes into variable."""
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             check=True).stdout.split()
        address, pid = out[0], int(out[1])
        self.env[variable] = address
        self.processes.append(_ForkedProcess(pid))
        return address

    def _start_xvfb(self, timeout=10.0):
        # Xvfb picks a free display itself and writes its number to the pipe once it accepts
        # clients, so this drives only the server it started, also beside other tests.
        read_end, write_end = os.pipe()
        try:
            proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                pass_fds=(write_end,))
            self.processes.append(proc)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise RuntimeError(f"Xvfb did not start in {timeout} s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError(f"Xvfb ended early with {proc.wait()}")
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _x_ready(self):
        """Whether an X server answers on this desktop's DISPLAY (for a server that tells no
        readiness of its own)."""
        return subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0

    def _wait_window_manager_manages(self, timeout=10.0, probe_wait=1.0):
        """Waits until the window manager frames a window that maps. openbox announces itself
        before it has begun to take windows in, and a window mapped in between is dropped and
        never shows: about one in ten mapped at once after the announcement, and a program
        started then was seen to be, about one start in sixty. A probe window is mapped and
        waited for in its frame; one that is not framed within probe_wait was dropped, and a new
        one is mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            probe = subprocess.Popen(["xmessage", "-name", "zelvane-desktop-probe", "-geometry",
                                      "+0+0", "probe"], env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                given_up = min(deadline, time.monotonic() + probe_wait)
                while time.monotonic() < given_up:
                    if probe.poll() is not None:
                        raise RuntimeError(
                            f"the window manager's probe ended with {probe.returncode}")
                    found = self.run(["xdotool", "search", "--classname",
                                      "zelvane-desktop-probe"], check=False).split()
                    if any("_NET_FRAME_EXTENTS" in self.run(["xprop", "-id", wid], check=False)
                           for wid in found):
                        return
                    time.sleep(0.05)
            finally:
                probe.terminate()
                probe.wait(timeout=5)
        raise RuntimeError(f"the window manager framed no window in {timeout} s")

    def _window_manager_ready(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    # -- tools -------------------------------------------------------------------------------
    def start_service(self, argv, **popen_args):
        """Starts a helper program (a notification service, say) on this desktop's session
        bus and display; it is ended by its PID when the desktop closes, before the desktop's
        own servers. popen_args go to subprocess.Popen; its output is dropped unless they name
        somewhere else."""
        return self._start(argv, **popen_args)

    def describe(self, pid):
        """What a test that waited in vain needs to know: whether the window manager still runs,
        what it said, and every window of the process, mapped or not, with its map state."""
        manager = self.window_manager_process
        if manager is None:
            state = "no window manager"
        elif manager.poll() is None:
            state = "openbox runs"
        else:
            state = f"openbox ended with {manager.returncode}"
        try:
            with open(os.path.join(self.tmp, "openbox.log"), errors="replace") as log:
                said = log.read().strip()
        except OSError:
            said = ""
        found = subprocess.run(["xdotool", "search", "--pid", str(pid)], env=self.env,
                               capture_output=True, text=True).stdout.split()
        windows = []
        for wid in found:
            info = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                                  text=True).stdout
            shown = [line.strip() for line in info.splitlines() if "Map State" in line]
            windows.append(f"{wid} {shown[0] if shown else '?'}")
        return f"{state}, openbox said: {said or 'nothing'}; windows of the process: " + (
            ", ".join(windows) or "none")

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
        return result.stdout

    def install(self, binary):
        """The path of a copy of binary in a folder of this desktop's own, made on first use.
        The program keeps its settings file beside itself, so every run on this desktop shares
        one settings file and nothing is written beside the binary under test. The build's
        translations go beside that folder, where a program run from its build tree finds
        them."""
        if binary not in self._installed:
            folder = os.path.join(self.tmp, f"bin-{len(self._installed)}")
            os.makedirs(folder)
            self._installed[binary] = shutil.copy2(binary, folder)
            built = os.path.join(os.path.dirname(os.path.dirname(binary)), "translations")
            copied = os.path.join(self.tmp, "translations")
            if os.path.isdir(built) and not os.path.exists(copied):
                shutil.copytree(built, copied)
        return self._installed[binary]

    def launch(self, binary, cwd=None, env=None, in_place=False, prefix=()):
        """Starts the installed copy of binary (see install), or with in_place the binary
        itself where it lies (an installed program). prefix is a command that runs first and
        then executes the program in its own process (unshare, say), given as the argv before
        the program's path."""
        program = binary if in_place else self.install(binary)
        full_env = dict(self.env)
        full_env.update(env or {})
        log_path = os.path.join(self.tmp, f"app-{len(self.processes)}.log")
        with open(log_path, "w") as log:
            proc = subprocess.Popen([*prefix, program], env=full_env, cwd=cwd or self.tmp,
                                    stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(proc)
        return App(self, proc, log_path, os.path.join(os.path.dirname(program), "Zelvane.ini"))

    def title(self, wid):
        # In the C locale xprop writes every byte past ASCII as an octal escape, which is read
        # back into the title's UTF-8 here; in a UTF-8 locale it would write them as they are.
        out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_NAME"],
                             env=dict(self.env, LC_ALL="C"), capture_output=True,
                             text=True).stdout
        match = re.search(r'= "(.*)"$', out.strip())
        return match.group(1).encode("latin-1", "backslashreplace").decode(
            "unicode_escape").encode("latin-1").decode("utf-8") if match else None

    def geometry(self, wid):
        """Client area of a window: (x, y, width, height) in root coordinates."""
        out = self.run(["xwininfo", "-id", str(wid)])
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            values[key] = int(re.search(re.escape(key) + r":\s+(-?\d+)", out).group(1))
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def frame_extents(self, wid):
        out = self.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
        numbers = re.findall(r"\d+", out.split("=")[-1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def close_window(self, wid):
        """Asks the window manager to close a window, as its frame's close button does."""
        self.run(["wmctrl", "-i", "-c", str(wid)], check=False)

    def focused_window(self):
        """The window that has the X input focus, or None."""
        out = self.run(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out.isdigit() else None

    def screenshot(self, path):
        self.run(["import", "-window", "root", path])

    def xdotool(self, *args):
        return self.run(["xdotool", *[str(a) for a in args]])


def wait_for(predicate, timeout=10.0):
    """Polls predicate until it gives something true or timeout seconds have passed; returns
    what it gave last."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.05)
    return predicate()


def c_locale_text(moment):
    """The program's date-time text in the C locale, as its alarm files and notifications hold
    it: no leading zero in the day, no time at midnight."""
    date = f"{moment.day} {moment.strftime('%b %Y')}"
    if (moment.hour, moment.minute, moment.second) == (0, 0, 0):
        return date
    return date + moment.strftime(" %H:%M:%S")


def set_daily_alarm_at_end_of_day(desk, wid, message):
    """Sets an every-day alarm for 23:59 through the Alarm page, as a user does: the tab, both
    track bars to their ends, the message typed into its field, then "Set Alarm" (by its place,
    so in any language)."""
    x, y, _, _ = desk.geometry(wid)

    def click_page(px, py):
        desk.xdotool("mousemove", "--sync", x + PAGE_X + px, y + PAGE_Y + py, "click", 1)

    desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)  # the Alarm tab
    for px in (8, 43):  # the hour and the minute bars
        click_page(px + 12, 28 + 6)
        desk.xdotool("key", "End")
    click_page(80 + 100, 40 + 10)  # the message field
    desk.xdotool("type", "--delay", 30, message)
    click_page(96 + 48, 136 + 12)  # "Set Alarm"


def working_directory(test, prefix="zelvane-test-"):
    """A new temporary directory to run the program in, removed after test; on the disk that
    ZELVANE_TEST_DISK names when it is set (tests/pages/alarm/on_disk_kinds.py mounts one)."""
    cwd = tempfile.mkdtemp(prefix=prefix, dir=os.environ.get("ZELVANE_TEST_DISK") or None)
    test.addCleanup(shutil.rmtree, cwd, True)
    return cwd


def unused_x_display(first=190, last=290):
    """An X display name that no server on this machine holds."""
    for number in range(first, last):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise RuntimeError("no unused X display number")


class App:
    """The running program under test."""

    def __init__(self, desktop, proc, log_path, settings_file):
        self.desktop = desktop
        self.proc = proc
        self.log_path = log_path
        self.settings_file = settings_file
        """The settings file beside the running copy of the program."""
        self.output = None

    @property
    def pid(self):
        return self.proc.pid

    def windows(self):
        # A window destroyed while xdotool walks the tree can make that search fail with an X
        # error and find nothing, so an empty answer is asked again before it is believed.
        argv = ["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)]
        for _ in range(3):
            result = subprocess.run(argv, env=self.desktop.env, capture_output=True, text=True)
            if result.stdout.strip():
                break
            time.sleep(0.05)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, timeout=30.0, title_prefix=None):
        # A deadline, not a goal: on a machine whose every core is busy (a build beside the
        # tests) a start can take several seconds; the start-up goals are the benchmarks'.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"zelvane ended with {self.proc.returncode}: "
                                   f"{self.read_output()}")
            for wid in self.windows():
                title = self.desktop.title(wid)
                if title is not None and (title_prefix is None or title.startswith(title_prefix)):
                    return wid
            time.sleep(0.05)
        raise RuntimeError("no window of zelvane appeared; " + self.desktop.describe(self.pid)
                           + "; zelvane said: " + self.read_output().strip())

    def wait_title(self, wid, predicate, timeout=5.0):
        """Polls the window title until predicate(title) holds; returns the last title seen."""
        deadline = time.monotonic() + timeout
        title = None
        while time.monotonic() < deadline:
            title = self.desktop.title(wid)
            if title is not None and predicate(title):
                return title
            time.sleep(0.05)
        return title

    def wait_box(self, main_window, timeout=30.0):
        """The first window of the program other than main_window (a message box), once one
        shows; None if none does within timeout."""
        boxes = wait_for(lambda: [w for w in self.windows() if w != main_window], timeout)
        return boxes[0] if boxes else None

    def press_in_box(self, box, key, timeout=30.0):
        """Presses key in the message box box; whether the box went within timeout. A key goes
        to the window with the input focus, and on a busy machine a box that the window manager
        already shows as active may not have it yet: the key then goes to the main window, which
        the box blocks, and is lost. So the key is pressed once the box has the focus, and again
        while the box stays: as long as it shows, no other window of the program takes keys."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if box not in self.windows():
                return True
            self.desktop.run(["xdotool", "windowactivate", "--sync", str(box)], check=False)
            wait_for(lambda: self.desktop.focused_window() == box, 2.0)
            self.desktop.run(["xdotool", "key", key], check=False)
            if wait_for(lambda: box not in self.windows(), 5.0):
                return True
            print(f"the box took no {key} in 5 s; pressed again", file=sys.stderr)
        return box not in self.windows()

    def read_output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def close(self, timeout=10.0):
        """Closes the main window as a user does and waits for the program to end (ending it by
        signal if it does not); returns what it printed."""
        if self.proc.poll() is None:
            windows = self.windows()
            if windows:
                self.desktop.close_window(windows[0])
            try:
                self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.proc.send_signal(signal.SIGTERM)
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
        if self.output is None:
            self.output = self.read_output()
        return self.output

    def assert_clean_exit(self, test):
        """Closes the program and fails test unless it ended normally without a sanitizer
        report."""
        output = self.close()
        test.assertEqual(self.proc.returncode, 0, output)
        for marker in ("Sanitizer", "runtime error:"):
            test.assertNotIn(marker, output)


class _ForkedProcess:
    """A daemon that forked itself away, ended by its PID."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        try:
            os.kill(self.pid, 0)
            return None
        except ProcessLookupError:
            return 0

    def terminate(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def wait(self, timeout=None):
        deadline = time.monotonic() + (timeout or 5)
        while self.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if self.poll() is None:
            raise subprocess.TimeoutExpired("dbus-daemon", timeout)


BINARY = None
"""The zelvane binary under test, from --binary; set by main()."""


def main():
    """Runs the unittest cases of the calling script against the binary named by --binary."""
    import argparse
    import sys
    import unittest

    global BINARY
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args, rest = parser.parse_known_args()
    BINARY = os.path.abspath(args.binary)
    unittest.main(module="__main__", argv=[sys.argv[0], "-v", *rest])
