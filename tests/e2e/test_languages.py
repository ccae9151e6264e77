# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real binary in German (LANGUAGE=de, LANG=de_DE.UTF-8): the translation of the build tree is
found beside the program, and German reaches the window title, the desktop notifications (their
summary and action labels, not their keys), the message boxes and their buttons, while the alarm
files keep their kinds and the locale's date-time text. Alarms written under one locale ring
under another: the next save writes them in the new one's form."""

import datetime
import os
import unittest

import accessibility
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, c_locale_text, wait_for
from test_notifications import NotificationService

TIMEOUT = 30.0
"""How long a step may take on a busy machine before the test gives up."""

GERMAN = {"LANGUAGE": "de", "LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": "",
          "TZ": "UTC"}
"""A German desktop's environment; LC_ALL and LC_MESSAGES empty count as unset."""


def german_text(moment):
    """The program's date-time text in the de_DE locale."""
    return moment.strftime("%d.%m.%Y %H:%M:%S")


def alarm_rows(cwd):
    """The alarms of the files in cwd as sorted (message, time text, kind) rows; None while one
    of the files is missing (a save puts each new file in place of the old one)."""
    try:
        columns = [read(cwd, name).decode().split("\r\n")
                   for name in ("ZVAlarms.txt", "ZVAlarmTimes.txt", "ZVAlarmSet.txt")]
    except FileNotFoundError:
        return None
    return sorted(zip(*columns))


def quiet_zone():
    """A TZ value and its offset from UTC in which the clock is not near midnight, so that an
    alarm set for 23:59 today lies ahead for the rest of a test."""
    now = datetime.datetime.utcnow()
    if now.hour < 22:
        return "UTC", datetime.timedelta(0)
    return "Etc/GMT+4", datetime.timedelta(hours=-4)  # POSIX signs: four hours behind UTC


def read(cwd, name):
    with open(os.path.join(cwd, name), "rb") as f:
        return f.read()


def write(cwd, name, data):
    with open(os.path.join(cwd, name), "wb") as f:
        f.write(data)


def shown_box(rows):
    """The texts and button captions that show in the program's message box, if one shows."""
    texts = {row.name for row in rows if row.role == "label" and row.showing and row.name}
    buttons = {row.name for row in rows if row.role == "push button" and row.showing}
    return texts, buttons


class German(unittest.TestCase):
    def directory(self):
        return desktop.working_directory(self, "zelvane-german-")

    def click_page(self, desk, wid, px, py):
        x, y, _, _ = desk.geometry(wid)
        desk.xdotool("mousemove", "--sync", x + PAGE_X + px, y + PAGE_Y + py, "click", 1)

    def test_title_and_notifications_in_german(self):
        due = datetime.datetime.utcnow().replace(microsecond=0) - datetime.timedelta(minutes=1)
        cwd = self.directory()
        write(cwd, "ZVAlarms.txt", b"Tee\r\n")
        write(cwd, "ZVAlarmTimes.txt", german_text(due).encode() + b"\r\n")
        write(cwd, "ZVAlarmSet.txt", b"EvDay\r\n")
        with Desktop() as desk:
            service = NotificationService(self, desk)
            app = desk.launch(desktop.BINARY, cwd=cwd, env=GERMAN)
            wid = app.wait_window(timeout=TIMEOUT)
            [alarm] = service.notified(1)
            # The summary is the locale's date-time text; the labels are German, the keys not.
            self.assertEqual(alarm["summary"], german_text(due))
            self.assertEqual(alarm["body"], "Tee")
            self.assertEqual(alarm["actions"], ["ok", "OK", "snooze", "Schlummern"])
            self.assertEqual(app.wait_title(wid, lambda t: t == "Wecker", TIMEOUT), "Wecker")

            # "Schlummern" snoozes: the files keep their kinds, the suffix of a snoozed message
            # and the de_DE date-time text.
            snoozed = datetime.datetime.utcnow()
            service.invoke(alarm["id"], "snooze")
            self.assertTrue(wait_for(
                lambda: read(cwd, "ZVAlarms.txt") == b"Tee\r\nTee : Snooze\r\n", TIMEOUT),
                read(cwd, "ZVAlarms.txt"))
            self.assertEqual(read(cwd, "ZVAlarmSet.txt"), b"EvDay\r\nDate\r\n")
            daily, snooze = (datetime.datetime.strptime(line, "%d.%m.%Y %H:%M:%S") for line in
                             read(cwd, "ZVAlarmTimes.txt").decode().split("\r\n")[:2])
            self.assertEqual(daily, due + datetime.timedelta(days=1))
            self.assertLess(abs((snooze - snoozed).total_seconds() - 300), 30)

            # A one-second countdown: "Zeit ist um!" as the notification, the title in German.
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            self.click_page(desk, wid, 192 + 15, 8 + 11)  # the seconds field
            desk.xdotool("key", "Up")
            self.click_page(desk, wid, 200 + 32, 136 + 12)  # "Start"
            _, times_up = service.notified(2)
            self.assertEqual(times_up["summary"], "Zeit ist um!")
            title = app.wait_title(wid, lambda t: t == "Timer: noch 00 : 00 : 00", TIMEOUT)
            self.assertEqual(title, "Timer: noch 00 : 00 : 00")
            app.assert_clean_exit(self)

    def test_message_boxes_and_their_buttons_in_german(self):
        cwd = self.directory()
        # An alarm file that cannot be read: the start says so, and the close asks.
        os.mkdir(os.path.join(cwd, "ZVAlarmTimes.txt"))
        write(cwd, "ZVAlarms.txt", b"kept\r\n")
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY, cwd=cwd, env=GERMAN)
            wid = app.wait_window(timeout=TIMEOUT)
            texts, buttons = accessibility.wait_tree(
                desk, lambda box: box[1], view=shown_box, timeout=60)
            self.assertIn("Die Datei ZVAlarmTimes.txt kann nicht geöffnet werden", texts)
            self.assertEqual(buttons, {"OK"})
            self.answer(app, wid, "Return")

            # An alarm set in this run cannot be saved, and the box says it in German.
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 90, y + 10, "click", 1)  # the Alarm tab
            self.click_page(desk, wid, 80 + 100, 40 + 10)  # the message field
            desk.xdotool("type", "--delay", 30, "Neu")
            self.click_page(desk, wid, 96 + 48, 136 + 12)  # "Wecker stellen"
            texts, buttons = accessibility.wait_tree(
                desk, lambda box: any("Sitzung" in text for text in box[0]), view=shown_box,
                timeout=60)
            self.assertIn("Die Wecker dieser Sitzung können nicht gespeichert werden: "
                          "ZVAlarmTimes.txt war beim Start nicht lesbar.", texts)
            self.answer(app, wid, "Return")

            # The close asks, with Qt's Yes and No in German: "Nein" (the default) keeps the
            # window, "Ja" (Alt+J) closes it.
            desk.close_window(wid)
            texts, buttons = accessibility.wait_tree(
                desk, lambda box: "Nein" in box[1], view=shown_box, timeout=60)
            self.assertTrue({"Ja", "Nein"} <= buttons, buttons)
            self.assertFalse({"Yes", "No"} & buttons, buttons)
            self.assertTrue(any(text.endswith("Trotzdem schließen?") for text in texts), texts)
            self.answer(app, wid, "Return")
            self.assertTrue(wait_for(lambda: "Nein" not in shown_box(accessibility.tree(desk))[1],
                                     TIMEOUT))
            self.assertIsNone(app.proc.poll())
            desk.close_window(wid)
            accessibility.wait_tree(desk, lambda box: "Ja" in box[1], view=shown_box, timeout=60)
            self.answer(app, wid, "alt+j")
            app.proc.wait(timeout=TIMEOUT)
            self.assertEqual(app.proc.returncode, 0, app.read_output())
        # The files that could not be read stay as they were.
        self.assertEqual(read(cwd, "ZVAlarms.txt"), b"kept\r\n")

    def test_alarms_written_under_the_c_locale_ring_under_german(self):
        zone, offset = quiet_zone()

        def local_now():
            return (datetime.datetime.utcnow() + offset).replace(microsecond=0)

        # Due once the program has run in the C locale and been started again in German.
        due = local_now() + datetime.timedelta(seconds=30)
        cwd = self.directory()
        write(cwd, "ZVAlarms.txt", b"Tea\r\n")
        write(cwd, "ZVAlarmTimes.txt", c_locale_text(due).encode() + b"\r\n")
        write(cwd, "ZVAlarmSet.txt", b"EvDay\r\n")
        with Desktop(accessibility=True) as desk:
            # The language and the formats from LANG alone.
            for variable in [v for v in desk.env if v == "LANGUAGE" or v.startswith("LC_")]:
                del desk.env[variable]
            service = NotificationService(self, desk)

            # Under C.UTF-8: an alarm set through the page for 23:59 today, every day.
            app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C.UTF-8", "TZ": zone})
            wid = app.wait_window(timeout=TIMEOUT)
            call = local_now().replace(hour=23, minute=59, second=0)
            desktop.set_daily_alarm_at_end_of_day(desk, wid, "Call mum")
            written = sorted([("Call mum", c_locale_text(call), "EvDay"),
                              ("Tea", c_locale_text(due), "EvDay"), ("", "", "")])
            self.assertEqual(wait_for(lambda: alarm_rows(cwd) == written, TIMEOUT) and
                             alarm_rows(cwd), written)
            app.assert_clean_exit(self)
            self.assertEqual(alarm_rows(cwd), written)
            self.assertLess(local_now(), due, "the run in the C locale took too long")

            # Under de_DE.UTF-8: no complaint about the times, both alarms listed, and the
            # one due rings at its time, shown in the German form.
            app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "de_DE.UTF-8", "TZ": zone})
            wid = app.wait_window(timeout=TIMEOUT)
            started = local_now()
            items = accessibility.wait_tree(
                desk, lambda names: {"Tea", "Call mum"} <= set(names), timeout=60,
                view=lambda rows: [row.name for row in rows if row.role == "list item"])
            self.assertEqual(sorted(items), ["Call mum", "Tea"])
            wait_for(lambda: service.calls("Notify"),
                     (due - local_now()).total_seconds() + TIMEOUT)
            rung = local_now()
            [notice] = service.notified(1)
            self.assertEqual((notice["summary"], notice["body"]), (german_text(due), "Tea"))
            if started < due:
                # Not before its time (the tick that finds it due may come a second late).
                self.assertGreaterEqual(rung, due - datetime.timedelta(seconds=1))
            labels = accessibility.wait_tree(
                desk, lambda shown: german_text(due) in shown, timeout=60,
                view=lambda rows: [row.name for row in rows
                                   if row.role == "label" and row.showing])
            self.assertIn(german_text(due), labels)
            self.assertFalse([text for text in labels if "keine gültige Angabe" in text], labels)
            self.assertEqual(app.windows(), [wid])

            # "OK": the daily alarm moves on a day, and the save writes every time in German.
            service.invoke(notice["id"], "ok")
            german = sorted([("Call mum", german_text(call), "EvDay"),
                             ("Tea", german_text(due + datetime.timedelta(days=1)), "EvDay"),
                             ("", "", "")])
            self.assertEqual(wait_for(lambda: alarm_rows(cwd) == german, TIMEOUT) and
                             alarm_rows(cwd), german)
            app.assert_clean_exit(self)
        self.assertEqual(alarm_rows(cwd), german)

    def answer(self, app, main_window, key):
        """Presses key in the message box that shows over main_window."""
        box = app.wait_box(main_window, TIMEOUT)
        self.assertIsNotNone(box, "no message box")
        self.assertTrue(app.press_in_box(box, key), f"the box stayed after {key}")


if __name__ == "__main__":
    desktop.main()
