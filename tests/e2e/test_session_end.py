# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real binary told to stop by a signal, as a desktop session or a service manager does at
log-off or shutdown: it saves its settings and alarms as a close does, then ends; a save that
fails is reported on standard error with a non-zero status."""

import os
import signal
import time
import unittest

import desktop
from desktop import PAGE_X, PAGE_Y, Desktop

TIMEOUT = 10.0


class SessionEnd(unittest.TestCase):
    def directory(self):
        return desktop.working_directory(self, "zelvane-session-")

    def start(self, desk, cwd):
        app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C"})
        wid = app.wait_window(timeout=TIMEOUT)
        x, y, _, _ = desk.geometry(wid)
        return app, wid, x, y

    def ended(self, app, sig):
        app.proc.send_signal(sig)
        try:
            app.proc.wait(timeout=TIMEOUT)
        except Exception:
            self.fail(f"zelvane did not end within {TIMEOUT} s of signal {sig}")
        return app.proc.returncode, app.read_output()

    def test_sigterm_saves_the_settings_and_the_alarm_set(self):
        cwd = self.directory()
        with Desktop() as desk:
            app, wid, x, y = self.start(desk, cwd)
            # Timer page: the hours field stepped up three times.
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 8 + 15, y + PAGE_Y + 8 + 11,
                         "click", 1)
            desk.xdotool("key", "--delay", 40, "Up", "Up", "Up")
            # Alarm page: a message typed and set.
            desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 180, y + PAGE_Y + 50, "click", 1)
            desk.xdotool("type", "--delay", 30, "Call home")
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 96 + 48, y + PAGE_Y + 136 + 12,
                         "click", 1)
            time.sleep(0.5)
            status, output = self.ended(app, signal.SIGTERM)
            with open(app.settings_file, newline="") as f:
                settings = f.read()
        self.assertEqual(status, 0, output)
        self.assertNotIn("Sanitizer", output)
        self.assertIn("[Timer]\nHours=3\n", settings.replace("\r\n", "\n"))
        self.assertIn("[Position]", settings)
        with open(os.path.join(cwd, "ZVAlarms.txt"), "rb") as f:
            self.assertEqual(f.read(), b"Call home\r\n")
        with open(os.path.join(cwd, "ZVAlarmSet.txt"), "rb") as f:
            self.assertEqual(f.read(), b"EvDay\r\n")

    def test_failed_save_at_sighup_goes_to_standard_error(self):
        cwd = self.directory()
        with Desktop() as desk:
            # A folder where the settings file should be: no key can be written.
            program = desk.install(desktop.BINARY)
            os.mkdir(os.path.join(os.path.dirname(program), "Zelvane.ini"))
            app, _, _, _ = self.start(desk, cwd)
            time.sleep(0.3)
            status, output = self.ended(app, signal.SIGHUP)
        self.assertEqual(status, 1, output)
        self.assertRegex(output, r"zelvane: Unable to write to .*Zelvane\.ini\n")
        # The alarms come first and were saved all the same.
        with open(os.path.join(cwd, "ZVAlarms.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")

    def answer_box(self, desk, app):
        """Waits for a message box of the program beside its main window, presses its default
        button and returns the main window once the box has gone."""
        windows = []

        def two_windows():
            windows[:] = app.windows()
            return len(windows) == 2

        self.assertTrue(desktop.wait_for(two_windows, timeout=30), "no message box appeared")
        sizes = {w: desk.geometry(w)[2:] for w in windows}
        main = next(w for w, size in sizes.items() if tuple(size) == (303, 193))
        box = next(w for w in windows if w != main)
        self.assertTrue(app.press_in_box(box, "Return"), "the message box did not go")
        self.assertTrue(desktop.wait_for(lambda: app.windows() == [main], timeout=30),
                        "the program's windows are %s, not the main window alone" % app.windows())
        return main

    def test_sigterm_says_which_alarms_could_not_be_saved(self):
        cwd = self.directory()
        # A folder where the times file should be: the start cannot read the alarms.
        os.mkdir(os.path.join(cwd, "ZVAlarmTimes.txt"))
        with open(os.path.join(cwd, "ZVAlarms.txt"), "wb") as f:
            f.write(b"kept\r\n")
        with Desktop() as desk:
            app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C"})
            app.wait_window(timeout=TIMEOUT)
            wid = self.answer_box(desk, app)  # "Cannot open file ZVAlarmTimes.txt"
            x, y, _, _ = desk.geometry(wid)
            # An alarm set all the same: its first save says it cannot be made.
            desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 180, y + PAGE_Y + 50, "click", 1)
            desk.xdotool("type", "--delay", 30, "Call home")
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 96 + 48, y + PAGE_Y + 136 + 12,
                         "click", 1)
            self.answer_box(desk, app)
            status, output = self.ended(app, signal.SIGTERM)
        self.assertEqual(status, 1, output)
        self.assertIn("zelvane: The alarms of this run cannot be saved: ZVAlarmTimes.txt could "
                      "not be read at start.\n", output)
        # The files it could not read are left as they were.
        with open(os.path.join(cwd, "ZVAlarms.txt"), "rb") as f:
            self.assertEqual(f.read(), b"kept\r\n")
        self.assertTrue(os.path.isdir(os.path.join(cwd, "ZVAlarmTimes.txt")))


if __name__ == "__main__":
    desktop.main()
