# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real zelvane binary with no display to open: a plain message and exit status 1, not Qt's
abort with advice to reinstall."""

import os
import subprocess
import tempfile
import unittest

import desktop
from desktop import unused_x_display


class NoDisplay(unittest.TestCase):
    def test_says_no_display_was_found_and_exits_1(self):
        cases = [
            ("nothing set", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            ("an X display with no server", {"DISPLAY": unused_x_display()}, "DISPLAY=:"),
            ("a Wayland display with no compositor", {"WAYLAND_DISPLAY": "wayland-none"},
             "WAYLAND_DISPLAY=wayland-none"),
            ("a Wayland session naming no display", {"XDG_SESSION_TYPE": "wayland"},
             "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            ("the user's platform and no display", {"QT_QPA_PLATFORM": "xcb"},
             "QT_QPA_PLATFORM=xcb"),
        ]
        for name, extra, detail in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as home:
                env = {k: v for k, v in os.environ.items() if k not in (
                    "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                    "XDG_SESSION_TYPE")}
                runtime = os.path.join(home, "run")
                os.mkdir(runtime, 0o700)
                env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(home, "config"), **extra)
                result = subprocess.run([desktop.BINARY], env=env, cwd=home,
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        text=True, timeout=30)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("zelvane: no display found", result.stderr)
                self.assertIn(detail, result.stderr)
                self.assertNotIn("Reinstalling", result.stderr)
                self.assertEqual(result.stdout, "")
                # Nothing was loaded or saved: the program never got as far as its window.
                self.assertEqual(sorted(os.listdir(home)), ["run"])


if __name__ == "__main__":
    desktop.main()
