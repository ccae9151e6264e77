#!/usr/bin/python3
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The metronome's beats while the alarms are saved once a second to a slow disk.

    /usr/bin/python3 bench/alarm/slow_save_beats.py build/app/zelvane [--delays 0,20,50]
        [--seconds 60] [--shim PATH] [--keep DIR] [--check]

For each fsync delay in --delays (milliseconds) the real program runs on a private desktop
(Xvfb, openbox, a private D-Bus session) with a private PulseAudio server whose null sink is
recorded, in a new working folder of its own (its alarm files are saved there), with
libzelvane_slow_fsync.so preloaded: every fsync() and fdatasync() it makes waits that long
before the real flush, as on a slow disk. The working folder is in the system's temporary
folder (TMPDIR), on a disk; the recording is kept apart, in /dev/shm where there is one, so that
its writes do not lengthen the flushes.

The metronome is started at 300 beats a minute on the Tempo page (the tempo comes from the
settings file). Then on the Alarm page, once a second for --seconds: a click into the message
field, a short message typed, and "Set Alarm". Each of these saves the three alarm files. The
alarms are every-day alarms at 23:59, and the program runs in a time zone whose clock shows
about six in the morning, so that none of them falls due and rings (a siren would cover the
beats); that they were all set, and none rang, is checked in the alarm files after the close.

The beats are found in the recording (bench/sound/beat_onsets.py) over the save loop's seconds:
how many were heard and how many were lost (one is lost wherever two heard beats are two or more
intervals apart), and the interval between each two
beats heard, against the goal of 200 ms ± 5 ms. "Flushes" are the fsync and fdatasync calls the
program made in the whole run, counted by the preloaded library: the close saves the alarm files
once more, and writes the settings file.

--shim defaults to bench/alarm/libzelvane_slow_fsync.so of the build tree the program lies in
(cmake --build BUILD --target zelvane zelvane_slow_fsync). --keep DIR keeps each run's
recording (beats-<delay>ms.wav) and its beat onsets. --check makes the exit status 1 when a run
lost a beat or had an interval outside the band.
"""

import argparse
import datetime
import os
import shutil
import signal
import sys
import tempfile
import time

import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))
sys.path.insert(0, os.path.join(TOP, "bench", "sound"))

import beat_onsets  # noqa: E402
from audio import PulseServer, read_wav  # noqa: E402
from desktop import PAGE_X, PAGE_Y, Desktop  # noqa: E402

TEMPO = 300
BEAT_S = (60000 // TEMPO) / 1000.0  # the metronome's interval: 60000 div tempo milliseconds
BAND_S = 0.005  # the goal: every interval 200 ms ± 5 ms
LOCAL_HOUR = 6  # the program's clock shows about this hour, far from the alarms' 23:59
SETTLE_S = 3.0  # from Start to the first save: the first beat comes about 1 s after Start

# Where the controls are: window coordinates of the tabs, page coordinates of the rest (the
# centres of the controls, as the end-to-end tests click them).
TEMPO_TAB = (210, 10)
ALARM_TAB = (90, 10)
TEMPO_START = (152 + 8 + 60, 8 + 120 + 12)
HOUR_THUMB = (8 + 12, 28 + 6)  # the hour bar's thumb at the top (hour 0)
MINUTE_THUMB = (43 + 12, 28 + 6)
MESSAGE_FIELD = (80 + 100, 40 + 10)
SET_ALARM = (96 + 48, 136 + 12)

ALARM_FILES = ("ZVAlarms.txt", "ZVAlarmTimes.txt", "ZVAlarmSet.txt")


def time_zone_for(hour, now=None):
    """A POSIX TZ value whose local time is now about hour o'clock. POSIX counts the offset
    westward: "ZVT5" is five hours behind UTC."""
    now = now or datetime.datetime.now(datetime.timezone.utc)
    east = (hour - now.hour + 12) % 24 - 12  # -12 .. 11 hours east of UTC
    return f"ZVT{-east:+d}".replace("+", "")


class RecordingClock:
    """Where a moment of the monotonic clock lies in a recording that is being written: a
    straight line through the recording's length read now and then (as bench/soak/soak.py
    does)."""

    def __init__(self, wav, rate):
        self.wav, self.rate = wav, rate
        self.points = []

    def read(self):
        self.points.append((time.monotonic(), (os.path.getsize(self.wav) - 44) / 2))

    def at(self, mono):
        t = np.array([p[0] for p in self.points])
        s = np.array([p[1] for p in self.points])
        slope, intercept = np.polyfit(t - t[0], s, 1)
        return (intercept + slope * (mono - t[0])) / self.rate


def run_once(args, delay_ms, scratch):
    """One run of the program with fsync delayed by delay_ms; the figures of its beats."""
    cwd = tempfile.mkdtemp(prefix="zelvane-slow-save-")
    wav = os.path.join(scratch, f"beats-{delay_ms:g}ms.wav")
    counts = os.path.join(scratch, f"flushes-{delay_ms:g}ms.txt")
    zone = time_zone_for(LOCAL_HOUR)
    env = {"LANG": "C", "LC_ALL": "C", "LANGUAGE": "en", "TZ": zone, "LD_PRELOAD": args.shim,
           "ZELVANE_FSYNC_DELAY_MS": f"{delay_ms:g}", "ZELVANE_FSYNC_COUNT": counts}
    clicks = []
    try:
        with PulseServer() as server, Desktop(extra_env=server.env) as desk:
            program = desk.install(args.binary)
            with open(os.path.join(os.path.dirname(program), "Zelvane.ini"), "w",
                      newline="") as f:
                f.write("[Tempo]\r\nMultiplier=1\r\nTempo=%d\r\n" % TEMPO)
            app = desk.launch(args.binary, cwd=cwd, env=env)
            wid = app.wait_window(timeout=60)
            x, y, _, _ = desk.geometry(wid)

            def at(point, page=True):
                return (x + PAGE_X + point[0], y + PAGE_Y + point[1]) if page \
                    else (x + point[0], y + point[1])

            recording = None
            try:
                desk.xdotool("mousemove", "--sync", *at(TEMPO_TAB, page=False), "click", 1)
                if not app.wait_title(wid, lambda t: t.startswith("Tempo"), 5.0):
                    raise RuntimeError("the Tempo page did not come up")
                recording = server.record(wav)
                clock = RecordingClock(wav, server.rate)
                clock.read()
                desk.xdotool("mousemove", "--sync", *at(TEMPO_START), "mousedown", 1,
                             "mouseup", 1)
                title = app.wait_title(wid, lambda t: t == f"Tempo: {TEMPO} beats per minute",
                                       5.0)
                if title != f"Tempo: {TEMPO} beats per minute":
                    raise RuntimeError(f"the metronome did not start at {TEMPO}: {title!r}")
                started = time.monotonic()
                # The Alarm page, its time at 23:59: End takes each bar to its last value.
                desk.xdotool("mousemove", "--sync", *at(ALARM_TAB, page=False), "click", 1)
                if app.wait_title(wid, lambda t: t == "Alarm", 5.0) != "Alarm":
                    raise RuntimeError("the Alarm page did not come up")
                time.sleep(0.3)
                desk.xdotool("mousemove", "--sync", *at(HOUR_THUMB), "click", 1, "key", "End")
                desk.xdotool("mousemove", "--sync", *at(MINUTE_THUMB), "click", 1, "key", "End")
                time.sleep(max(0.0, started + SETTLE_S - time.monotonic()))

                first = time.monotonic()
                for i in range(args.seconds):
                    time.sleep(max(0.0, first + i - time.monotonic()))
                    clock.read()
                    # "type" takes every word after it as text: the last of its call.
                    desk.xdotool("mousemove", "--sync", *at(MESSAGE_FIELD), "click", 1,
                                 "type", "--delay", 12, f"s{i}")
                    desk.xdotool("mousemove", "--sync", *at(SET_ALARM), "click", 1)
                    clicks.append(time.monotonic())
                    if app.proc.poll() is not None:
                        raise RuntimeError(f"the program ended with {app.proc.returncode}")
                time.sleep(max(0.0, first + args.seconds - time.monotonic()))
                last = time.monotonic()
                clock.read()
            finally:
                if recording:
                    recording.stop()
                output = app.close(timeout=60)
            if app.proc.returncode != 0:
                raise RuntimeError(f"the program ended with {app.proc.returncode}: {output}")
        files = {}
        for name in ALARM_FILES:
            with open(os.path.join(cwd, name), "rb") as f:
                files[name] = f.read().decode("utf-8", "replace").split("\r\n")[:-1]
    finally:
        shutil.rmtree(cwd, ignore_errors=True)

    # Every click set an every-day alarm at 23:59, newest first, and none rang (a rung one would
    # have moved to the next day, and the click after it acknowledged it instead of setting one).
    wanted = [f"s{i}" for i in reversed(range(len(clicks)))]
    set_right = (files["ZVAlarms.txt"] == wanted
                 and all(t.endswith(" 23:59:00") for t in files["ZVAlarmTimes.txt"])
                 and len(files["ZVAlarmTimes.txt"]) == len(wanted)
                 and files["ZVAlarmSet.txt"] == ["EvDay"] * len(wanted))
    if not set_right:
        raise RuntimeError(f"the alarm files are not the {len(wanted)} alarms set: "
                           f"{ {k: v[:4] for k, v in files.items()} }")
    flushes = {}
    if os.path.exists(counts):
        with open(counts) as f:
            flushes = {k: int(v) for k, v in (line.split() for line in f if line.strip())}

    rate, samples = read_wav(wav)
    onsets = np.array(beat_onsets.onsets(samples, rate, BEAT_S))
    begin, end = clock.at(first), clock.at(last)
    beats = onsets[(onsets >= begin) & (onsets < end)]
    intervals = np.diff(beats)
    off = np.abs(intervals - BEAT_S) > BAND_S
    worst = intervals[np.argmax(np.abs(intervals - BEAT_S))] if intervals.size else float("nan")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        shutil.copy(wav, args.keep)
        np.savetxt(os.path.join(args.keep, f"beats-{delay_ms:g}ms.txt"), onsets - begin,
                   fmt="%.5f", header="beat onsets, seconds since the first save's click")
    os.remove(wav)
    return {
        "delay": delay_ms, "saves": len(clicks), "flushes": flushes,
        # A beat is lost where two heard beats lie two or more intervals apart: counting the
        # window's length instead would take the metronome's own lag (it never makes up a late
        # tick, so each interval is a little over 200 ms) for a lost beat now and then.
        "due": int(beats.size + np.maximum(np.rint(intervals / BEAT_S) - 1, 0).sum()),
        "heard": int(beats.size), "intervals": intervals.size, "off": int(off.sum()),
        "mean": float(intervals.mean()) if intervals.size else float("nan"),
        "min": float(intervals.min()) if intervals.size else float("nan"),
        "max": float(intervals.max()) if intervals.size else float("nan"),
        "worst": float(worst),
    }


def table(results, seconds):
    head = ("fsync delay", "saves", "fsync, fdatasync", "beats due", "heard", "lost", "mean ms",
            "min ms", "max ms", "worst ms", f"outside {BEAT_S * 1000:g}±{BAND_S * 1000:g}")
    rows = []
    for r in results:
        lost = r["due"] - r["heard"]
        rows.append((f"{r['delay']:g} ms", str(r["saves"]),
                     (f"{r['flushes'].get('fsync', 0)}, {r['flushes'].get('fdatasync', 0)}"
                      if r["flushes"] else "?"), str(r["due"]), str(r["heard"]),
                     str(lost), f"{r['mean'] * 1000:.2f}", f"{r['min'] * 1000:.1f}",
                     f"{r['max'] * 1000:.1f}", f"{r['worst'] * 1000:.1f}",
                     f"{r['off']} of {r['intervals']}"))
    widths = [max(len(h), *(len(row[i]) for row in rows)) for i, h in enumerate(head)]
    lines = ["| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |",
             "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    lines += ["| " + " | ".join(c.rjust(w) for c, w in zip(row, widths)) + " |" for row in rows]
    return (f"Metronome at {TEMPO} bpm, alarm files saved once a second through \"Set Alarm\" "
            f"for {seconds} s; beats counted over those {seconds} s\n" + "\n".join(lines)
            + "\nfsync, fdatasync: the calls of the whole run, the close's included; worst: the "
            "interval farthest from the beat")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary", help="the program, such as build/app/zelvane")
    parser.add_argument("--delays", default="0,20,50",
                        help="fsync delays in milliseconds, comma-separated (default 0,20,50)")
    parser.add_argument("--seconds", type=int, default=60,
                        help="how long the alarms are saved once a second (default 60)")
    parser.add_argument("--shim", help="the preloaded library (default: the one of the "
                        "program's build tree)")
    parser.add_argument("--keep", help="a folder that keeps each run's recording and beats")
    parser.add_argument("--check", action="store_true",
                        help="exit with status 1 when a run lost a beat or had an interval "
                        "outside the band")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.shim = os.path.abspath(args.shim or os.path.join(
        os.path.dirname(os.path.dirname(args.binary)), "bench", "alarm",
        "libzelvane_slow_fsync.so"))
    for path in (args.binary, args.shim):
        if not os.path.isfile(path):
            parser.error(f"{path} is missing")
    delays = [float(d) for d in args.delays.split(",") if d.strip()]
    if args.keep:
        args.keep = os.path.abspath(args.keep)

    # Ended by a signal, the run still ends the servers and the program it started, on its way
    # out of their blocks.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    scratch = tempfile.mkdtemp(prefix="zelvane-slow-save-",
                               dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    results = []
    try:
        for delay in delays:
            print(f"slow saves: fsync delayed {delay:g} ms, {args.seconds} s ...", file=sys.stderr,
                  flush=True)
            results.append(run_once(args, delay, scratch))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(table(results, args.seconds))
    if args.check and any(r["due"] > r["heard"] or r["off"] for r in results):
        sys.exit(1)


if __name__ == "__main__":
    main()
