# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Alerts as desktop notifications, on the real binary and a real notification service on the
test's private session bus (notification_server.py, which records what it receives and plays a
user picking actions; and Debian's dunst, where it is installed). An alarm's notification
carries its time and message and the actions "OK" and "Snooze", which act as the buttons do,
only on the firing their notification announced; the buttons withdraw it. The countdown's alert
posts "Time's Up!", withdrawn by "OK". What still shows when the program ends is withdrawn."""

import datetime
import fcntl
import json
import os
import shutil
import struct
import subprocess
import termios
import unittest

import accessibility
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, c_locale_text, wait_for

TIMEOUT = 30.0
"""How long a step may take on a busy machine before the test gives up."""
HERE = os.path.dirname(os.path.abspath(__file__))


def unread(pipe):
    """How many bytes written into pipe its reader has not taken yet."""
    return struct.unpack("i", fcntl.ioctl(pipe.fileno(), termios.FIONREAD, b"\0" * 4))[0]


def showing_buttons(rows):
    """The captions of the push buttons that show."""
    return {row.name for row in rows if row.role == "push button" and row.showing}


class NotificationService:
    """notification_server.py on the desktop's session bus, ended with the desktop."""

    def __init__(self, test, desk):
        self.log = os.path.join(desk.tmp, "notifications.jsonl")
        # What it prints goes to the test's output.
        self.proc = desk.start_service(
            ["/usr/bin/python3", os.path.join(HERE, "notification_server.py"), self.log],
            stdin=subprocess.PIPE, stdout=None, stderr=None, text=True)
        test.addCleanup(self.proc.stdin.close)
        if not wait_for(lambda: any(c["call"] == "ready" for c in self.calls()), TIMEOUT):
            raise RuntimeError("the notification service did not come up")

    def calls(self, name=None):
        try:
            with open(self.log) as f:
                calls = [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []
        return [c for c in calls if name is None or c["call"] == name]

    def notified(self, count):
        """The first count Notify calls, once there are that many."""
        found = wait_for(lambda: len(self.calls("Notify")) >= count, TIMEOUT)
        if not found:
            raise AssertionError(f"fewer than {count} notifications: {self.calls()}")
        return self.calls("Notify")[:count]

    def closed(self, notification):
        return wait_for(lambda: any(c["id"] == notification
                                    for c in self.calls("CloseNotification")), TIMEOUT)

    def invoke(self, notification, key):
        """Has the service emit the action; returns once it has read the command, so that the
        next one reaches it on its own (it takes one line each time its input turns readable,
        and a second line read along with the first would wait in its buffer)."""
        self.proc.stdin.write(f"invoke {notification} {key}\n")
        self.proc.stdin.flush()
        if not wait_for(lambda: unread(self.proc.stdin) == 0, TIMEOUT):
            raise AssertionError("the notification service does not read its commands")


def read(cwd, name):
    with open(os.path.join(cwd, name), "rb") as f:
        return f.read()


class Notifications(unittest.TestCase):
    def directory(self):
        return desktop.working_directory(self, "zelvane-notify-")

    def alarm_files(self, cwd, alarms):
        """alarms: (message, time text, kind) in list order."""
        for name, column in (("ZVAlarms.txt", 0), ("ZVAlarmTimes.txt", 1),
                             ("ZVAlarmSet.txt", 2)):
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(b"".join(a[column].encode() + b"\r\n" for a in alarms))

    def launch(self, desk, cwd):
        app = desk.launch(desktop.BINARY, cwd=cwd,
                          env={"LANG": "C", "LC_ALL": "C", "TZ": "UTC"})
        return app, app.wait_window(timeout=TIMEOUT)

    def click_page(self, desk, wid, px, py):
        x, y, _, _ = desk.geometry(wid)
        desk.xdotool("mousemove", "--sync", x + PAGE_X + px, y + PAGE_Y + py, "click", 1)

    def test_alarm_actions_act_only_on_the_firing_they_announced(self):
        now = datetime.datetime.utcnow().replace(microsecond=0)
        first, second, third = (now - datetime.timedelta(minutes=m) for m in (3, 2, 1))
        cwd = self.directory()
        self.alarm_files(cwd, [("Dentist <b>2</b>", c_locale_text(first), "Date"),
                               ("Stretch & walk", c_locale_text(second), "Date"),
                               ("Call back", c_locale_text(third), "Date")])
        with Desktop() as desk:
            service = NotificationService(self, desk)
            app, _ = self.launch(desk, cwd)
            [notice] = service.notified(1)
            self.assertEqual(notice["summary"], c_locale_text(first))
            # The service reads markup in bodies, so the message's own is escaped.
            self.assertEqual(notice["body"], "Dentist &lt;b&gt;2&lt;/b&gt;")
            self.assertEqual(notice["actions"], ["ok", "OK", "snooze", "Snooze"])
            self.assertEqual(notice["hints"]["urgency"], 2)
            self.assertEqual(notice["expire_timeout"], 0)
            self.assertEqual(notice["app_name"], "Zelvane")

            # "OK" in the notification acknowledges the alarm: it is gone from the files at once,
            # and its notification is withdrawn.
            service.invoke(notice["id"], "ok")
            self.assertTrue(wait_for(
                lambda: read(cwd, "ZVAlarms.txt") == b"Stretch & walk\r\nCall back\r\n"))
            self.assertTrue(service.closed(notice["id"]))

            # The next alarm rings at the next tick with a notification of its own.
            _, notice2 = service.notified(2)
            self.assertNotEqual(notice2["id"], notice["id"])
            self.assertEqual(notice2["body"], "Stretch &amp; walk")
            # A late action on the first notification does nothing to the second alarm. The
            # second's own "OK", which the program hears after it, then acknowledges the second;
            # had the late "Snooze" snoozed it, that "OK" would find nothing ringing and the
            # list would hold the snoozed copy.
            service.invoke(notice["id"], "snooze")
            service.invoke(notice2["id"], "ok")
            self.assertTrue(wait_for(lambda: read(cwd, "ZVAlarms.txt") == b"Call back\r\n"),
                            read(cwd, "ZVAlarms.txt"))
            self.assertTrue(service.closed(notice2["id"]))

            # The third's own "Snooze" snoozes it.
            _, _, notice3 = service.notified(3)
            self.assertEqual(notice3["body"], "Call back")
            service.invoke(notice3["id"], "snooze")
            self.assertTrue(wait_for(
                lambda: read(cwd, "ZVAlarms.txt") == b"Call back : Snooze\r\n"))
            self.assertTrue(service.closed(notice3["id"]))
            self.assertEqual(read(cwd, "ZVAlarmSet.txt"), b"Date\r\n")
            app.assert_clean_exit(self)

    def test_the_buttons_withdraw_the_notifications(self):
        due = datetime.datetime.utcnow().replace(microsecond=0) - datetime.timedelta(minutes=1)
        cwd = self.directory()
        self.alarm_files(cwd, [("Tea", c_locale_text(due), "EvDay")])
        with Desktop(accessibility=True) as desk:
            service = NotificationService(self, desk)
            app, wid = self.launch(desk, cwd)
            [alarm] = service.notified(1)
            # The Alarm page's "OK" is there before the notification is posted, and the siren
            # keeps the program's input flowing: the click needs no wait.
            self.click_page(desk, wid, 96 + 48, 136 + 12)  # "OK" on the Alarm page
            self.assertTrue(service.closed(alarm["id"]), service.calls())

            # A one-second countdown, shown as "Time's Up!".
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 30, y + 10, "click", 1)  # the Timer tab
            self.click_page(desk, wid, 192 + 15, 8 + 11)  # the seconds field
            desk.xdotool("key", "Up")
            self.click_page(desk, wid, 200 + 32, 136 + 12)  # "Start"
            _, times_up = service.notified(2)
            self.assertEqual((times_up["summary"], times_up["body"], times_up["actions"]),
                             ("Time's Up!", "", []))
            # The notification comes before the siren, "OK" after it.
            buttons = accessibility.wait_tree(desk, lambda names: "OK" in names,
                                              view=showing_buttons, timeout=60)
            self.assertIn("OK", buttons)
            # "OK", where "Start" was: the pointer is there already (a synced move would wait
            # for a motion that never comes).
            desk.xdotool("click", 1)
            self.assertTrue(service.closed(times_up["id"]), service.calls())

            # Once more, and the window closed while "Time's Up!" shows: the program's end
            # withdraws it, since its actions would go nowhere. "Start" is back: the handler
            # that withdrew the notification put it there, before the program reads more input.
            desk.xdotool("click", 1)  # "Start"
            _, _, again = service.notified(3)
            app.assert_clean_exit(self)
            self.assertTrue(service.closed(again["id"]), service.calls())
        self.assertEqual(read(cwd, "ZVAlarms.txt"), b"Tea\r\n")

    @unittest.skipUnless(shutil.which("dunst") and shutil.which("dunstctl"), "no dunst")
    def test_dunst_shows_the_alarm_until_it_is_acknowledged(self):
        due = datetime.datetime.utcnow().replace(microsecond=0) - datetime.timedelta(minutes=1)
        cwd = self.directory()
        self.alarm_files(cwd, [("Tea", c_locale_text(due), "Date")])
        with Desktop() as desk:
            config = os.path.join(desk.tmp, "dunstrc")
            with open(config, "w") as f:
                f.write("[global]\n    history_length = 20\n")
            desk.start_service(["dunst", "-config", config])

            def displayed():
                out = subprocess.run(["dunstctl", "count", "displayed"], env=desk.env,
                                     capture_output=True, text=True).stdout.strip()
                return int(out) if out.isdigit() else -1

            self.assertTrue(wait_for(lambda: displayed() == 0), "dunst did not come up")
            app, wid = self.launch(desk, cwd)
            self.assertTrue(wait_for(lambda: displayed() == 1), "dunst shows no notification")
            # "OK" on the Alarm page, whether or not the siren is still playing (see above).
            self.click_page(desk, wid, 96 + 48, 136 + 12)
            self.assertTrue(wait_for(lambda: displayed() == 0), "the notification stayed")
            history = subprocess.run(["dunstctl", "history"], env=desk.env, capture_output=True,
                                     text=True).stdout
            app.assert_clean_exit(self)
        entries = json.loads(history)["data"][0]
        self.assertEqual([(e["summary"]["data"], e["body"]["data"]) for e in entries],
                         [(c_locale_text(due), "Tea")])


if __name__ == "__main__":
    desktop.main()
