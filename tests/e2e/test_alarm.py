# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Alarms on the real binary: a due alarm from the files comes forward at start-up, is snoozed
through real X input and saved; an alarm set through the page lands in the files at close. Run in
the en_US and de_DE locales, whose date-time texts differ in every part."""

import datetime
import os
import subprocess
import time
import unittest

import numpy as np

import accessibility
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, wait_for
from test_notifications import NotificationService


def date_time_text(lang, moment):
    """The program's date-time text in the two locales of this test."""
    if lang.startswith("en_US"):
        date = f"{moment.month}/{moment.day}/{moment.year}"
        hour = moment.hour % 12 or 12
        time_text = f"{hour}:{moment.minute:02}:{moment.second:02} " + \
            ("PM" if moment.hour >= 12 else "AM")
    else:
        date = f"{moment.day:02}.{moment.month:02}.{moment.year}"
        time_text = f"{moment.hour:02}:{moment.minute:02}:{moment.second:02}"
    if (moment.hour, moment.minute, moment.second) == (0, 0, 0):
        return date
    return date + " " + time_text


def parse_text(lang, text):
    if lang.startswith("en_US"):
        return datetime.datetime.strptime(text, "%m/%d/%Y %I:%M:%S %p")
    return datetime.datetime.strptime(text, "%d.%m.%Y %H:%M:%S")


def red_pixels(desk, wid):
    """How many pixels of the window are the red of the ringing alarm's time."""
    raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"], env=desk.env,
                         capture_output=True, check=True).stdout
    pixels = np.frombuffer(raw, dtype=np.uint8)
    r, g, b = (pixels[i::3].astype(int) for i in range(3))
    return int(np.count_nonzero((r > 200) & (g < 60) & (b < 60)))


def read_lines(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        data = f.read()
    return data


class Alarm(unittest.TestCase):
    def test_due_alarm_snoozed_and_a_new_one_set_through_the_page(self):
        for lang in ("en_US.UTF-8", "de_DE.UTF-8"):
            with self.subTest(lang=lang):
                self.run_locale(lang)

    def run_locale(self, lang):
        cwd = self.directory()
        due = (datetime.datetime.utcnow() - datetime.timedelta(minutes=1)).replace(microsecond=0)
        with open(os.path.join(cwd, "ZVAlarms.txt"), "wb") as f:
            f.write(b"Standup <b>now</b>\r\n")
        with open(os.path.join(cwd, "ZVAlarmTimes.txt"), "wb") as f:
            f.write(date_time_text(lang, due).encode() + b"\r\n")
        with open(os.path.join(cwd, "ZVAlarmSet.txt"), "wb") as f:
            f.write(b"EvDay\r\n")

        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY, cwd=cwd,
                              env={"LANG": lang, "LC_ALL": lang, "TZ": "UTC"})
            wid = app.wait_window()
            shown = time.monotonic()
            # The ringing alarm's time is shown in red, on the Alarm page.
            while time.monotonic() - shown < 2.0 and red_pixels(desk, wid) < 300:
                time.sleep(0.05)
            self.assertLess(time.monotonic() - shown, 2.0, "no alarm within 2 s")
            # The ticker goes on while the siren plays: the title follows within its second.
            self.assertEqual(app.wait_title(wid, lambda t: t == "Alarm", timeout=1.5), "Alarm")
            labels = self.showing_labels(desk, date_time_text(lang, due))
            self.assertIn(date_time_text(lang, due), labels)
            self.assertIn("Standup <b>now</b>", labels)

            x, y, _, _ = desk.geometry(wid)

            def at(px, py):
                return x + PAGE_X + px, y + PAGE_Y + py

            snoozed = datetime.datetime.utcnow()
            desk.xdotool("mousemove", "--sync", *at(200 + 44, 136 + 12), "click", 1)
            # The page composes again: the hour bar's thumb (at the top, hour 0) takes the focus
            # without moving, then End and two steps up make 21; the minutes go 15 down.
            time.sleep(0.3)
            desk.xdotool("mousemove", "--sync", *at(8 + 12, 28 + 6), "click", 1)
            desk.xdotool("key", "--delay", 40, "End", "Up", "Up")
            desk.xdotool("mousemove", "--sync", *at(43 + 12, 28 + 6), "click", 1)
            desk.xdotool("key", "--delay", 40, *(["Down"] * 15))
            desk.xdotool("mousemove", "--sync", *at(80 + 100, 40 + 10), "click", 1)
            desk.xdotool("type", "--delay", 30, "Team call <b>9</b>")
            set_at = datetime.datetime.utcnow()
            desk.xdotool("mousemove", "--sync", *at(96 + 48, 136 + 12), "click", 1)
            time.sleep(0.3)
            app.assert_clean_exit(self)

        messages = read_lines(cwd, "ZVAlarms.txt")
        times = read_lines(cwd, "ZVAlarmTimes.txt")
        kinds = read_lines(cwd, "ZVAlarmSet.txt")
        self.assertEqual(messages,
                         b"Team call <b>9</b>\r\nStandup <b>now</b>\r\n"
                         b"Standup <b>now</b> : Snooze\r\n")
        self.assertEqual(kinds, b"EvDay\r\nEvDay\r\nDate\r\n")
        self.assertTrue(times.endswith(b"\r\n"), times)
        lines = times.decode().split("\r\n")
        self.assertEqual(len(lines), 4, times)
        self.assertEqual(lines[0], date_time_text(
            lang, datetime.datetime.combine(set_at.date(), datetime.time(21, 15))))
        self.assertEqual(lines[1], date_time_text(lang, due + datetime.timedelta(days=1)))
        snooze = parse_text(lang, lines[2])
        expected = snoozed + datetime.timedelta(minutes=5)
        self.assertLess(abs((snooze - expected).total_seconds()), 10, lines[2])

    def test_alarm_page_controls_are_found_and_read(self):
        cwd = self.directory()
        with open(os.path.join(cwd, "ZVAlarms.txt"), "wb") as f:
            f.write(b"Dentist\r\n")
        with open(os.path.join(cwd, "ZVAlarmTimes.txt"), "wb") as f:
            f.write(b"1/5/2099 2:30:00 PM\r\n")
        with open(os.path.join(cwd, "ZVAlarmSet.txt"), "wb") as f:
            f.write(b"Date\r\n")
        lang = "en_US.UTF-8"
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY, cwd=cwd,
                              env={"LANG": lang, "LC_ALL": lang, "TZ": "UTC"})
            app.wait_window()
            rows = accessibility.wait_tree(desk)
            today = datetime.datetime.utcnow()
            app.assert_clean_exit(self)

        found = {(row.role, row.name): (row.text, row.value) for row in rows}
        self.assertEqual(found.get(("slider", "Alarm hour")), (None, 0.0))
        self.assertEqual(found.get(("slider", "Alarm minute")), (None, 0.0))
        self.assertEqual(found.get(("text", "Alarm message")),
                         ("<Click here and type the alarm message>", None))
        self.assertEqual(found.get(("spin button", "Alarm date"))[0],
                         f"{today.month}/{today.day}/{today.year}")
        for control in [("radio button", "Every Day"), ("radio button", "On the date"),
                        ("push button", "Delete Alarm"), ("push button", "Set Alarm"),
                        ("push button", "Snooze"), ("list", "Alarms"), ("list item", "Dentist"),
                        ("label", "12"), ("label", ":"), ("label", "00"), ("label", "AM")]:
            self.assertIn(control, found)

    def test_refused_message_box_is_placed_over_the_window(self):
        cwd = self.directory()
        with Desktop() as desk:
            app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C"})
            wid = app.wait_window()
            x, y, _, _ = desk.geometry(wid)
            left, _, top, _ = desk.frame_extents(wid)
            desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)  # the Alarm tab
            desk.xdotool("mousemove", "--sync", x + PAGE_X + 96 + 48, y + PAGE_Y + 136 + 12,
                         "click", 1)  # "Set Alarm" with the placeholder in the message field
            deadline = time.monotonic() + 5
            boxes = []
            while time.monotonic() < deadline and not boxes:
                boxes = [w for w in app.windows() if w != wid]
                time.sleep(0.1)
            self.assertEqual(len(boxes), 1)
            time.sleep(0.3)
            bx, by, _, _ = desk.geometry(boxes[0])
            box_left, _, box_top, _ = desk.frame_extents(boxes[0])
            # The box's frame: 60 right of and 118 below the main window's frame.
            self.assertEqual((bx - box_left, by - box_top), (x - left + 60, y - top + 118))
            self.assertTrue(app.press_in_box(boxes[0], "Return"))
            deadline = time.monotonic() + 5
            # The box goes; for a moment the search may find no window at all.
            while time.monotonic() < deadline and app.windows() != [wid]:
                time.sleep(0.1)
            self.assertEqual(app.windows(), [wid])
            app.assert_clean_exit(self)
        # Nothing was set: the files are written empty.
        self.assertEqual(read_lines(cwd, "ZVAlarms.txt"), b"")

    def test_close_made_while_the_first_close_runs_asks_again(self):
        """A run that cannot save its alarms asks at the close. A siren that rings inside that
        question plays on under it once "No" has answered it; a close made then asks again when
        the siren is over, instead of ending the program unasked and the alarms with it."""
        cwd = self.directory()
        os.mkdir(os.path.join(cwd, "ZVAlarmTimes.txt"))
        with Desktop() as desk:
            service = NotificationService(self, desk)
            app = desk.launch(desktop.BINARY, cwd=cwd,
                              env={"LANG": "C", "LC_ALL": "C", "LANGUAGE": "en"})
            wid = app.wait_window()

            def box():
                found = app.wait_box(wid)
                self.assertIsNotNone(found, "no message box")
                return found

            def at(px, py):
                x, y, _, _ = desk.geometry(wid)
                desk.xdotool("mousemove", "--sync", x + PAGE_X + px, y + PAGE_Y + py, "click", 1)

            self.assertTrue(app.press_in_box(box(), "Return"))  # the times file cannot be read
            # An alarm set in this run: the run says it cannot save it, and it rings at once
            # (the page's time is 00:00, today).
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)  # the Alarm tab
            at(80 + 100, 40 + 10)  # the message field
            desk.xdotool("type", "--delay", 30, "kept")
            at(96 + 48, 136 + 12)  # "Set Alarm"
            self.assertTrue(app.press_in_box(box(), "Return"))
            service.notified(1)

            # A two-second countdown, then the close: the countdown ends inside the question.
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            at(192 + 15, 8 + 11)  # the seconds field
            desk.xdotool("key", "Up", "Up")
            at(200 + 32, 136 + 12)  # "Start"
            desk.close_window(wid)
            question = box()
            # "Time's Up!" is posted as its siren begins: "No", and the close again.
            self.assertEqual(service.notified(2)[1]["summary"], "Time's Up!")
            self.assertTrue(app.press_in_box(question, "Return"))
            desk.close_window(wid)
            wait_for(lambda: app.proc.poll() is not None or len(app.windows()) > 1, 30)
            self.assertIsNone(app.proc.poll(), "the close ended the program unasked")
            self.assertTrue(app.press_in_box(box(), "alt+y"))
            app.proc.wait(timeout=30)
            self.assertEqual(app.proc.returncode, 0, app.read_output())

    def directory(self):
        return desktop.working_directory(self, "zelvane-alarm-")

    def showing_labels(self, desk, wanted, timeout=15.0):
        """The names of the labels that show, once wanted is among them."""
        return accessibility.wait_tree(
            desk, lambda labels: wanted in labels,
            view=lambda rows: [row.name for row in rows if row.role == "label" and row.showing],
            timeout=timeout, interval=0.2)


if __name__ == "__main__":
    desktop.main()
