#!/usr/bin/python3
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A soak run of the real program: every mode at once, for an hour by default, watched from
outside.

    bench/soak/soak.py [--binary PATH] [--minutes 60] [--out DIR] [--check]

On a private desktop (Xvfb, openbox, a private D-Bus session with the notification service of
tests/e2e/notification_server.py) and a private PulseAudio server whose null sink is recorded,
the program runs, all at the same time:

- the countdown, repeating a 10 s period with "Show Alarm": every end of a period sounds the
  siren and posts "Time's Up!", and the next period starts about a second late, after the siren;
- the metronome at 300 beats a minute;
- the stopwatch, with a lap every 30 s (pressed as a user does, on its page);
- an alarm due every minute, written to the alarm files before the start; the first and every
  second one after it is snoozed once through its notification's "Snooze", the others and every
  snooze alarm are acknowledged through its "OK" (a run shorter than 10 minutes has one more,
  5 s after the first, acknowledged with "OK").

What is watched: the window title (xprop -spy), the notifications the service receives, the
recording (the siren's tones and the metronome's beats), the pixels of the Alarm page and of
the lap count, and every --sample seconds the program's resident memory, open descriptors,
threads and X resources (xrestop). The pass rules are printed with the table; --check makes the
exit status 1 when one fails. --out keeps the recording, the samples, the events, the summary
(summary.md) and the plots (memory.png, beats.png); without it they go to a new temporary folder,
printed at the end.

Without --binary a release build is made in build-release/ beside the sources, as bench/run
does. Not part of CI; the two-minute run (--minutes 2) is the CTest test soak_2min (label soak).
"""

import argparse
import bisect
import collections
import csv
import datetime
import fcntl
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import wave

import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))
sys.path.insert(0, os.path.join(TOP, "bench", "sound"))

import beat_onsets  # noqa: E402
from audio import PulseServer  # noqa: E402
from desktop import PAGE_X, PAGE_Y, Desktop, c_locale_text  # noqa: E402

ENV = {"LANG": "C", "LC_ALL": "C", "TZ": "UTC"}
"""The locale and time zone of the end-to-end tests: the C locale's date-time text is the one
written into the alarm files."""

# The run.
PERIOD_S = 10
TEMPO = 300
BEAT_S = (60000 // TEMPO) / 1000.0  # the metronome's interval: 60000 div tempo milliseconds
LAP_EVERY_S = 30.0
FIRST_ALARM_S = 15.0  # after the countdown's start; then one every minute
SNOOZE_S = 300  # an alarm snoozed rings again five minutes later
ACK_AFTER_S = 1.5  # a ringing alarm is looked at and acknowledged this long after its notice
QUIET_AFTER_END_S = 3.5
"""No tab is clicked for this long after a "Time's Up!" notice: the end brings the Timer page
forward once its siren has played (a second, two with an alarm's inside it), and the title shows
it within the ticker's next second; a click before would hide it."""
SETUP_ALLOWANCE_S = 20.0  # from the program's start to the countdown's start, at most

# Where the controls are: window coordinates of the tabs, page coordinates of the rest.
TABS = {"Timer": (30, 10), "Alarm": (90, 10), "Stopwatch": (150, 10), "Tempo": (210, 10)}
TIMER_START = (200 + 32, 136 + 12)
TEMPO_START = (152 + 8 + 60, 8 + 120 + 12)
STOPWATCH_START = (200 + 48, 127 + 18)
# Inside "Lap" (200, 88, 89 x 35) where every other page has no control: the Timer page's Reset
# ends at x 265 and its check box at 281, the Alarm page's list at 281.
LAP = (283, 100)
LAP_COUNT_FIELD = (120, 62, 65, 21)  # "Completed laps": left, top, width, height

# The pass rules.
BEAT_TOLERANCE_S = 0.020
"""How far a beat interval may be from the metronome's 200 ms and still be heard in time: a
tenth of the beat (a single beat displaced by less than about 5 to 10 % of the interval is not
heard as out of time)."""
BEAT_IN_TIME = 0.995
"""The share of intervals that must be in time. The program promises each interval to be the
200 ms plus the time the GUI thread takes to pick the beat up, and no bound on that time: on a
busy machine, or while another handler holds the GUI thread, a beat comes late now and then.
Each of those is listed with what happened about when it was due."""
BEAT_OFF_FLOOR = 10
"""Intervals out of time allowed however short the run: a single stall of a couple of seconds (a
busy machine's), which an hour's share absorbs, must not fail a two-minute run on its own."""
BEAT_EARLY_S = 0.003
"""No beat may come earlier than 200 ms after the one before it by more than this, the reach of
the onset measurement under a siren, unless it is on time against the one before that (a beat
back on time after a late one): the program never sounds a beat early, since the wait for the
next one begins after the beat's handler has run."""
BEAT_MEAN_SLOWER_S = 0.002
"""How much slower than 200 ms the mean interval may be (1 %, 297 beats a minute): the pick-up
time, a fraction of a millisecond per beat on a quiet machine, is not made up."""
PERIOD_GAP_S = (PERIOD_S + 0.5, PERIOD_S + 3.5)
"""From one end of a period to the next: 10 s of ticks after the siren of the end before it
(about 1 s, 2 s when an alarm's siren played inside it), give or take the GUI thread's delay.
A missed end shows as 21 s, a doubled one as less than 10 s."""
ALARM_LATE_S = 2.5
"""An alarm rings at the first tick of the once-a-second status ticker after its time; with the
notification's way to the service and the poll of its log, within this."""
MEMORY_GROWTH_B = 1 << 20
"""Resident memory may grow by less than this from minute 5 to the end of the hour."""
HOUR_FIRINGS = 380
"""Alarms, snoozes and ends of a period in the 55 minutes from minute 5 to the end of an hour's
run (300 ends of a period, 55 alarms, 25 snoozes): a shorter run allows MEMORY_GROWTH_B /
HOUR_FIRINGS per firing, 2.7 KiB."""
SHORT_RUN_FLOOR_B = 64 << 10
"""What the heap's high water alone adds in a short run, whatever the firings: the first runs of
a path were seen to make up to 48 KiB resident (a run's second "OK" 20 KiB), freed again but not
handed back. A short run allows at least this, so it sees a leak of more than about 6 KiB per
firing; the hour's rule is the one that holds at 2.7 KiB."""
POOLED = "Thread (pooled)"
"""Qt's raster paint engine hands work to the global thread pool while it paints; its threads
start when needed and end after 30 s unused, at most one per core, so their number is bounded,
not fixed. Each holds an eventfd."""
POOL_THREAD_B = 64 << 10
"""What a new thread of that pool makes resident: its stack pages and its malloc arena (36 KiB
measured). A short run allows it for each thread the pool grows by beyond its size before."""


# -- the private desktop's services ---------------------------------------------------------

class NotificationLog:
    """notification_server.py on the desktop's session bus. A thread of its own reads the calls
    the service records as they come (every 20 ms), stamped with the monotonic and the
    wall-clock time at which they were read, so that what the soak itself is busy with never
    delays a stamp."""

    def __init__(self, desk, path):
        self.path = path
        self.proc = desk.start_service(
            ["/usr/bin/python3", os.path.join(TOP, "tests", "e2e", "notification_server.py"),
             path], stdin=subprocess.PIPE, text=True)
        self.calls = []
        self._new = []
        self._offset = 0
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self._thread = threading.Thread(target=self._tail, daemon=True)
        self._thread.start()
        deadline = time.monotonic() + 30
        while not any(c["call"] == "ready" for c in self.poll()):
            if time.monotonic() > deadline:
                raise RuntimeError("the notification service did not come up")
            time.sleep(0.05)

    def _tail(self):
        while not self._stopped.wait(0.02):
            self._read()

    def _read(self):
        try:
            with open(self.path) as f:
                f.seek(self._offset)
                text = f.read()
        except FileNotFoundError:
            return
        complete = text[: text.rfind("\n") + 1]
        self._offset += len(complete.encode())
        mono, wall = time.monotonic(), time.time()
        new = []
        for line in complete.splitlines():
            if line.strip():
                call = json.loads(line)
                call["mono"], call["wall"] = mono, wall
                new.append(call)
        with self._lock:
            self.calls.extend(new)
            self._new.extend(new)

    def poll(self):
        """The calls read since the last poll."""
        with self._lock:
            new, self._new = self._new, []
        return new

    def invoke(self, notification, key):
        """Has the service emit the action, as a user picking it does; returns once the service
        has read the command (it takes one line each time its input turns readable)."""
        self.proc.stdin.write(f"invoke {notification} {key}\n")
        self.proc.stdin.flush()
        deadline = time.monotonic() + 10
        while _unread(self.proc.stdin) and time.monotonic() < deadline:
            time.sleep(0.01)

    def close(self):
        self._stopped.set()
        self._thread.join()
        self._read()
        if self.proc.stdin:
            self.proc.stdin.close()


def _unread(pipe):
    return struct.unpack("i", fcntl.ioctl(pipe.fileno(), termios.FIONREAD, b"\0" * 4))[0]


class TitleSpy:
    """Every change of a window's title, from xprop -spy, stamped with the monotonic time at
    which it was read."""

    def __init__(self, desk, wid):
        self.titles = []  # (monotonic time, title)
        self._lock = threading.Lock()
        self.proc = desk.start_service(
            ["stdbuf", "-oL", "xprop", "-spy", "-id", str(wid), "_NET_WM_NAME"],
            stdout=subprocess.PIPE, text=True)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        for line in self.proc.stdout:
            match = re.search(r'= "(.*)"$', line.strip())
            if match:
                title = match.group(1).encode("latin-1", "backslashreplace").decode(
                    "unicode_escape").encode("latin-1").decode("utf-8", "replace")
                with self._lock:
                    self.titles.append((time.monotonic(), title))

    def since(self, mono):
        with self._lock:
            return [(t, title) for t, title in self.titles if t >= mono]

    def current(self):
        with self._lock:
            return self.titles[-1][1] if self.titles else None

    def wait(self, predicate, since, timeout):
        """The first title seen from since on that predicate accepts, waiting up to timeout."""
        deadline = time.monotonic() + timeout
        while True:
            for _, title in self.since(since):
                if predicate(title):
                    return title
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)


# -- what is sampled --------------------------------------------------------------------------

def _fields(path, keys):
    values = {}
    with open(path) as f:
        for line in f:
            name, _, rest = line.partition(":")
            if name in keys:
                values[name] = int(rest.split()[0])
    return values


def x_resources(desk, wid):
    """The X resources of the client that made window wid, from xrestop: {name: count}."""
    try:
        out = subprocess.run(["xrestop", "-b", "-m", "1"], env=desk.env, capture_output=True,
                             text=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        return {}
    for block in re.split(r"\n(?=\d+ - )", out):
        base = re.search(r"res_base\s*:\s*(0x[0-9a-f]+|0)\b", block)
        mask = re.search(r"res_mask\s*:\s*(0x[0-9a-f]+)", block)
        if not base or not mask or int(base.group(1), 16) != wid & ~int(mask.group(1), 16):
            continue
        found = {}
        for key, value in re.findall(r"^\s*([A-Za-z][A-Za-z ]*?)\s*:\s*~?(\d+)\s*$", block, re.M):
            found[key] = int(value)
        return found
    return {}


X_COUNTS = ("windows", "GCs", "fonts", "pixmaps", "pictures", "glyphsets", "colormaps",
            "passive grabs", "cursors", "unknowns")


def sample(pid, desk, wid, t):
    status = _fields(f"/proc/{pid}/status", ("VmRSS", "RssAnon", "RssFile"))
    rollup = _fields(f"/proc/{pid}/smaps_rollup", ("Rss", "Pss"))
    threads = collections.Counter()
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                threads[f.read().strip()] += 1
        except FileNotFoundError:
            pass
    fds = collections.Counter()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except FileNotFoundError:
            continue
        fds[re.sub(r"[:/].*", "", target) if not target.startswith("/") else "file"] += 1
    xres = x_resources(desk, wid)
    return {
        "t": t, "rss_kib": status.get("VmRSS"), "anon_kib": status.get("RssAnon"),
        "file_kib": status.get("RssFile"), "rollup_rss_kib": rollup.get("Rss"),
        "pss_kib": rollup.get("Pss"), "fds": sum(fds.values()), "fd_kinds": dict(fds),
        "threads": sum(threads.values()), "pooled": threads.get(POOLED, 0),
        "own_threads": {k: v for k, v in threads.items() if k != POOLED},
        "x": {k: xres.get(k) for k in X_COUNTS}, "pixmap_bytes": xres.get("pixmap bytes"),
    }


# -- the run ------------------------------------------------------------------------------------

def utc(wall):
    return datetime.datetime.fromtimestamp(wall, datetime.timezone.utc).replace(tzinfo=None)


class Soak:
    def __init__(self, args, out):
        self.args = args
        self.out = out
        self.duration = args.minutes * 60.0
        self.alarm_count = max(1, int(args.minutes))
        self.events = []  # {"t": monotonic time, "kind": ..., details}
        self.samples = []
        self.laps = []  # dicts: scheduled, pressed, counted
        self.rings = []  # dicts per alarm notification
        # The recording is written where it costs the disk nothing: the program's own saves of
        # the alarm files wait for the disk, and a recording written beside them would lengthen
        # those waits. It is moved into out at the end.
        self.scratch = tempfile.mkdtemp(prefix="zelvane-soak-",
                                        dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        self.wav = os.path.join(self.scratch, "recording.wav")
        self.rec_clock = []  # (monotonic time, bytes of the recording)

    def event(self, kind, **details):
        self.events.append({"t": time.monotonic(), "kind": kind, **details})

    # The run's own clock: seconds since the countdown's start.
    def rel(self, mono):
        return mono - self.t0

    def run(self):
        with PulseServer() as server, Desktop(extra_env=server.env) as desk:
            self.desk = desk
            self.service = NotificationLog(desk, os.path.join(self.out, "notifications.jsonl"))
            cwd = os.path.join(self.out, "cwd")
            os.makedirs(cwd, exist_ok=True)
            self.cwd = cwd
            program = desk.install(self.args.binary)
            with open(os.path.join(os.path.dirname(program), "Zelvane.ini"), "w",
                      newline="") as f:
                # The countdown's set-up, as the Timer and Tempo pages save it.
                f.write("[Timer]\r\nHours=0\r\nMinutes=0\r\nSeconds=%d\r\nRunOnce=0\r\n"
                        "Repeat=1\r\nRunXTimes=0\r\nTimes=1\r\nShowAlarm=1\r\n"
                        "[Tempo]\r\nMultiplier=1\r\nTempo=%d\r\n" % (PERIOD_S, TEMPO))
            launched_wall = time.time()
            self.planned_t0_wall = math.ceil(launched_wall + SETUP_ALLOWANCE_S)
            self.write_alarms(cwd)
            launched = time.monotonic()
            self.app = desk.launch(self.args.binary, cwd=cwd, env=ENV)
            self.wid = self.app.wait_window(timeout=60)
            self.spy = TitleSpy(desk, self.wid)
            self.recording = server.record(self.wav)
            self.rec_clock.append((time.monotonic(), os.path.getsize(self.wav)))
            try:
                self.set_up(launched)
                self.loop()
            finally:
                self.recording.stop()
                self.finish()
            self.service.close()

    def write_alarms(self, cwd):
        """One alarm a minute, the first and every second one after it to be snoozed. A run too
        short for minute 5 gets one more alarm 5 s after the first, acknowledged with "OK", so
        that both acknowledgements have run once before its baseline: what either makes resident
        the first time is no growth."""
        self.alarms = []
        for k in range(self.alarm_count):
            due = self.planned_t0_wall + FIRST_ALARM_S + 60 * k
            self.alarms.append({"message": f"Soak {k}", "due_wall": due,
                                "action": "snooze" if k % 2 == 0 else "ok"})
        if self.duration < 10 * 60:
            self.alarms.append({"message": "Soak early OK", "action": "ok",
                                "due_wall": self.planned_t0_wall + FIRST_ALARM_S + 5})
            self.alarms.sort(key=lambda a: a["due_wall"])
        for name, field in (("ZVAlarms.txt", lambda a: a["message"]),
                            ("ZVAlarmTimes.txt", lambda a: c_locale_text(utc(a["due_wall"]))),
                            ("ZVAlarmSet.txt", lambda a: "Date")):
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(b"".join(field(a).encode() + b"\r\n" for a in self.alarms))

    def tool(self, *argv, timeout=20.0):
        """Runs an X tool against the desktop; its output, empty when it failed or hung."""
        try:
            return subprocess.run([str(a) for a in argv], env=self.desk.env, capture_output=True,
                                  text=True, timeout=timeout).stdout
        except subprocess.TimeoutExpired:
            self.event("tool hung", argv=[str(a) for a in argv])
            return ""

    def click(self, px, py, page=True, press_only=False):
        """A click (or a press and release, for the buttons that act on the press) at a point of
        the window, or of the page with page."""
        x, y, _, _ = self.desk.geometry(self.wid)
        if page:
            px, py = px + PAGE_X, py + PAGE_Y
        target = (x + px, y + py)
        act = ["mousedown", 1, "mouseup", 1] if press_only else ["click", 1]
        where = dict(re.findall(r"(\w+)=(\d+)", self.tool("xdotool", "getmouselocation",
                                                           "--shell")))
        if (int(where.get("X", -1)), int(where.get("Y", -1))) == target:
            # A synced move to where the pointer is waits for a motion that never comes.
            self.tool("xdotool", *act)
        else:
            self.tool("xdotool", "mousemove", "--sync", *target, *act)

    def open_page(self, name, timeout=3.0):
        """Clicks the page's tab; whether that page's title shows then. A page whose title does
        not change (the Alarm page's) keeps it through the next second of the ticker."""
        since = time.monotonic()
        self.click(*TABS[name], page=False)
        while time.monotonic() < since + timeout:
            if self.spy.wait(lambda t: t.startswith(name), since, 0.0):
                return True
            if time.monotonic() > since + 1.2 and (self.spy.current() or "").startswith(name):
                return True
            time.sleep(0.02)
        return False

    def set_up(self, launched):
        """Starts the metronome, the stopwatch and last the countdown, as a user does."""
        if not self.open_page("Tempo"):
            raise RuntimeError("the Tempo page did not come up")
        since = time.monotonic()
        self.click(*TEMPO_START)
        if not self.spy.wait(lambda t: t == f"Tempo: {TEMPO} beats per minute", since, 3.0):
            raise RuntimeError("the metronome did not start: " + str(self.spy.current()))
        self.metronome_started = since
        if not self.open_page("Stopwatch"):
            raise RuntimeError("the Stopwatch page did not come up")
        since = time.monotonic()
        self.click(*STOPWATCH_START, press_only=True)
        self.stopwatch_started = since
        if not self.spy.wait(lambda t: t.startswith("Stopwatch:") and t != "Stopwatch: 00:00:00:00",
                             since, 3.0):
            raise RuntimeError("the stopwatch did not start: " + str(self.spy.current()))
        if not self.open_page("Timer"):
            raise RuntimeError("the Timer page did not come up")
        # The countdown starts at the planned moment, so that the alarms fall where planned.
        wait = self.planned_t0_wall - time.time()
        if wait < 0:
            raise RuntimeError(f"setting up took {time.monotonic() - launched:.1f} s, more than "
                               f"the {SETUP_ALLOWANCE_S:g} s allowed before the first alarm")
        time.sleep(wait)
        self.t0 = time.monotonic()
        self.t0_wall = time.time()
        self.click(*TIMER_START)
        if not self.spy.wait(lambda t: t == f"Timer: 00 : 00 : {PERIOD_S - 1:02} left",
                             self.t0, 4.0):
            raise RuntimeError("the countdown did not start: " + str(self.spy.current()))
        self.event("countdown started")

    # -- the loop ----------------------------------------------------------------------------
    def loop(self):
        end = self.t0 + self.duration
        next_sample = self.t0
        # Laps from 5 s on, the last one at least 5 s before the end.
        self.lap_times = [self.t0 + 5.0 + LAP_EVERY_S * j
                          for j in range(int((self.duration - 10.0) // LAP_EVERY_S) + 1)]
        laps_due = list(self.lap_times)
        self.last_period_end = self.t0 - 1.0  # as if a period had ended at the start
        self.ringing = []  # alarm notifications waiting for their acknowledgement
        self.ended_early = None
        self.steps = []
        print_every = 60.0 if self.duration > 300 else 30.0
        next_print = self.t0 + print_every
        while True:
            now = time.monotonic()
            if now >= end:
                break
            if self.app.proc.poll() is not None:
                self.ended_early = self.rel(now)
                return
            for call in self.service.poll():
                self.on_call(call)
            quiet = now >= self.last_period_end + QUIET_AFTER_END_S
            if self.ringing and quiet and now >= self.ringing[0]["mono"] + ACK_AFTER_S:
                self.step("acknowledge", self.acknowledge, self.ringing.pop(0))
            elif laps_due and now >= laps_due[0] and self.lap_is_safe(now):
                self.step("lap", self.lap, laps_due.pop(0))
            if now >= next_sample:
                self.step("sample", self.take_sample, now)
                next_sample += self.args.sample
            if now >= next_print:
                next_print += print_every
                last = self.samples[-1]
                ends = sum(1 for c in self.service.calls if c.get("summary") == "Time's Up!")
                laps = sum(1 for lap in self.laps if lap["counted"])
                print(f"soak: {self.rel(now) / 60:5.1f} min, resident {last['rss_kib']} KiB, "
                      f"fds {last['fds']}, threads {last['threads']}, ends of a period {ends}, "
                      f"alarms {len(self.rings)}, laps {laps}", file=sys.stderr, flush=True)
            time.sleep(0.03)
        self.take_sample(time.monotonic())
        for call in self.service.poll():
            self.on_call(call)

    def step(self, name, action, *args):
        """Runs one step of the loop, keeping how long it held the loop: while one runs, no alarm
        is acknowledged and no lap pressed."""
        began = time.monotonic()
        action(*args)
        self.steps.append((name, self.rel(began), time.monotonic() - began))

    def take_sample(self, now):
        self.samples.append(sample(self.app.pid, self.desk, self.wid, self.rel(now)))
        self.samples[-1]["load"] = os.getloadavg()[0]
        self.rec_clock.append((time.monotonic(), os.path.getsize(self.wav)))

    def on_call(self, call):
        if call["call"] != "Notify":
            return
        if call["summary"] == "Time's Up!":
            self.last_period_end = call["mono"]
        else:
            ring = {"id": call["id"], "mono": call["mono"], "wall": call["wall"],
                    "message": call["body"], "summary": call["summary"]}
            self.rings.append(ring)
            self.ringing.append(ring)

    def lap_is_safe(self, now):
        """Whether a lap can be pressed now without the page going away under it: no alarm rings
        or falls due within the next seconds and no end of a period comes in between (each one
        brings the Timer page forward when its siren has played, about a second after its
        notice)."""
        if self.ringing:
            return False
        since_end = now - self.last_period_end
        if not QUIET_AFTER_END_S <= since_end <= PERIOD_S - 3.0:
            return False
        wall = time.time()
        for due in self.pending_dues():
            if -2.0 <= due - wall <= 5.0:
                return False
        return True

    def pending_dues(self):
        dues = [a["due_wall"] for a in self.alarms]
        dues += [r["snooze_due_wall"] for r in self.rings if r.get("snooze_due_wall")]
        return dues

    def lap(self, scheduled):
        """Brings the Stopwatch page forward and presses "Lap"; counted when the "Completed laps"
        field changes."""
        lap = {"scheduled": self.rel(scheduled), "pressed": None, "counted": False}
        self.laps.append(lap)
        if not self.open_page("Stopwatch", timeout=2.0):
            lap["note"] = "the Stopwatch page did not come forward"
            return
        time.sleep(0.1)
        before = self.lap_field()
        pressed = time.monotonic()
        self.click(*LAP, press_only=True)
        lap["pressed"] = self.rel(pressed)
        deadline = pressed + 2.0
        while time.monotonic() < deadline:
            time.sleep(0.1)
            if self.lap_field() != before:
                lap["counted"] = True
                break
        front = self.spy.current() or ""
        if not lap["counted"]:
            lap["note"] = f"the lap count did not change; title {front!r}"

    def window_pixels(self):
        try:
            raw = subprocess.run(["import", "-window", str(self.wid), "-depth", "8", "rgb:-"],
                                 env=self.desk.env, capture_output=True, timeout=20).stdout
        except subprocess.TimeoutExpired:
            return None
        _, _, width, height = self.desk.geometry(self.wid)
        if len(raw) < width * height * 3:
            return None
        return np.frombuffer(raw, dtype=np.uint8)[: width * height * 3].reshape(height, width, 3)

    def lap_field(self):
        pixels = self.window_pixels()
        if pixels is None:
            return None
        left, top, width, height = LAP_COUNT_FIELD
        return pixels[PAGE_Y + top: PAGE_Y + top + height,
                      PAGE_X + left: PAGE_X + left + width].tobytes()

    def alarm_page_shows(self, ring):
        """Whether the Alarm page is in front showing a ringing alarm: its title, and its panel
        with the alarm's time in red. The countdown may have brought its own page forward in
        the meantime; then the Alarm tab is clicked, as a user looking for the alarm does. The
        countdown's "Time's" "Up!" is red as well, but reaches below the panel, where the Alarm
        page has only its buttons."""
        ring["title_seen"] = any(t == "Alarm" for _, t in self.spy.since(ring["mono"] - 0.5))
        for attempt in range(3):
            if attempt or self.spy.current() != "Alarm":
                ring["clicked_tab"] = True
                if not self.open_page("Alarm", timeout=2.0):
                    continue
                time.sleep(0.2)
            pixels = self.window_pixels()
            if pixels is None or self.spy.current() != "Alarm":
                continue
            r, g, b = (pixels[..., i].astype(int) for i in range(3))
            red = (r > 200) & (g < 60) & (b < 60)
            panel = int(np.count_nonzero(red[PAGE_Y: PAGE_Y + 129, PAGE_X: PAGE_X + 289]))
            below = int(np.count_nonzero(red[PAGE_Y + 130: PAGE_Y + 165, PAGE_X: PAGE_X + 289]))
            ring["panel_red_pixels"], ring["red_below_panel"] = panel, below
            if panel > 300 and below < 30:
                return True
        return False

    def acknowledge(self, ring):
        ring["panel_seen"] = self.alarm_page_shows(ring)
        # A snooze alarm, or anything else, is acknowledged with "OK".
        actions = {a["message"]: a["action"] for a in self.alarms}
        ring["action"] = actions.get(ring["message"], "ok")
        snooze = ring["action"] == "snooze"
        # Taken before the action goes out: the program may hear it, and take its own time,
        # before this process runs again to look at the clock.
        sent_wall = time.time()
        self.service.invoke(ring["id"], ring["action"])
        ring["ack_mono"] = time.monotonic()
        ring["ack_wall"] = time.time()
        if snooze:
            # The program adds five minutes to the time it hears the action, no earlier than it
            # was sent; the text keeps whole seconds.
            ring["snooze_due_wall"] = math.floor(sent_wall) + SNOOZE_S

    # -- the end -----------------------------------------------------------------------------
    def finish(self):
        self.end_mono = time.monotonic()
        self.end_title = self.spy.current()
        output = self.app.close(timeout=20)
        self.exit_status = self.app.proc.returncode
        self.sanitizer = any(m in output for m in ("Sanitizer", "runtime error:"))
        self.output_tail = output[-2000:]
        self.files = {}
        for name in ("ZVAlarms.txt", "ZVAlarmTimes.txt", "ZVAlarmSet.txt"):
            try:
                with open(os.path.join(self.cwd, name), "rb") as f:
                    self.files[name] = f.read().decode("utf-8", "replace").split("\r\n")[:-1]
            except OSError:
                self.files[name] = None
        self.titles = self.spy.since(0)


KEPT = ("t0", "t0_wall", "duration", "alarms", "rings", "laps", "lap_times", "titles",
        "samples", "rec_clock", "stopwatch_started", "metronome_started", "exit_status",
        "sanitizer", "ended_early", "files", "output_tail", "meta", "steps", "events")


def keep(soak, path):
    """Writes what the judging needs of a run, so that --analyse can judge it again."""
    state = {name: getattr(soak, name) for name in KEPT}
    state["calls"] = soak.service.calls
    state["sample"] = soak.args.sample
    with open(path, "w") as f:
        json.dump(state, f)


class KeptRun:
    """A run read back from what keep() wrote, with the attributes the judging reads."""

    def __init__(self, path, args):
        with open(path) as f:
            state = json.load(f)
        for name in KEPT:
            setattr(self, name, state[name])
        self.service = argparse.Namespace(calls=state["calls"])
        self.args = argparse.Namespace(sample=state["sample"], minutes=self.duration / 60)

    def rel(self, mono):
        return mono - self.t0


# -- the recording ---------------------------------------------------------------------------

def band(x, first, rate, frequency, width, passes):
    """The level of x (samples from index first on) near frequency: the signal shifted down by
    frequency and smoothed by passes moving means of width samples, as twice its magnitude.
    Entry j stands for sample first + j + passes * (width - 1) / 2."""
    n = (np.arange(first, first + x.size) * frequency) % rate  # whole cycles a second
    z = x * np.exp(-2j * np.pi * n / rate)
    for _ in range(passes):
        c = np.cumsum(np.concatenate(([0], z)))
        z = (c[width:] - c[:-width]) / width
    return 2 * np.abs(z)


class Sound:
    """The beats and the siren's tones in the recording.

    The metronome's beep is a sine at 880 Hz, 90 ms long; the siren a square wave alternating
    1200 Hz and 950 Hz in 35 ms tones, which the two mix with when they sound together. The beep
    is taken from the 880 Hz band, smoothed over two means of 1/70 s, which have a null at
    950 Hz; the siren from its tones' third harmonics, 3600 and 2850 Hz, where the beep has
    nothing."""

    CHUNK_S = 20.0
    PAD_S = 0.5
    BEEP_HZ = 880
    TONES_HZ = (3600, 2850)
    FRAME = 120  # samples per siren frame: 2.5 ms at 48 kHz

    def __init__(self, path):
        with wave.open(path, "rb") as w:
            self.rate = w.getframerate()
            self.frames = w.getnframes()
            if w.getsampwidth() != 2 or w.getnchannels() != 1:
                raise ValueError("expected mono 16-bit samples")
        self.path = path
        self.beep_width = int(round(self.rate / 70))
        self.tone_width = int(round(self.rate / 200))

    def _chunks(self):
        chunk = int(self.CHUNK_S * self.rate)
        pad = int(self.PAD_S * self.rate)
        with wave.open(self.path, "rb") as w:
            for start in range(0, self.frames, chunk):
                first = max(0, start - pad)
                w.setpos(first)
                count = min(self.frames, start + chunk + pad) - first
                x = np.frombuffer(w.readframes(count), dtype="<i2").astype(np.float64) / 32768
                yield start, min(self.frames, start + chunk), first, x

    def analyse(self):
        # First pass: the beeps' common level, and the siren's tones frame by frame.
        peaks = []
        tone_frames = [[], []]
        for start, stop, first, x in self._chunks():
            level = band(x, first, self.rate, self.BEEP_HZ, self.beep_width, 2)
            if level.size:
                peaks.append(level.max())
            for i, hz in enumerate(self.TONES_HZ):
                tone = band(x, first, self.rate, hz, self.tone_width, 1)
                offset = first + (self.tone_width - 1) // 2
                centres = np.arange(start, stop, self.FRAME) + self.FRAME // 2
                index = np.clip(centres - offset, 0, tone.size - 1)
                tone_frames[i].append(tone[index])
        self.beep_level = float(np.median(peaks)) if peaks else 0.0
        high, low = (np.concatenate(f) if f else np.zeros(0) for f in tone_frames)
        self.tone_runs(high, low)
        # Second pass: the beats. beat_onsets.onsets() places its threshold at a fifth of the
        # peak energy of what it is given; the level clipped at the beeps' common level keeps
        # that threshold the same in every chunk, siren or not.
        self.beats, self.beat_peaks, self.beat_lengths = [], [], []
        if self.beep_level <= 1e-3:
            return
        clip = 0.9 * self.beep_level
        delay = 2 * (self.beep_width - 1) / 2
        for start, stop, first, x in self._chunks():
            level = band(x, first, self.rate, self.BEEP_HZ, self.beep_width, 2)
            origin = (first + delay) / self.rate
            for t in beat_onsets.onsets(np.minimum(level, clip), self.rate, BEAT_S):
                at = origin + t
                if not start / self.rate <= at < stop / self.rate:
                    continue
                i = int(round(t * self.rate))
                window = level[i: i + int(0.15 * self.rate)]
                self.beats.append(at)
                self.beat_peaks.append(float(window.max()) if window.size else 0.0)
                self.beat_lengths.append(
                    float(np.count_nonzero(window > self.beep_level / 2)) / self.rate)

    def tone_runs(self, high, low):
        """Siren bursts: (start s, end s, tones), a tone being at least 10 ms of one of the two
        frequencies, a burst tones less than 50 ms apart."""
        frame_s = self.FRAME / self.rate
        reference = max(high.max(initial=0), low.max(initial=0))
        self.bursts = []
        if reference < 0.01:
            return
        threshold = 0.3 * reference
        label = np.where((high > threshold) & (high > 2 * low), 1,
                         np.where((low > threshold) & (low > 2 * high), 2, 0))
        tones = []  # (start frame, end frame)
        i = 0
        while i < label.size:
            j = i
            while j < label.size and label[j] == label[i]:
                j += 1
            if label[i] and j - i >= 4:
                tones.append((i, j))
            i = j
        for a, b in tones:
            if self.bursts and a - self.bursts[-1][1] <= 20:
                self.bursts[-1][1] = b
                self.bursts[-1][2] += 1
            else:
                self.bursts.append([a, b, 1])
        self.bursts = [(a * frame_s, b * frame_s, n) for a, b, n in self.bursts]


# -- the verdict ---------------------------------------------------------------------------

class Verdict:
    def __init__(self):
        self.rows = []  # (check, rule, measured, passed)

    def add(self, check, rule, measured, passed):
        self.rows.append((check, rule, measured, bool(passed)))

    @property
    def passed(self):
        return all(row[3] for row in self.rows)

    def table(self):
        lines = ["| check | rule | measured | |", "|---|---|---|---|"]
        for check, rule, measured, passed in self.rows:
            lines.append(f"| {check} | {rule} | {measured} | {'pass' if passed else 'FAIL'} |")
        return "\n".join(lines)


def recording_time(soak, mono):
    """Where a moment of the monotonic clock lies in the recording, in seconds: a straight line
    through the recording's length read at each sample."""
    points = soak.rec_clock
    t = np.array([p[0] for p in points])
    s = np.array([(p[1] - 44) / 2 for p in points])
    if len(points) < 2:
        return (mono - t[0]) + s[0] / 48000
    slope, intercept = np.polyfit(t - t[0], s, 1)
    return (intercept + slope * (mono - t[0])) / 48000.0


def judge(soak, sound, verdict):
    rel = soak.rel
    end = soak.duration
    notices = [c for c in soak.service.calls if c["call"] == "Notify"]
    times_up = [c for c in notices if c["summary"] == "Time's Up!" and rel(c["mono"]) >= 0]
    results = {}

    # Ends of a period: the notice, the title going back up, one siren each.
    ends = [rel(c["mono"]) for c in times_up]
    gaps = np.diff([0.0] + ends) if ends else np.zeros(0)
    first_ok = bool(ends) and PERIOD_S - 0.5 <= ends[0] <= PERIOD_S + 1.5
    bad_gaps = [round(float(g), 2) for g in gaps[1:]
                if not PERIOD_GAP_S[0] <= g <= PERIOD_GAP_S[1]]
    tail_ok = bool(ends) and end - ends[-1] <= PERIOD_GAP_S[1]
    # In the title an end shows as the countdown's 00 : 00 : 00, which stays from the end's tick
    # through the siren to the next tick with the Timer page in front, or, where the ticker
    # missed that, as the countdown going back up. Another page may be in front in between (a
    # lap, an alarm), so one end can show twice within its few seconds; ends are 10 s apart.
    title_ends = []
    previous = None
    for t, title in soak.titles:
        match = re.fullmatch(r"Timer: 00 : 00 : (\d\d) left", title)
        if not match or rel(t) <= 0.5:
            continue
        value = int(match.group(1))
        shows_end = value == 0 or (previous not in (None, 0) and value > previous)
        if shows_end and (not title_ends or rel(t) - title_ends[-1] > 5.0):
            title_ends.append(rel(t))
        previous = value
    # The ticker may set the title within the same millisecond as the notice is read: the
    # window opens half a second before the notice.
    unshown = [round(e, 1) for e in ends if end - e > 3.0
               and not any(-0.5 <= t - e <= 4.0 for t in title_ends)]
    unexplained = [round(t, 1) for t in title_ends if not any(-0.5 <= t - e <= 4.0 for e in ends)]
    verdict.add("ends of a period",
                f"first after 10 s, then every {PERIOD_GAP_S[0]:g} to {PERIOD_GAP_S[1]:g} s, "
                "each a \"Time's Up!\" notice and the title's 00 : 00 : 00 (or its countdown "
                "going back up) within 4 s after it, and no other",
                f"{len(ends)} ends; gaps {min(gaps[1:], default=0):.2f} to "
                f"{max(gaps[1:], default=0):.2f} s, first {ends[0] if ends else 0:.2f} s; "
                f"{len(title_ends)} seen in the title; gaps out of range {_few(bad_gaps)}, "
                f"not in the title {_few(unshown)}, in the title alone {_few(unexplained)}",
                ends and first_ok and not bad_gaps and tail_ok and not unshown
                and not unexplained)
    results["period_gaps"] = [float(g) for g in gaps]

    judge_alarms(soak, verdict)

    # Laps.
    laps_counted = sum(1 for lap in soak.laps if lap["counted"])
    lap_notes = [lap.get("note") for lap in soak.laps if not lap["counted"]]
    expected_laps = len(soak.lap_times)
    verdict.add("laps", f"one every {LAP_EVERY_S:g} s, each seen in the \"Completed laps\" field",
                f"{laps_counted} of {len(soak.laps)} pressed, {expected_laps} due; "
                f"{_few(lap_notes)}", laps_counted >= expected_laps and not lap_notes)

    # The stopwatch against the clock: its title's time, read as it comes.
    drift = []
    for t, title in soak.titles:
        match = re.fullmatch(r"Stopwatch: (\d+):(\d\d):(\d\d):(\d\d)", title)
        if match and t > soak.stopwatch_started + 2:
            h, m, s, cs = (int(v) for v in match.groups())
            drift.append(h * 3600 + m * 60 + s + cs / 100 - (t - soak.stopwatch_started))
    verdict.add("stopwatch", "its time in the title within 0.5 s of the clock since Start",
                f"{len(drift)} readings, {min(drift, default=0):+.3f} to "
                f"{max(drift, default=0):+.3f} s",
                drift and max(abs(d) for d in drift) < 0.5)

    # The siren: one per end of a period and per alarm that rang, found in the recording.
    # An alert in the last 1.5 s of the recording has no whole siren in it (the siren lasts
    # about a second after its notice): such an alert and a siren begun there are not judged.
    offset = recording_time(soak, soak.t0)
    cut = sound.frames / sound.rate - 1.5
    bursts = [b for b in sound.bursts if b[0] <= cut]
    tones = sum(b[2] for b in bursts)
    sirens_heard = sum(max(1, round(b[2] / 28)) for b in bursts)
    alerts = [(rel(c["mono"]), "end") for c in times_up] + \
        [(rel(r["mono"]), "alarm") for r in soak.rings]
    alerts = sorted(a for a in alerts if offset + a[0] <= cut)
    unmatched = []
    for t, kind in alerts:
        at = offset + t
        if not any(b[0] - 1.0 <= at <= b[0] + 1.0 or b[0] <= at <= b[1] for b in bursts):
            unmatched.append(f"{kind} {t:.1f} s")
    # Bursts before the countdown's start and after the program ended are not counted: there
    # are none, as nothing alerts then.
    verdict.add("sirens", "one siren (28 tones) per end of a period and per alarm that rang, "
                "each within a second of its notice",
                f"{len(bursts)} sounded, {tones} tones ({sirens_heard} sirens) for {len(alerts)} "
                f"alerts; without a siren: {_few(unmatched)}",
                sirens_heard == len(alerts) and not unmatched)
    results["alerts"] = len(alerts)
    return results


def judge_alarms(soak, verdict):
    """Every alarm of the files and every snooze rings once, on time, with its page shown; a
    snooze due after the end is in the alarm files instead."""
    end_wall = soak.t0_wall + soak.duration
    by_message = collections.defaultdict(list)
    for ring in soak.rings:
        by_message[ring["message"]].append(ring)
    schedule = [(a["due_wall"], a["message"], False) for a in soak.alarms]
    schedule += [(r["snooze_due_wall"], r["message"] + " : Snooze", True)
                 for r in soak.rings if r.get("snooze_due_wall")]
    schedule.sort()
    acks = sorted(r["ack_wall"] for r in soak.rings if r.get("ack_wall"))
    closed = {c["id"] for c in soak.service.calls if c["call"] == "CloseNotification"}
    found = {False: collections.defaultdict(list), True: collections.defaultdict(list)}
    pending = []
    for due, message, is_snooze in schedule:
        rings = by_message.get(message, [])
        notes = found[is_snooze]
        if not rings:
            if due > end_wall - ALARM_LATE_S:
                if is_snooze:
                    pending.append((message, due))
                continue
            notes["missed"].append(message)
            continue
        notes["rang"].append(message)
        if len(rings) > 1:
            notes["doubled"].append(message)
        ring = rings[0]
        # Ringing waits for the acknowledgement of an alarm that rang before.
        before = [t for t in acks if t < ring["wall"]]
        ready = max(due, before[-1] if before else 0.0)
        lateness = ring["wall"] - ready
        notes["lateness"].append(lateness)
        if not 0.0 <= lateness <= ALARM_LATE_S or ring["wall"] < due:
            notes["late"].append(f"{message} {ring['wall'] - due:+.1f} s")
        if not ring.get("panel_seen"):
            notes["not shown"].append(message)
        if ring.get("ack_wall") and ring["id"] not in closed:
            notes["not withdrawn"].append(message)
    known = {m for _, m, _ in schedule}
    strays = [r["message"] for r in soak.rings if r["message"] not in known]
    due_alarms = sum(1 for due, _, s in schedule if not s and due <= end_wall - ALARM_LATE_S)
    due_snoozes = sum(1 for due, _, s in schedule if s and due <= end_wall - ALARM_LATE_S)
    faults = ("missed", "doubled", "late", "not shown", "not withdrawn")
    for is_snooze, name, rule, due in (
            (False, "alarms", f"each rings once, within {ALARM_LATE_S:g} s of its time (or of "
             "the acknowledgement of the alarm ringing then), its page and red panel show, its "
             "notice goes when it is acknowledged", due_alarms),
            (True, "snoozes", "each alarm snoozed rings once more 5 minutes after its "
             "\"Snooze\", by the same rule", due_snoozes)):
        notes = found[is_snooze]
        lateness = notes["lateness"]
        measured = (f"{len(notes['rang'])} rang of {due} due"
                    + (f", {min(lateness):.2f} to {max(lateness):.2f} s after their time"
                       if lateness else "")
                    + "".join(f"; {f} {_few(notes[f])}" for f in faults if notes[f]))
        if not is_snooze:
            snoozed = sum(1 for r in soak.rings if r.get("action") == "snooze")
            measured += f"; {snoozed} snoozed, the others acknowledged with \"OK\""
        if strays and is_snooze:
            measured += f"; unexpected {_few(strays)}"
        verdict.add(name, rule, measured, len(notes["rang"]) >= due
                    and not any(notes[f] for f in faults) and not (is_snooze and strays))
    files_ok, files_note = check_files(soak, pending)
    verdict.add("alarm files at the end",
                "exactly the snoozes not yet due, each 5 minutes after its \"Snooze\", kind "
                "Date", files_note, files_ok)


def _few(items, limit=4):
    items = list(items)
    if not items:
        return "none"
    shown = ", ".join(str(i) for i in items[:limit])
    return shown + (f" and {len(items) - limit} more" if len(items) > limit else "")


def check_files(soak, pending):
    messages = soak.files.get("ZVAlarms.txt")
    times = soak.files.get("ZVAlarmTimes.txt")
    kinds = soak.files.get("ZVAlarmSet.txt")
    if messages is None or times is None or kinds is None:
        return False, "an alarm file is missing"
    wanted = [m for m, _ in pending]
    notes = []
    if messages != wanted:
        notes.append(f"messages {_few(messages)}, expected {_few(wanted)}")
    if len(times) != len(messages) or any(k != "Date" for k in kinds) or \
            len(kinds) != len(messages):
        notes.append(f"times {_few(times)}, kinds {_few(kinds)}")
    else:
        for (message, due), text in zip(pending, times):
            try:
                at = datetime.datetime.strptime(text, "%d %b %Y %H:%M:%S").replace(
                    tzinfo=datetime.timezone.utc).timestamp()
            except ValueError:
                notes.append(f"{text!r} is no date-time")
                continue
            if abs(at - due) > 2:
                notes.append(f"{message} at {text}, expected about {c_locale_text(utc(due))}")
    return not notes, (f"{len(messages)} alarms: " + _few(messages)) if not notes \
        else "; ".join(notes)


def attribute(soak, late):
    """For each beat interval out of time, (its end in s since the start, its length in ms) and
    what the soak did or saw about when the beat that ended it was due: an alarm's
    acknowledgement, a notice, a lap's press, with how long before the beat. The recording lags
    the program's clock by the output's latency, about 0.1 s."""
    happened = []
    for ring in soak.rings:
        happened.append((soak.rel(ring["mono"]), "alarm notice"))
        if ring.get("ack_mono"):
            happened.append((soak.rel(ring["ack_mono"]), f"\"{ring['action']}\" picked"))
    for call in soak.service.calls:
        if call["call"] == "Notify" and call["summary"] == "Time's Up!":
            happened.append((soak.rel(call["mono"]), "Time's Up notice"))
    for lap in soak.laps:
        if lap["pressed"] is not None:
            happened.append((lap["pressed"], "lap pressed"))
    notes = []
    for at, length in late:
        near = [f"{what} {at - t:+.2f} s" for t, what in happened if -0.3 <= at - t <= 0.6]
        notes.append(f"{length * 1000:.1f} ms at {at:.1f} s ({'; '.join(near) or 'nothing near'})")
    return notes


def beat_figures(sound):
    """The beats' faults: how many intervals are a lost beat (1.5 beats or more), how many beats
    are doubled (an interval of half a beat or less, or a beep louder or longer than one: two
    sounding at once or overlapping) and how many early; the intervals, and which of them are
    heard out of time."""
    intervals = np.diff(sound.beats)
    peaks = np.array(sound.beat_peaks)
    lengths = np.array(sound.beat_lengths)
    typical = float(np.median(lengths))
    return {
        "intervals": intervals,
        "lost": int(np.count_nonzero(intervals >= 1.5 * BEAT_S)),
        "doubled": int(np.count_nonzero(intervals <= 0.5 * BEAT_S)) + int(np.count_nonzero(
            (peaks > 1.5 * sound.beep_level) | (lengths > typical + 0.03))),
        # Early against the beat before the one before, so that a beat back on time after a
        # late one does not count.
        "early": int(np.count_nonzero((intervals < BEAT_S - BEAT_EARLY_S) & (
            np.concatenate(([BEAT_S], intervals[:-1])) + intervals < 2 * BEAT_S - BEAT_EARLY_S))),
        "off": np.abs(intervals - BEAT_S) > BEAT_TOLERANCE_S,
    }


def judge_beats(soak, sound, verdict):
    beats = np.array(sound.beats)
    if beats.size < 3:
        verdict.add("beats", "the metronome beats throughout", f"{beats.size} beats", False)
        return {}
    offset = recording_time(soak, soak.t0)
    intervals = np.diff(beats)
    bursts = sound.bursts
    starts = [b[0] for b in bursts]

    def in_siren(a, b):
        # The interval [a, b] with the beep after b overlaps a siren.
        i = bisect.bisect_right(starts, b + 0.1)
        return any(bursts[j][1] >= a - 0.01 for j in range(max(0, i - 3), i))

    siren = np.array([in_siren(a, b) for a, b in zip(beats[:-1], beats[1:])])
    figures = beat_figures(sound)
    lost, doubled, early, off = (figures[k] for k in ("lost", "doubled", "early", "off"))
    causes = attribute(soak, [(float(b), float(iv)) for b, iv, o
                              in zip(beats[1:] - offset, intervals, off) if o])
    worst = float(np.max(np.abs(intervals - BEAT_S)))
    mean = float(intervals.mean())
    recording_end = sound.frames / sound.rate
    first = beats[0] - recording_time(soak, soak.metronome_started)
    last_gap = recording_end - beats[-1]
    runs = first < 2.0 and last_gap < 0.5 + BEAT_S
    verdict.add("beats: none lost, doubled or early",
                "no interval of 1.5 beats or more (lost), of half a beat or less, nor a beep "
                "louder or longer than one (doubled), none shorter than "
                f"{(BEAT_S - BEAT_EARLY_S) * 1000:g} ms but after a late beat (early); beats from "
                "Start to the end",
                f"{beats.size} beats over {(beats[-1] - beats[0]) / 60:.1f} min, lost {lost}, "
                f"doubled {doubled}, early {early}; first {first:.2f} s after Start, last "
                f"{last_gap:.2f} s before the end",
                lost == 0 and doubled == 0 and early == 0 and runs)
    in_time = 1.0 - off.mean()
    allowed_off = max((1.0 - BEAT_IN_TIME) * off.size, BEAT_OFF_FLOOR)
    verdict.add("beats: evenly spaced",
                f"{BEAT_IN_TIME * 100:g} % of the intervals (all but {BEAT_OFF_FLOOR} in a short "
                f"run) {BEAT_S * 1000:g} ms ± "
                f"{BEAT_TOLERANCE_S * 1000:g} ms, the mean {BEAT_S * 1000:g} to "
                f"{(BEAT_S + BEAT_MEAN_SLOWER_S) * 1000:g} ms",
                f"mean {mean * 1000:.3f} ms, s.d. {intervals.std() * 1000:.3f} ms, "
                f"{intervals.min() * 1000:.2f} to {intervals.max() * 1000:.2f} ms; "
                f"{in_time * 100:.2f} % in time, {int(off.sum())} not"
                + (f": {_few(causes, 8)}" if causes else ""),
                off.sum() <= allowed_off
                and BEAT_S - 0.0001 <= mean <= BEAT_S + BEAT_MEAN_SLOWER_S)
    in_siren = intervals[siren]
    siren_faults = int(np.count_nonzero((in_siren >= 1.5 * BEAT_S) | (in_siren <= 0.5 * BEAT_S)
                                        | (in_siren < BEAT_S - BEAT_EARLY_S)))
    verdict.add("beats during a siren",
                "the beep sounds alongside the siren: none lost, doubled or early there either",
                f"{int(siren.sum())} intervals touch a siren: "
                + (f"{in_siren.min() * 1000:.2f} to {in_siren.max() * 1000:.2f} ms, mean "
                   f"{in_siren.mean() * 1000:.3f} ms, {int((off & siren).sum())} not in time"
                   if in_siren.size else "none"),
                siren_faults == 0)
    return {"beats": beats - offset, "intervals": intervals, "siren": siren, "worst": worst}


def judge_resources(soak, verdict, baseline_s, firings_after):
    samples = [s for s in soak.samples if s["rss_kib"] is not None]
    base = next((s for s in samples if s["t"] >= baseline_s), samples[0])
    last = samples[-1]
    growth = (last["rss_kib"] - base["rss_kib"]) * 1024
    anon = (last["anon_kib"] - base["anon_kib"]) * 1024
    pool_before = max(s["pooled"] for s in samples if s["t"] <= base["t"])
    pool_after = max(s["pooled"] for s in samples if s["t"] >= base["t"])
    pool_grew = max(0, pool_after - pool_before)
    if soak.duration >= 10 * 60:
        allowed = MEMORY_GROWTH_B
        rule = f"grows less than 1 MiB from {baseline_s / 60:g} min to the end"
    else:
        allowed = max(MEMORY_GROWTH_B * firings_after / HOUR_FIRINGS, SHORT_RUN_FLOOR_B) \
            + POOL_THREAD_B * pool_grew
        rule = (f"grows less than {MEMORY_GROWTH_B / HOUR_FIRINGS / 1024:.1f} KiB per firing "
                f"from {baseline_s:g} s to the end (the hour's 1 MiB over its {HOUR_FIRINGS} "
                f"firings from minute 5), {SHORT_RUN_FLOOR_B >> 10} KiB at least (the heap's "
                f"high water), and {POOL_THREAD_B >> 10} KiB for each thread Qt's paint pool "
                "grows by")
    verdict.add("resident memory", rule,
                f"{base['rss_kib'] / 1024:.2f} MiB at {base['t']:.0f} s, "
                f"{last['rss_kib'] / 1024:.2f} MiB at the end: {growth / 1024:+.0f} KiB "
                f"(anonymous {anon / 1024:+.0f} KiB) over {firings_after} firings, the pool "
                f"{pool_before} to {pool_after} threads at most; allowed {allowed / 1024:.0f} KiB; "
                f"peak {max(s['rss_kib'] for s in samples) / 1024:.2f} MiB",
                growth < allowed)

    def own_fds(sample):
        kinds = dict(sample["fd_kinds"])
        kinds["anon_inode"] = kinds.get("anon_inode", 0) - sample["pooled"]
        return kinds

    verdict.add("open descriptors", f"the same at {base['t']:.0f} s and at the end, but for the "
                "eventfd of each thread of Qt's paint pool",
                f"{base['fds']} with {base['pooled']} pool threads and {last['fds']} with "
                f"{last['pooled']}: "
                + ", ".join(f"{k} {v}" for k, v in sorted(own_fds(last).items()))
                + ("" if own_fds(base) == own_fds(last) else f" against {own_fds(base)}"),
                own_fds(base) == own_fds(last))
    cores = os.cpu_count() or 1
    most_pooled = max(s["pooled"] for s in samples)
    verdict.add("threads", f"the program's own the same at {base['t']:.0f} s and at the end; "
                f"Qt's paint pool at most one per core ({cores})",
                f"{sum(base['own_threads'].values())} and {sum(last['own_threads'].values())} "
                f"own ({', '.join(f'{k} {v}' for k, v in sorted(last['own_threads'].items()))}); "
                f"pool {min(s['pooled'] for s in samples)} to {most_pooled}",
                base["own_threads"] == last["own_threads"] and most_pooled <= cores)
    verdict.add("X resources", f"the same at {base['t']:.0f} s and at the end (xrestop)",
                ", ".join(f"{k} {base['x'][k]}" + ("" if base["x"][k] == last["x"][k]
                                                  else f" then {last['x'][k]}")
                          for k in X_COUNTS if base["x"][k] or last["x"][k])
                + f"; pixmap bytes {base['pixmap_bytes']} and {last['pixmap_bytes']}",
                base["x"] == last["x"] and None not in base["x"].values())
    return base


# -- pictures ------------------------------------------------------------------------------------

def plots(soak, beats, base, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    samples = [s for s in soak.samples if s["rss_kib"] is not None]
    t = np.array([s["t"] for s in samples]) / 60
    rss = np.array([s["rss_kib"] - base["rss_kib"] for s in samples])
    anon = np.array([s["anon_kib"] - base["anon_kib"] for s in samples])
    fig, (ax, pool) = plt.subplots(2, 1, figsize=(10, 6), sharex=True,
                                   gridspec_kw={"height_ratios": [3, 1]})
    ax.plot(t, rss, label="resident (VmRSS)", lw=1.2)
    ax.plot(t, anon, label="of it anonymous (RssAnon)", lw=1.2)
    ax.axvline(base["t"] / 60, color="grey", ls="--", lw=0.8, label="baseline")
    if soak.duration >= 10 * 60:
        ax.axhline(MEMORY_GROWTH_B / 1024, color="red", lw=0.8, ls=":", label="allowed at the end")
    ax.set_ylabel(f"KiB against the sample at {base['t']:.0f} s")
    ax.set_title(f"Resident memory, every {soak.args.sample:g} s, all modes running "
                 f"({base['rss_kib'] / 1024:.2f} MiB at the baseline)")
    ax.grid(alpha=0.3)
    ax.legend(loc="upper left")
    pool.step(t, [s["pooled"] for s in samples], where="post", color="C2")
    pool.set_ylabel("pool threads")
    pool.set_xlabel("minutes since the countdown's start")
    pool.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "memory.png"), dpi=100)
    plt.close(fig)

    if not beats:
        return
    fig, ax = plt.subplots(figsize=(10, 4.5))
    at = beats["beats"][1:] / 60
    iv = beats["intervals"] * 1000
    siren = beats["siren"]
    ax.plot(at[~siren], iv[~siren], ".", ms=1.5, label="interval")
    ax.plot(at[siren], iv[siren], ".", ms=2.5, color="C1", label="touching a siren")
    for y in (BEAT_S - BEAT_TOLERANCE_S, BEAT_S + BEAT_TOLERANCE_S):
        ax.axhline(y * 1000, color="red", lw=0.6, ls=":")
    ax.axhline(BEAT_S * 1000, color="grey", lw=0.6)
    low = min(iv.min(), (BEAT_S - BEAT_TOLERANCE_S) * 1000) - 2
    high = max(iv.max(), (BEAT_S + BEAT_TOLERANCE_S) * 1000) + 2
    ax.set_ylim(low, high)
    ax.set_xlabel("minutes since the countdown's start")
    ax.set_ylabel("ms between beats")
    ax.set_title(f"Metronome at {TEMPO} bpm: {len(iv)} intervals, tolerance ±"
                 f"{BEAT_TOLERANCE_S * 1000:g} ms")
    ax.grid(alpha=0.3)
    ax.legend(loc="upper right", markerscale=4)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "beats.png"), dpi=100)
    plt.close(fig)


# -- the command ---------------------------------------------------------------------------------

def build_release():
    build = os.path.join(TOP, "build-release")
    subprocess.run(["cmake", "-S", TOP, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", build, "-j", os.environ.get("ZELVANE_BENCH_JOBS", "3"),
                    "--target", "zelvane"], check=True, stdout=sys.stderr)
    return os.path.join(build, "app", "zelvane")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", help="the program (default: a release build made here)")
    parser.add_argument("--minutes", type=float, default=60.0)
    parser.add_argument("--out", help="where the recording, samples, summary and plots go")
    parser.add_argument("--sample", type=float, default=5.0, help="seconds between samples")
    parser.add_argument("--baseline", type=float,
                        help="seconds from which memory, descriptors, threads and X resources "
                        "are compared (default 300, or 30 for a run shorter than 10 minutes)")
    parser.add_argument("--check", action="store_true", help="exit with 1 when a rule fails")
    parser.add_argument("--analyse", action="store_true",
                        help="judge again the run kept in --out, without running anything")
    args = parser.parse_args()
    if args.analyse:
        if not args.out:
            parser.error("--analyse needs --out, the folder of a kept run")
        with open(os.path.join(args.out, "run.json")) as f:
            args.minutes = json.load(f)["duration"] / 60
    else:
        args.binary = os.path.abspath(args.binary) if args.binary else build_release()
    baseline = args.baseline if args.baseline is not None else (
        300.0 if args.minutes >= 10 else 30.0)
    out = args.out or tempfile.mkdtemp(prefix="zelvane-soak-")
    os.makedirs(out, exist_ok=True)
    out = os.path.abspath(out)

    started = time.monotonic()
    load_before = os.getloadavg()[0]
    wav = os.path.join(out, "recording.wav")
    if args.analyse:
        soak = KeptRun(os.path.join(out, "run.json"), args)
    else:
        soak = Soak(args, out)
        try:
            soak.run()
        finally:
            # Also after a failure or an interruption: what was recorded is kept in out.
            if os.path.exists(soak.wav):
                shutil.move(soak.wav, wav)
            shutil.rmtree(soak.scratch, ignore_errors=True)
        soak.meta = {"load_before": load_before, "load_after": os.getloadavg()[0],
                     "took_s": time.monotonic() - started, "cores": os.cpu_count()}
        keep(soak, os.path.join(out, "run.json"))
    print("soak: analysing the recording", file=sys.stderr, flush=True)
    sound = Sound(wav)
    sound.analyse()

    verdict = Verdict()
    verdict.add("program", "runs to the end and closes with status 0, no sanitizer report",
                (f"ended by itself at {soak.ended_early:.0f} s, " if soak.ended_early else "")
                + f"status {soak.exit_status}" + (", a sanitizer report" if soak.sanitizer else ""),
                soak.exit_status == 0 and not soak.sanitizer and soak.ended_early is None)
    longest = max(soak.steps, key=lambda step: step[2], default=("none", 0.0, 0.0))
    hung = [e["argv"][:2] for e in soak.events if e["kind"] == "tool hung"]
    verdict.add("the soak's own steps", "no X tool it runs hangs (20 s)",
                f"{len(soak.steps)} steps, the longest {longest[2]:.2f} s ({longest[0]} at "
                f"{longest[1]:.0f} s); hung {_few(hung)}", not hung)
    results = judge(soak, sound, verdict)
    beats = judge_beats(soak, sound, verdict)
    firings_after = sum(1 for c in soak.service.calls if c["call"] == "Notify"
                        and soak.rel(c["mono"]) >= baseline)
    base = judge_resources(soak, verdict, baseline, firings_after)
    plots(soak, beats, base, out)

    with open(os.path.join(out, "samples.csv"), "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["t_s", "rss_kib", "anon_kib", "file_kib", "pss_kib", "fds", "threads",
                         "pooled_threads", *X_COUNTS, "pixmap_bytes"])
        for s in soak.samples:
            writer.writerow([f"{s['t']:.1f}", s["rss_kib"], s["anon_kib"], s["file_kib"],
                             s["pss_kib"], s["fds"], s["threads"], s["pooled"],
                             *[s["x"][k] for k in X_COUNTS], s["pixmap_bytes"]])
    with open(os.path.join(out, "events.json"), "w") as f:
        json.dump({"t0_wall": soak.t0_wall, "rings": soak.rings, "laps": soak.laps,
                   "alarms": soak.alarms, "titles": [(soak.rel(t), s) for t, s in soak.titles],
                   "bursts": sound.bursts, "files": soak.files,
                   "period_gaps": results.get("period_gaps"),
                   "program_output": soak.output_tail}, f, indent=1)
    if beats:
        np.savetxt(os.path.join(out, "beats.txt"), beats["beats"], fmt="%.5f",
                   header="beat onsets, seconds since the countdown's start")

    meta = soak.meta
    loads = [s["load"] for s in soak.samples if "load" in s]
    header = (f"Soak of {args.minutes:g} min ({meta['took_s'] / 60:.1f} min with the set-up), "
              f"{meta['cores']} cores, load average {meta['load_before']:.1f} before, "
              f"{min(loads, default=0):.1f} to {max(loads, default=0):.1f} during, "
              f"{meta['load_after']:.1f} after; {len(sound.beats)} beats, "
              f"{results.get('alerts', 0)} alerts")
    summary = header + "\n\n" + verdict.table() + "\n"
    with open(os.path.join(out, "summary.md"), "w") as f:
        f.write(summary)
    print(summary)
    print(f"{'passed' if verdict.passed else 'FAILED'}; recording, samples, events, summary.md, "
          f"memory.png and beats.png in {out}")
    if args.check and not verdict.passed:
        sys.exit(1)


if __name__ == "__main__":
    main()
