# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Clock changes on the real binary, where the platform is part of the case: a daylight-saving
day in Berlin and one in New York, under libfaketime, whose wall clock the test moves while the
monotonic and boot-time clocks run on; the time zone changed while the program runs, in a mount
namespace of its own whose /etc/localtime the test rewrites; and the wake from suspend,
announced by a stand-in for logind on a private system bus. What each clock change does to the
alarms, the stopwatch, the countdown and the tap tempo rule by rule is the unit test's
(tst_clockchanges); here the platform's local time and the resume signal reach those rules."""

import datetime
import glob
import os
import select
import shutil
import subprocess
import sys
import time
import unittest
from zoneinfo import ZoneInfo

import desktop
from desktop import Desktop, wait_for
from test_notifications import NotificationService

TIMEOUT = 30.0
"""How long a step may take on a busy machine before the test gives up."""
TICK = 1.0
"""The status ticker's period: the title and the alarm check follow the clock once a tick."""
QUIET = 3.0
"""How long a test watches for a ring that must not come: three ticks."""
HERE = os.path.dirname(os.path.abspath(__file__))
FAKETIME = (glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1") or [None])[0]


def text(moment):
    """The date-time text of the C locale, for a local wall-clock time."""
    return f"{moment.day} {moment:%b %Y %H:%M:%S}"


def alarm_files(cwd, alarms):
    """alarms: (message, time text, kind) in list order."""
    for name, column in (("ZVAlarms.txt", 0), ("ZVAlarmTimes.txt", 1), ("ZVAlarmSet.txt", 2)):
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(b"".join(a[column].encode() + b"\r\n" for a in alarms))


def read(cwd, name):
    with open(os.path.join(cwd, name), "rb") as f:
        return f.read()


class FakeWallClock:
    """The wall clock of the programs started with env(): libfaketime reads its offset from a
    file at every reading of the clock, so set() steps it at once. The monotonic and boot-time
    clocks are left alone, and with them the program's timers and tick count."""

    def __init__(self, directory):
        self.path = os.path.join(directory, "faketime")
        self.offset = 0
        self._write()

    def env(self):
        return {"LD_PRELOAD": FAKETIME, "FAKETIME_TIMESTAMP_FILE": self.path,
                "FAKETIME_NO_CACHE": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                # A sanitizer build wants its runtime first among the loaded libraries.
                "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}

    def set(self, moment):
        """From now on the clock reads moment (an aware datetime) and runs on from there."""
        self.offset = round(moment.timestamp() - time.time())
        self._write()

    def advance(self, seconds):
        self.offset += seconds
        self._write()

    def now(self, zone):
        return datetime.datetime.fromtimestamp(time.time() + self.offset, zone)

    def _write(self):
        # Whole, so that the program never reads half a file.
        with open(self.path + ".new", "w") as f:
            f.write(f"{self.offset:+d}\n")
        os.replace(self.path + ".new", self.path)


class TitleSpy:
    """Every title the window takes, in order, as xprop sees them change."""

    def __init__(self, test, desk, wid):
        self.proc = desk.start_service(["stdbuf", "-oL", "xprop", "-spy", "-id", str(wid),
                                        "_NET_WM_NAME"], stdout=subprocess.PIPE, text=True)
        test.addCleanup(self.proc.stdout.close)

    def next(self, timeout=TIMEOUT):
        """The next title; None if none comes in time."""
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            return None
        line = self.proc.stdout.readline()
        return line.split(" = ", 1)[1].strip().strip('"') if " = " in line else None


@unittest.skipUnless(FAKETIME, "libfaketime is not installed")
class DaylightSaving(unittest.TestCase):
    def launch(self, desk, cwd, zone, clock):
        app = desk.launch(desktop.BINARY, cwd=cwd,
                          env={"LANG": "C", "LC_ALL": "C", "TZ": zone, **clock.env()})
        app.wait_window(timeout=TIMEOUT)
        return app

    def test_spring_forward_in_berlin(self):
        # 28 March 2027: the clock goes from 01:59:59 to 03:00:00, so 02:30 never shows. The
        # daily alarm rings once, at the first tick after the jump, and keeps 02:30 for the next
        # day.
        berlin = ZoneInfo("Europe/Berlin")
        cwd = desktop.working_directory(self, "zelvane-dst-")
        alarm_files(cwd, [("Wake up", "28 Mar 2027 02:30:00", "EvDay")])
        with Desktop() as desk:
            clock = FakeWallClock(desk.tmp)
            clock.set(datetime.datetime(2027, 3, 28, 1, 0, 0, tzinfo=berlin))
            service = NotificationService(self, desk)
            app = self.launch(desk, cwd, "Europe/Berlin", clock)
            clock.set(datetime.datetime(2027, 3, 28, 1, 59, 57, tzinfo=berlin))
            [ring] = service.notified(1)
            rang = clock.now(berlin)
            self.assertEqual((ring["summary"], ring["body"]), ("28 Mar 2027 02:30:00", "Wake up"))
            self.assertEqual(rang.utcoffset(), datetime.timedelta(hours=2))
            self.assertLess(rang - datetime.datetime(2027, 3, 28, 3, 0, 0, tzinfo=berlin),
                            datetime.timedelta(seconds=TIMEOUT))
            service.invoke(ring["id"], "ok")
            self.assertTrue(wait_for(
                lambda: read(cwd, "ZVAlarmTimes.txt") == b"29 Mar 2027 02:30:00\r\n", TIMEOUT),
                read(cwd, "ZVAlarmTimes.txt"))
            time.sleep(QUIET)
            self.assertEqual(len(service.calls("Notify")), 1, service.calls())
            # The timers' threads end at close with the wall clock shifted under them.
            app.assert_clean_exit(self)

    def test_fall_back_in_new_york(self):
        # 7 November 2027: at 02:00 the clock goes back to 01:00, and 01:00 to 02:00 shows twice.
        # The daily alarm at 01:30 and the one-date alarm at 01:45 ring on the first pass only.
        new_york = ZoneInfo("America/New_York")
        cwd = desktop.working_directory(self, "zelvane-dst-")
        alarm_files(cwd, [("Daily", "7 Nov 2027 01:30:00", "EvDay"),
                          ("Once", "7 Nov 2027 01:45:00", "Date")])

        def local(hour, minute, second, fold=0):
            return datetime.datetime(2027, 11, 7, hour, minute, second, tzinfo=new_york,
                                     fold=fold)

        with Desktop() as desk:
            clock = FakeWallClock(desk.tmp)
            clock.set(local(0, 0, 0))
            service = NotificationService(self, desk)
            app = self.launch(desk, cwd, "America/New_York", clock)
            clock.set(local(1, 29, 58))
            [daily] = service.notified(1)
            self.assertEqual((daily["summary"], daily["body"]), ("7 Nov 2027 01:30:00", "Daily"))
            service.invoke(daily["id"], "ok")
            self.assertTrue(wait_for(lambda: read(cwd, "ZVAlarmTimes.txt") ==
                                     b"8 Nov 2027 01:30:00\r\n7 Nov 2027 01:45:00\r\n", TIMEOUT))
            clock.set(local(1, 44, 58))
            _, once = service.notified(2)
            self.assertEqual((once["summary"], once["body"]), ("7 Nov 2027 01:45:00", "Once"))
            service.invoke(once["id"], "ok")
            self.assertTrue(wait_for(
                lambda: read(cwd, "ZVAlarmTimes.txt") == b"8 Nov 2027 01:30:00\r\n", TIMEOUT))

            # The second pass, an hour later in fact: neither rings again.
            for minute in (29, 44):
                clock.set(local(1, minute, 58, fold=1))
                self.assertEqual(clock.now(new_york).utcoffset(), datetime.timedelta(hours=-5))
                time.sleep(QUIET)
            self.assertEqual(len(service.calls("Notify")), 2, service.calls())
            app.assert_clean_exit(self)
        self.assertEqual(read(cwd, "ZVAlarms.txt"), b"Daily\r\n")


class ZoneChange(unittest.TestCase):
    def setUp(self):
        probe = subprocess.run(["unshare", "--mount", "true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here: " + probe.stderr.decode().strip())

    def test_title_and_alarm_check_follow_a_new_zone_within_a_tick(self):
        # The program runs with TZ unset, so its local time is the zone of /etc/localtime: in
        # a mount namespace of its own, a file of the test's. The alarm is due by Berlin's clock
        # but six hours ahead by New York's.
        zones = "/usr/share/zoneinfo"
        berlin, new_york = ZoneInfo("Europe/Berlin"), ZoneInfo("America/New_York")
        cwd = desktop.working_directory(self, "zelvane-zone-")
        due = datetime.datetime.now(berlin) - datetime.timedelta(minutes=1)
        alarm_files(cwd, [("Flight", text(due.replace(microsecond=0)), "Date")])
        with Desktop() as desk:
            localtime = os.path.join(desk.tmp, "localtime")
            shutil.copyfile(os.path.join(zones, "America/New_York"), localtime)
            service = NotificationService(self, desk)
            mount = 'mount --bind "$ZONE_FILE" /etc/localtime && unset TZ && exec "$0"'
            app = desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C",
                                                            "ZONE_FILE": localtime},
                              prefix=("unshare", "--mount", "--", "sh", "-c", mount))
            wid = app.wait_window(timeout=TIMEOUT)

            def shows_hour_of(zone):
                return lambda title: f" {datetime.datetime.now(zone):%H:}" in title

            self.assertTrue(shows_hour_of(new_york)(
                app.wait_title(wid, shows_hour_of(new_york), TIMEOUT)), desk.title(wid))
            time.sleep(QUIET)
            self.assertEqual(service.calls("Notify"), [])

            # Rewritten in place, as a package upgrade does; a desktop's settings replace the
            # link, which the C library notices the same way: by the file's identity and time.
            with open(os.path.join(zones, "Europe/Berlin"), "rb") as f:
                berlin_rules = f.read()
            with open(localtime, "r+b") as f:
                f.write(berlin_rules)
                f.truncate()
            changed = time.monotonic()
            title = app.wait_title(wid, shows_hour_of(berlin), TIMEOUT)
            followed = time.monotonic() - changed
            print(f"the title followed the new zone in {followed:.2f} s", file=sys.stderr)
            self.assertTrue(shows_hour_of(berlin)(title), title)
            [ring] = service.notified(1)
            self.assertEqual(ring["body"], "Flight")
            # Within a tick, plus what a busy machine may add to the title's round trip.
            self.assertLess(followed, TICK + 2.0)
            app.assert_clean_exit(self)


@unittest.skipUnless(FAKETIME, "libfaketime is not installed")
class Resume(unittest.TestCase):
    def test_wake_runs_the_alarm_check_before_the_next_tick(self):
        # The machine "sleeps" ten minutes: the wall clock moves on between logind's two
        # PrepareForSleep signals. The alarm that fell due in the sleep rings at the wake, not
        # at the next tick: the title, which each tick sets before its alarm check, goes from the
        # clock of before the sleep straight to the Alarm page's, with no clock of after the
        # sleep between them.
        cwd = desktop.working_directory(self, "zelvane-resume-")
        utc = datetime.timezone.utc
        due = datetime.datetime.now(utc).replace(microsecond=0) + datetime.timedelta(minutes=5)
        alarm_files(cwd, [("Stand-up", text(due), "Date")])
        with Desktop() as desk:
            desk.start_system_bus()
            logind = desk.start_service(
                ["/usr/bin/python3", os.path.join(HERE, "fake_logind.py")],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.addCleanup(logind.stdout.close)
            self.addCleanup(logind.stdin.close)
            self.assertTrue(logind.stdout.readline().startswith("ready"))
            clock = FakeWallClock(desk.tmp)
            app = desk.launch(desktop.BINARY, cwd=cwd,
                              env={"LANG": "C", "LC_ALL": "C", "TZ": "UTC", **clock.env()})
            wid = app.wait_window(timeout=TIMEOUT)
            spy = TitleSpy(self, desk, wid)
            before = spy.next()
            while before is not None and not before.startswith("Zelvane : "):
                before = spy.next()
            self.assertIsNotNone(before, "the About page's clock never showed in the title")
            # Just after a tick, so that the next one is a second away.
            before = spy.next()
            for command in ("sleep", "advance", "wake"):
                if command == "advance":
                    clock.advance(10 * 60)
                    continue
                logind.stdin.write(command + "\n")
                logind.stdin.flush()
                self.assertEqual(logind.stdout.readline().strip(), "sent " + command)
            after = spy.next()
            self.assertEqual(after, "Alarm", f"after {before!r} the title showed {after!r}")
            self.assertEqual(read(cwd, "ZVAlarms.txt"), b"Stand-up\r\n")
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
