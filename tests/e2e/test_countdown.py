# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The countdown on the real binary: real X input, the title, the Time's Up display and the siren
recorded from a private sound server."""

import os
import subprocess
import tempfile
import time
import unittest

import numpy as np

from audio import PulseServer, read_wav, tone_segments
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop


def window_pixels(desk, wid):
    """The window's client area as an array of RGB pixels."""
    raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"], env=desk.env,
                         capture_output=True, check=True).stdout
    _, _, width, height = desk.geometry(wid)
    return np.frombuffer(raw, dtype=np.uint8)[: width * height * 3].reshape(height, width, 3)


def red_pixels(pixels):
    r, g, b = (pixels[..., i].astype(int) for i in range(3))
    return int(np.count_nonzero((r > 200) & (g < 60) & (b < 60)))


class Countdown(unittest.TestCase):
    def test_two_seconds_end_with_times_up_and_siren(self):
        tmp = tempfile.mkdtemp(prefix="zelvane-countdown-")
        wav = os.path.join(tmp, "siren.wav")
        with PulseServer() as server, Desktop(extra_env=server.env) as desk:
            app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
            wid = app.wait_window()
            x, y, _, _ = desk.geometry(wid)

            def at(px, py):
                return x + PAGE_X + px, y + PAGE_Y + py

            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            self.assertEqual(app.wait_title(wid, lambda t: t.startswith("Timer"), 2.5),
                             "Timer: 00 : 00 : 00 left")
            self.assertEqual(red_pixels(window_pixels(desk, wid)), 0)
            # Two presses on the up arrow of the seconds field (left 192, top 8, 41 x 22).
            desk.xdotool("mousemove", "--sync", *at(192 + 41 - 6, 8 + 5), "click", "--repeat", 2,
                         "--delay", 150, 1)
            with server.record(wav):
                started = time.monotonic()
                desk.xdotool("mousemove", "--sync", *at(232, 148), "click", 1)  # Start
                # The title shows the display once a second on a ticker of its own, which runs
                # apart from the countdown's: it catches 02, 01 or both, and on a busy machine
                # one of the two may fall between its ticks.
                counting = ("Timer: 00 : 00 : 02 left", "Timer: 00 : 00 : 01 left")
                title = app.wait_title(wid, lambda t: t in counting, 2.5)
                self.assertIn(title, counting)
                # The siren runs inside the last tick; the red display follows it.
                deadline = started + 6.0
                red = 0
                while time.monotonic() < deadline and red < 500:
                    red = red_pixels(window_pixels(desk, wid))
                    time.sleep(0.1)
                self.assertGreater(red, 500, "no Time's Up display")
                desk.screenshot(os.path.join(tmp, "times-up.png"))
                time.sleep(0.3)
            self.assertEqual(app.wait_title(wid, lambda t: t == "Timer: 00 : 00 : 00 left", 2.5),
                             "Timer: 00 : 00 : 00 left")
            app.assert_clean_exit(self)

        # The siren whole: 28 tones, alternating, none cut short of its 35 ms (less the half
        # ramp by which the analysis finds the edges of a sound late), about a second in all.
        # How much longer a tone lasts is the GUI thread's business on a busy machine.
        rate, samples = read_wav(wav)
        segments = tone_segments(samples, rate)
        self.assertEqual(len(segments), 28, segments)
        for index, segment in enumerate(segments):
            expected = 1200 if index % 2 == 0 else 950
            self.assertAlmostEqual(segment.frequency, expected, delta=expected * 0.03)
            self.assertGreater(segment.length, 0.0335, (index, segment))
        total = segments[-1].start + segments[-1].length - segments[0].start
        self.assertTrue(0.95 <= total <= 1.5, total)

    def test_end_brings_a_minimised_window_back_with_the_timer_page(self):
        with Desktop() as desk:
            app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
            wid = app.wait_window()
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 192 + 41 - 6, y + PAGE_Y + 8 + 5,
                         "click", "--repeat", 2, "--delay", 150, 1)
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 232, y + PAGE_Y + 148, "click", 1)
            # Another page in front, then minimised: the end of the period undoes both.
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)
            desk.xdotool("windowminimize", "--sync", wid)
            self.assertIn("_NET_WM_STATE_HIDDEN", self.state(desk, wid))
            deadline = time.monotonic() + 6
            while time.monotonic() < deadline and "_NET_WM_STATE_HIDDEN" in self.state(desk, wid):
                time.sleep(0.1)
            self.assertNotIn("_NET_WM_STATE_HIDDEN", self.state(desk, wid))
            title = app.wait_title(wid, lambda t: t.startswith("Timer"), 4.0)
            self.assertEqual(title, "Timer: 00 : 00 : 00 left")
            deadline = time.monotonic() + 4
            while time.monotonic() < deadline and red_pixels(window_pixels(desk, wid)) < 500:
                time.sleep(0.1)
            self.assertGreater(red_pixels(window_pixels(desk, wid)), 500)
            app.assert_clean_exit(self)

    @staticmethod
    def state(desk, wid):
        return desk.run(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)


if __name__ == "__main__":
    desktop.main()
