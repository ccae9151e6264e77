# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The alarm files of the real binary when a save fails: the saver thread's failure comes to
the window as a message box that says what stands in the way, the window goes on meanwhile, the
old files stay whole, a close that cannot save keeps the window, and the close saves again once
the way is clear."""

import datetime
import os
import signal
import unittest

import accessibility
import desktop
from desktop import Desktop, c_locale_text, wait_for
from test_languages import alarm_rows, quiet_zone, read

TIMEOUT = 60.0
"""How long a step may take on a busy machine before the test gives up."""

ALARM_NAMES = ["ZVAlarmSet.txt", "ZVAlarmTimes.txt", "ZVAlarms.txt"]


def showing_labels(rows):
    return [row.name for row in rows if row.role == "label" and row.showing and row.name]


class AlarmFiles(unittest.TestCase):
    def start_with_one_alarm(self, desk, cwd, message):
        """Starts the program in cwd, sets an every-day alarm at 23:59 and waits until the saver
        has written it; returns the program, its window, the alarm's time text and the rows."""
        zone, offset = quiet_zone()
        app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C", "TZ": zone})
        wid = app.wait_window(timeout=TIMEOUT)
        desktop.set_daily_alarm_at_end_of_day(desk, wid, message)
        today = datetime.datetime.utcnow() + offset
        call = c_locale_text(today.replace(hour=23, minute=59, second=0, microsecond=0))
        rows = sorted([("", "", ""), (message, call, "EvDay")])
        self.assertEqual(wait_for(lambda: alarm_rows(cwd) == rows, TIMEOUT) and alarm_rows(cwd),
                         rows)
        return app, wid, call, rows

    def test_a_save_that_fails_in_the_background_is_shown_and_made_again(self):
        cwd = desktop.working_directory(self, "zelvane-files-")
        blocked = os.path.join(cwd, "ZVAlarmSet.txt")
        with Desktop(accessibility=True) as desk:
            app, wid, call, first = self.start_with_one_alarm(desk, cwd, "First")

            # A folder where the kinds file was: the next save cannot put its file there.
            os.remove(blocked)
            os.mkdir(blocked)
            desktop.set_daily_alarm_at_end_of_day(desk, wid, "Second")
            labels = accessibility.wait_tree(
                desk, lambda shown: any("Cannot create file" in text for text in shown),
                view=showing_labels, timeout=TIMEOUT)
            # The name, and on a line of its own what stands in the way.
            self.assertIn(f"Cannot create file ZVAlarmSet.txt\n{blocked} is a folder.", labels)
            # All three or none: the other two files still hold the alarms before the change.
            self.assertEqual((read(cwd, "ZVAlarms.txt"), read(cwd, "ZVAlarmTimes.txt")),
                             (b"First\r\n", call.encode() + b"\r\n"))
            box = app.wait_box(wid, TIMEOUT)
            self.assertIsNotNone(box, "no message box")
            self.assertTrue(app.press_in_box(box, "Return"), "the box stayed")

            # The window goes on: the About page's clock ticks in the title.
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 268, y + 10, "click", 1)  # the About tab
            clock = app.wait_title(wid, lambda t: t.startswith("Zelvane : "), TIMEOUT)
            self.assertTrue(clock and clock.startswith("Zelvane : "), clock)
            ticked = app.wait_title(wid, lambda t: t.startswith("Zelvane : ") and t != clock,
                                    TIMEOUT)
            self.assertNotEqual(ticked, clock)

            # The close tries again, fails the same way and keeps the window open.
            desk.close_window(wid)
            labels = accessibility.wait_tree(
                desk, lambda shown: any("Cannot create file" in text for text in shown),
                view=showing_labels, timeout=TIMEOUT)
            self.assertIn(f"Cannot create file ZVAlarmSet.txt\n{blocked} is a folder.", labels)
            box = app.wait_box(wid, TIMEOUT)
            self.assertIsNotNone(box, "no message box at the close")
            self.assertTrue(app.press_in_box(box, "Return"), "the box stayed")
            self.assertIsNone(app.proc.poll(), app.read_output())
            self.assertEqual(wait_for(lambda: app.windows() == [wid], TIMEOUT) and app.windows(),
                             [wid])

            # With the way clear, the close saves both alarms, and nothing is left beside them.
            os.rmdir(blocked)
            app.assert_clean_exit(self)
        self.assertEqual(alarm_rows(cwd), sorted(first + [("Second", call, "EvDay")]))
        self.assertEqual(sorted(os.listdir(cwd)), ALARM_NAMES)

    def test_alarms_set_just_before_a_sigterm_are_saved(self):
        # SIGTERM, as at log-off, waits for the save that the last click handed over, writes the
        # settings and ends with status 0; on a disk without hard links (FAT, exFAT) as anywhere.
        cwd = desktop.working_directory(self, "zelvane-files-")
        with Desktop() as desk:
            app, wid, call, one = self.start_with_one_alarm(desk, cwd, "One")
            desktop.set_daily_alarm_at_end_of_day(desk, wid, "Two")
            app.proc.send_signal(signal.SIGTERM)
            app.proc.wait(timeout=TIMEOUT)
            output = app.read_output()
            self.assertEqual(app.proc.returncode, 0, output)
        self.assertEqual(alarm_rows(cwd), sorted(one + [("Two", call, "EvDay")]))
        self.assertEqual(sorted(os.listdir(cwd)), ALARM_NAMES)


if __name__ == "__main__":
    desktop.main()
