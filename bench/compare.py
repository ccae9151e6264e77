# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Zelvane beside the programs a Linux user would pick instead, each measured the same way.

Run by bench/run, which builds the release binaries and installs the peers first:

    /usr/bin/python3 bench/compare.py --build BUILD_DIR [--quick] [--only NAME,NAME]
        [--startups N] [--startup-only] [--metronome-only] [--tempo BPM]
        [--keep-recordings DIR] [--no-parts] [--markdown FILE]

Every program gets a private desktop of its own (Xvfb with openbox, a private D-Bus session) and a
private PulseAudio server with a null sink, and is measured in the same steps:

- start-up: exec to the first mapped window, median of 5 launches; the launches go in rounds that
  start each program in turn, so that a change in the machine's load falls on all programs alike,
  and each follows a warm-up launch of the same program;
- memory: resident (Rss) and proportional (Pss) set from /proc/PID/smaps_rollup after 5 s idle;
- idle: CPU time and wake-ups over 20 s, summed over all threads of the process;
- the same with a running stopwatch and with a running countdown, each driven with xdotool as a
  user would (a program without such a mode prints "-").

A wake-up is a voluntary context switch (the thread slept and was woken), read from
/proc/PID/task/*/status; CPU time is the time on a CPU from /proc/PID/task/*/schedstat. Helper
processes a program has D-Bus start (dconf, the accessibility bus) are not counted.

Then, for Zelvane alone, the benchmarks of its parts: the threaded timer, the siren and a 60 s
countdown; and the metronome's beat beside GTick's: each program's metronome at 120 bpm (--tempo)
started on its window as a user does, 15 s of it recorded from its sound server, the beat onsets
found in the sound (bench/sound/beat_onsets.py) and the intervals between them against the
nominal 500 ms. --metronome-only measures that row alone. The tables are printed as Markdown.
"""

import argparse
import contextlib
import dataclasses
import glob
import os
import platform
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "sound"))
import beat_onsets  # noqa: E402
from audio import PulseServer, read_wav  # noqa: E402
from desktop import PAGE_X, PAGE_Y, Desktop  # noqa: E402


# -- measuring a process ----------------------------------------------------------------------

def _task_figures(pid):
    """{task id: (name, voluntary switches, involuntary switches, CPU ns)} of a process now."""
    tasks = {}
    for task_dir in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task_dir}/comm") as f:
                name = f.read().strip()
            voluntary = involuntary = 0
            with open(f"{task_dir}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary = int(line.split()[1])
            with open(f"{task_dir}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended meanwhile
        tasks[os.path.basename(task_dir)] = (name, voluntary, involuntary, cpu_ns)
    return tasks


@dataclasses.dataclass
class Activity:
    seconds: float
    cpu_percent: float  # of one core
    wakeups: float  # voluntary switches per second, all threads
    involuntary: float  # involuntary switches per second, all threads
    threads: dict  # "name" -> wake-ups per second, for the threads that woke at all

    def cell(self):
        return f"{self.cpu_percent:.2f} %, {self.wakeups:.1f}/s"


def measure_activity(pid, seconds):
    """CPU and wake-ups of all threads of pid over the next seconds."""
    before = _task_figures(pid)
    started = time.monotonic()
    time.sleep(seconds)
    after = _task_figures(pid)
    elapsed = time.monotonic() - started
    cpu = voluntary = involuntary = 0
    threads = {}
    for task, (name, vol, invol, ns) in after.items():
        _, vol0, invol0, ns0 = before.get(task, (name, 0, 0, 0))  # a new thread counts from 0
        cpu += ns - ns0
        voluntary += vol - vol0
        involuntary += invol - invol0
        if vol > vol0:
            key = name
            while key in threads:
                key += "'"
            threads[key] = (vol - vol0) / elapsed
    return Activity(elapsed, cpu / elapsed / 1e7, voluntary / elapsed, involuntary / elapsed,
                    threads)


def memory_kib(pid):
    """(Rss, Pss) of a process in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                values[key] = int(rest.split()[0])
    return values["Rss"], values["Pss"]


# -- one launch of a program -------------------------------------------------------------------

class Launch:
    """A program started through first_map on a desktop: its start-up time, its window, its end.
    Every process started here is ended by its PID."""

    def __init__(self, desk, first_map, argv, env):
        self.desk = desk
        full_env = dict(desk.env)
        full_env.update(env)
        self.proc = subprocess.Popen([first_map, "--timeout", "30", *argv], env=full_env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, cwd=desk.tmp)
        self.pid = int(self._line(10).split()[1])
        self.startup_ms = None
        self.wid = None

    def _line(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        line = self.proc.stdout.readline() if ready else ""
        if not line:
            raise RuntimeError("first_map gave no answer")
        return line

    def wait_mapped(self, timeout=30):
        fields = self._line(timeout + 5).split()
        if fields[0] != "mapped":
            raise RuntimeError("the program mapped no window")
        self.startup_ms, self.wid = float(fields[1]), int(fields[2])
        self.startup_cpu_ms = float(fields[3]), float(fields[4])  # main thread, all threads
        return self

    def geometry(self):
        return self.desk.geometry(self.wid)

    def click(self, x, y):
        """A click at window coordinates, then the pointer leaves the window."""
        left, top, _, _ = self.geometry()
        self.desk.xdotool("mousemove", "--sync", left + x, top + y, "click", 1)
        self.desk.xdotool("mousemove", "--sync", 1, 1)

    def key(self, *keys):
        self.desk.xdotool("windowactivate", "--sync", self.wid, "key", *keys)

    def pixels(self):
        return subprocess.run(["import", "-window", str(self.wid), "-depth", "8", "rgb:-"],
                              env=self.desk.env, capture_output=True).stdout

    def close(self, timeout=3.0):
        """Closes the window as a user does; ends the program by signal if it lingers (some keep
        running in the background)."""
        if self.proc.poll() is None and self.wid is not None:
            self.desk.run(["wmctrl", "-i", "-c", str(self.wid)], check=False)
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                with contextlib.suppress(ProcessLookupError):
                    os.kill(self.pid, sig)
                try:
                    self.proc.wait(5)
                    break
                except subprocess.TimeoutExpired:
                    continue
        self.proc.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# -- the programs ----------------------------------------------------------------------------

# Zelvane's fixed layout: the tabs are 60 pixels wide, and a page's client area starts at
# PAGE_X, PAGE_Y inside the window.
def zelvane_tab(launch, page):
    launch.click(30 + 60 * page, 10)
    time.sleep(0.3)


def zelvane_stopwatch(launch):
    zelvane_tab(launch, 2)
    launch.click(PAGE_X + 244, PAGE_Y + 144)  # SWStart acts on the press


def zelvane_countdown(launch):
    zelvane_tab(launch, 0)
    launch.click(PAGE_X + 131, PAGE_Y + 13)  # the up arrow of the minutes field: one minute
    time.sleep(0.2)
    launch.click(PAGE_X + 232, PAGE_Y + 148)  # Start


def kronometer_stopwatch(launch):
    launch.key("space")  # its Start shortcut


def clocks_stopwatch(launch):
    _, _, width, _ = launch.geometry()
    launch.click(width // 2 + 65, 27)  # the Stopwatch view in the header bar
    time.sleep(0.5)
    launch.key("space")  # its Start shortcut


def clocks_countdown(launch):
    _, _, width, _ = launch.geometry()
    launch.click(width // 2 + 191, 27)  # the Timer view
    time.sleep(0.5)
    launch.click(width // 2 + 124, 241)  # the "5 m" preset
    time.sleep(0.3)
    launch.click(width // 2, 541)  # Start


def ktimer_countdown(launch):
    _, _, width, _ = launch.geometry()
    launch.click(width - 71, 23)  # New: a job of 100 s
    time.sleep(0.3)
    launch.click(width - 103, 194)  # its Start button


@dataclasses.dataclass
class Program:
    name: str
    argv: list
    env: dict = dataclasses.field(default_factory=dict)
    qt: bool = False  # a Qt program: Zelvane's memory should stay below it
    stopwatch: object = None  # drives a running stopwatch
    countdown: object = None  # drives a running countdown
    # Zelvane and the floor open on a page whose title shows the clock; idle is also measured on a
    # page whose title does not change. steady_argv: launch for that instead; steady: drive to it.
    steady_argv: list = None
    steady: object = None


def programs(build):
    zelvane = os.path.join(build, "app", "zelvane")
    floor = os.path.join(build, "bench", "floor", "zelvane_floor")
    clocks = dict(name="GNOME Clocks", argv=["gnome-clocks"], stopwatch=clocks_stopwatch,
                  countdown=clocks_countdown)
    return [
        Program("Zelvane", [zelvane], stopwatch=zelvane_stopwatch, countdown=zelvane_countdown,
                steady=lambda launch: zelvane_tab(launch, 1)),
        Program("bare Qt floor", [floor], steady_argv=[floor, "1"]),
        Program("GTick", ["gtick"]),
        Program("Kronometer", ["kronometer"], qt=True, stopwatch=kronometer_stopwatch),
        Program("KTimer", ["ktimer"], qt=True, countdown=ktimer_countdown),
        Program(**clocks),
        Program(**{**clocks, "name": "GNOME Clocks (cairo)", "env": {"GSK_RENDERER": "cairo"}}),
    ]


# -- measuring a program ---------------------------------------------------------------------

def window_changes(launch, seconds=1.5):
    """Whether the window's pixels change within seconds: the mode is really running."""
    first = launch.pixels()
    time.sleep(seconds)
    return bool(first) and launch.pixels() != first


COMMON_ENV = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def launch(program, desk, args, argv=None):
    return Launch(desk, args.first_map, argv or program.argv,
                  {**COMMON_ENV, **program.env}).wait_mapped()


def measure_startups(selected, desks, args):
    """Start-up times of every program, in rounds that take each program in turn, so that a
    change in the machine's load falls on all of them alike. Each measured launch follows a launch
    of the same program that warms up the caches, so that no program pays for the one before."""
    times = {program.name: [] for program in selected}
    cpu = {program.name: [] for program in selected}
    for _ in range(args.startups):
        for program in selected:
            for _ in range(2):  # a warm-up launch, then the measured one
                with launch(program, desks[program.name], args) as l:
                    time.sleep(0.5)
            times[program.name].append(l.startup_ms)
            cpu[program.name].append(l.startup_cpu_ms)
    for program in selected:
        progress(f"{program.name}: start-up {statistics.median(times[program.name]):.1f} ms")
    return times, cpu


def measure_program(program, desk, args):
    """Memory, idle and the running modes of one program on its desktop."""
    result = {}

    def launch_one(argv=None):
        return launch(program, desk, args, argv)

    with launch_one() as l:
        time.sleep(5)
        result["rss"], result["pss"] = memory_kib(l.pid)
        result["idle"] = measure_activity(l.pid, args.seconds)
        if program.steady:
            program.steady(l)
            time.sleep(2)
            result["idle_steady"] = measure_activity(l.pid, args.seconds)
    if program.steady_argv:
        with launch_one(program.steady_argv) as l:
            time.sleep(5)
            result["idle_steady"] = measure_activity(l.pid, args.seconds)
    if "idle_steady" not in result:
        result["idle_steady"] = result["idle"]
    else:
        result["idle_clock"] = result["idle"]
    progress(f"{program.name}: idle {result['idle_steady'].cell()}")

    for mode in ("stopwatch", "countdown"):
        drive = getattr(program, mode)
        if drive is None:
            continue
        with launch_one() as l:
            time.sleep(1.5)
            drive(l)
            time.sleep(1.0)
            if not window_changes(l):
                result[mode] = "not running"
                progress(f"{program.name}: {mode} did not start")
                continue
            result[mode] = measure_activity(l.pid, args.seconds)
            progress(f"{program.name}: {mode} {result[mode].cell()}")
    return result


# -- Zelvane alone ---------------------------------------------------------------------------

def run_text(argv, env=None, timeout=600):
    return subprocess.run(argv, env={**os.environ, **(env or {})}, capture_output=True,
                          text=True, timeout=timeout, check=True).stdout


def threaded_timer_figures(args):
    ticks = ["10", "5"] if args.quick else []  # at 200 ms and at 1000 ms
    out = run_text([os.path.join(args.build, "bench", "thdtimer", "bench_thdtimer"), *ticks])
    figures = {}
    for section in re.split(r"\n(?=interval )", out):
        match = re.match(r"interval (\d+) ms", section)
        if not match:
            continue
        interval = match.group(1)
        hand_over = re.search(r"hand-over p50/p99/max \(ms\)\s+([\d.]+) / ([\d.]+) / ([\d.]+)",
                              section)
        drift = re.search(r"drift mean/p99 \(ms per tick\)\s+([-\d.]+) / ([-\d.]+)", section)
        figures[interval] = (hand_over.groups(), drift.groups())
    return figures


def siren_figures(args):
    """GUI thread share of a core while the siren plays, and the process CPU per siren: the
    medians of the sound benchmark's runs with a private sound server."""
    bench = os.path.join(args.build, "bench", "sound", "zelvane_sound_bench")
    with tempfile.TemporaryDirectory(prefix="zelvane-bench-") as work:
        # A listener on the monitor keeps the null sink at a desktop's short latency.
        with PulseServer() as server, server.record(os.path.join(work, "siren.wav")):
            out = run_text([bench], server.env)
    runs = re.findall(r"waiting pump \(ours\)\s+wall\s+([\d.]+) ms\s+GUI thread CPU\s+([\d.]+) ms"
                      r" =\s+([\d.]+) % of a core\s+process CPU\s+([\d.]+) ms", out)
    if not runs:
        raise RuntimeError("the sound benchmark printed no runs:\n" + out)
    return (statistics.median(float(r[2]) for r in runs),
            statistics.median(float(r[3]) for r in runs),
            statistics.median(float(r[0]) for r in runs))


def countdown_figures(args):
    """A real 60 s countdown of the main window on a private desktop: end-of-period time."""
    bench = os.path.join(args.build, "bench", "app", "bench_countdown")
    with PulseServer() as server, Desktop(extra_env=server.env) as desk:
        # The main window keeps its alarm files in the working folder: the desktop's, not ours.
        out = subprocess.run([bench, str(args.countdown_seconds)], env=desk.env, cwd=desk.tmp,
                             capture_output=True, text=True, timeout=300, check=True).stdout
    end = float(re.search(r"end-of-period tick ([\d.]+) ms after Start", out).group(1))
    excess = float(re.search(r"excess over the period: ([-\d.]+) ms", out).group(1))
    handler = float(re.search(r"tick handler: ([\d.]+) ms mean", out).group(1))
    return end, excess, handler


# The metronome row: each program's beat at one tempo, recorded from its own sound server. 120
# bpm lies in both ranges (Zelvane 1 to 300, GTick 30 to 250).
TEMPO_TAB = (210, 10)  # the Tempo tab, in window coordinates
TEMPO_FIELD = (152 + 72 + 16, 8 + 37 + 11)  # SpinEditTempo's text, in page coordinates
TEMPO_START = (152 + 8 + 60, 8 + 120 + 12)  # Tempogenbutton


def recorded_seconds(wav, rate):
    """How far a running recording has come, by its file's size (mono 16-bit after the header)."""
    return (os.path.getsize(wav) - 44) / 2 / rate


def record_metronome(server, wav, start, stop, seconds, check=None):
    """Records while start() sets a metronome going (check() then sees that it runs) and stop()
    stops it seconds later; returns when (by the recording's clock, in seconds) it was started
    and stopped."""
    with server.record(wav):
        begin = recorded_seconds(wav, server.rate)
        start()
        started = (begin + recorded_seconds(wav, server.rate)) / 2
        if check:
            check()
        time.sleep(seconds)
        end = recorded_seconds(wav, server.rate)
        stop()
        stopped = (end + recorded_seconds(wav, server.rate)) / 2
    return started, stopped


def zelvane_metronome(args, server, desk, wav):
    """The real program: the Tempo page, the tempo typed into its field, Start and Stop clicked."""
    app = desk.launch(os.path.join(args.build, "app", "zelvane"), env=COMMON_ENV)
    try:
        wid = app.wait_window()
        left, top, _, _ = desk.geometry(wid)

        def at(point, page=True):
            return (left + (PAGE_X if page else 0) + point[0],
                    top + (PAGE_Y if page else 0) + point[1])

        desk.xdotool("mousemove", "--sync", *at(TEMPO_TAB, page=False), "click", 1)
        if not (app.wait_title(wid, lambda t: t.startswith("Tempo"), 5.0) or "").startswith(
                "Tempo"):
            raise RuntimeError("the Tempo page did not open")
        desk.xdotool("mousemove", "--sync", *at(TEMPO_FIELD), "click", 1)
        desk.xdotool("key", "ctrl+a", "type", str(args.tempo))
        desk.xdotool("mousemove", "--sync", *at(TEMPO_START))
        running = f"Tempo: {args.tempo} beats per minute"

        def check():
            if app.wait_title(wid, lambda t: t == running, 5.0) != running:
                raise RuntimeError("the metronome did not start at the typed tempo")

        click = lambda: desk.xdotool("mousedown", 1, "mouseup", 1)  # noqa: E731
        return record_metronome(server, wav, click, click, args.metronome_seconds, check)
    finally:
        app.close()


def gtick_metronome(args, server, desk, wav):
    """GTick: the tempo from its run control file, an even meter (every beat the same click), its
    Start button clicked, and clicked again (Stop)."""
    with open(os.path.join(desk.tmp, ".gtickrc"), "w") as f:
        f.write(f"Speed = {args.tempo}\nVolume = 100\nMeter = 1\n")
    app = desk.launch("gtick", env=COMMON_ENV, in_place=True)
    try:
        wid = app.wait_window()
        time.sleep(0.5)
        left, top, width, height = desk.geometry(wid)
        desk.xdotool("mousemove", "--sync", left + width // 2, top + height - 41)  # Start
        click = lambda: desk.xdotool("mousedown", 1, "mouseup", 1)  # noqa: E731
        return record_metronome(server, wav, click, click, args.metronome_seconds)
    finally:
        app.close()


def metronome_jitter(args, names):
    """The metronome's beat in the recorded sound at args.tempo, for the programs of names that
    have one (Zelvane, GTick): {name: Intervals}. Each plays on a private desktop with a private
    sound server for args.metronome_seconds; the beat count must match the time it ran."""
    # Each program's driver, and when its first beat comes after Start: Zelvane's after the
    # timer's first interval (1000 ms in a fresh program), then one a beat; GTick's at once.
    drivers = {"Zelvane": (zelvane_metronome, 1.0), "GTick": (gtick_metronome, 0.0)}
    interval_s = 60.0 / args.tempo
    results = {}
    with tempfile.TemporaryDirectory(prefix="zelvane-bench-") as work:
        for name in [n for n in drivers if n in names]:
            wav = os.path.join(work, name + ".wav")
            with PulseServer() as server, Desktop(extra_env=server.env) as desk:
                started, stopped = drivers[name][0](args, server, desk, wav)
            rate, samples = read_wav(wav)
            beats = beat_onsets.onsets(samples, rate, interval_s)
            figures = beat_onsets.intervals(beats, interval_s)
            expected = 1 + (stopped - started - drivers[name][1]) / interval_s
            first = f", the first {beats[0] - started:.3f} s after Start" if beats else ""
            progress(f"{name} metronome at {args.tempo} bpm, Start and Stop at {started:.3f} and "
                     f"{stopped:.3f} s of the recording (about {expected:.1f} beats){first}: "
                     f"{figures.line()}")
            if args.keep_recordings:
                os.makedirs(args.keep_recordings, exist_ok=True)
                kept = os.path.join(args.keep_recordings, f"metronome-{name}.wav")
                shutil.copyfile(wav, kept)
                beat_onsets.picture(samples, rate, beats, interval_s, kept[:-4] + ".png")
            # Give or take one: a beat due about when Stop is clicked may or may not sound; and
            # the clicks are placed in the recording to some 100 ms (its buffering, the load).
            if abs(figures.count - expected) > 1 + 0.1 / interval_s or figures.mean is None:
                raise RuntimeError(f"{name}: {figures.count} beats in the recording, about "
                                   f"{expected:.1f} expected")
            results[name] = figures
    return results


# -- the report ------------------------------------------------------------------------------

def progress(text):
    print(f"  .. {text}", file=sys.stderr, flush=True)


def machine():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        total_kib = int(f.readline().split()[1])
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"],
                        capture_output=True, text=True).stdout
    return (f"{os.cpu_count()} cores, {cpu}, {total_kib / 1048576:.0f} GiB memory; "
            f"Linux {platform.release().split('-')[0]}; Qt {qt.split('+')[0] or 'unknown'}")


def peer_versions():
    names = {"gnome-clocks": "GNOME Clocks", "kronometer": "Kronometer", "ktimer": "KTimer",
             "gtick": "GTick"}
    versions = []
    for package, name in names.items():
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                 capture_output=True, text=True).stdout
        versions.append(f"{name} {version or 'not installed'}")
    return ", ".join(versions)


def mib(kib):
    return f"{kib / 1024:.1f}"


def ratio(ours, theirs):
    if ours is None or theirs is None:
        return "-"
    if theirs == 0:
        return "-" if ours == 0 else "∞"
    return f"{ours / theirs:.2f}"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def startup_report(results, args):
    names = list(results)
    rows = [[f"start-up to mapped window, median of {args.startups} (ms)"]
            + [f"{results[n]['startup']:.1f}" for n in names],
            ["CPU used by then: main thread, all threads (ms)"]
            + [f"{results[n]['startup_cpu'][0]:.1f}, {results[n]['startup_cpu'][1]:.1f}"
               for n in names]]
    if "Zelvane" in results:
        ours = results["Zelvane"]
        rows.append(["Zelvane / each: start-up, main-thread CPU"] + [
            f"{ratio(ours['startup'], results[n]['startup'])}, "
            f"{ratio(ours['startup_cpu'][0], results[n]['startup_cpu'][0])}" for n in names])
    lines = [table([""] + names, rows), "", f"Machine: {machine()}."]
    lines.append("Start-up runs (ms): " + "; ".join(
        f"{n} " + ", ".join(f"{t:.1f}" for t in results[n]["startup_all"]) for n in names))
    return "\n".join(lines)


def report(results, zelvane_alone, args, load_before, load_after):
    names = list(results)
    out = []

    def activity(result, key):
        value = result.get(key)
        if value is None:
            return "-"
        return value if isinstance(value, str) else value.cell()

    rows = [
        [f"start-up to mapped window, median of {args.startups} (ms)"]
        + [f"{results[n]['startup']:.1f}" for n in names],
        ["CPU used by then: main thread, all threads (ms)"]
        + [f"{results[n]['startup_cpu'][0]:.1f}, {results[n]['startup_cpu'][1]:.1f}"
           for n in names],
        ["resident memory after 5 s idle (MiB)"] + [mib(results[n]["rss"]) for n in names],
        ["proportional memory after 5 s idle (MiB)"] + [mib(results[n]["pss"]) for n in names],
        [f"idle, steady title: CPU, wake-ups ({args.seconds:.0f} s)"]
        + [activity(results[n], "idle_steady") for n in names],
        [f"idle, title with the clock: CPU, wake-ups ({args.seconds:.0f} s)"]
        + [activity(results[n], "idle_clock") for n in names],
        [f"stopwatch running: CPU, wake-ups ({args.seconds:.0f} s)"]
        + [activity(results[n], "stopwatch") for n in names],
        [f"countdown running: CPU, wake-ups ({args.seconds:.0f} s)"]
        + [activity(results[n], "countdown") for n in names],
    ]
    out.append(table([""] + names, rows))

    if "Zelvane" in results and len(names) > 1:
        ours = results["Zelvane"]
        others = [n for n in names if n != "Zelvane"]

        def figure(result, key, part):
            value = result.get(key)
            if value is None or isinstance(value, str):
                return None
            if isinstance(part, int):
                return value[part]
            return getattr(value, part) if part else value

        measures = [
            ("start-up", "startup", None),
            ("start-up CPU, all threads", "startup_cpu", 1),
            ("resident memory", "rss", None),
            ("proportional memory", "pss", None),
            ("idle wake-ups, steady title", "idle_steady", "wakeups"),
            ("idle CPU, steady title", "idle_steady", "cpu_percent"),
            ("stopwatch CPU", "stopwatch", "cpu_percent"),
            ("stopwatch wake-ups", "stopwatch", "wakeups"),
            ("countdown CPU", "countdown", "cpu_percent"),
            ("countdown wake-ups", "countdown", "wakeups"),
        ]
        rows = [[label] + [ratio(figure(ours, key, part), figure(results[n], key, part))
                           for n in others] for label, key, part in measures]
        out.append("\nZelvane / each (below 1: Zelvane needs less)\n")
        out.append(table(["Zelvane /"] + others, rows))

    if zelvane_alone:
        rows = []
        timer = zelvane_alone.get("thdtimer")
        if timer:
            for interval, (hand_over, drift) in sorted(timer.items(), key=lambda i: int(i[0])):
                rows.append([f"threaded timer at {interval} ms: hand-over p50 / p99 / max (ms)",
                             " / ".join(hand_over)])
                rows.append([f"threaded timer at {interval} ms: drift per tick, mean / p99 (ms)",
                             " / ".join(drift)])
        siren = zelvane_alone.get("siren")
        if siren:
            rows.append(["siren (about 1 s): GUI thread CPU, process CPU, wall time",
                         f"{siren[0]:.1f} % of a core, {siren[1]:.1f} ms, {siren[2]:.1f} ms"])
        countdown = zelvane_alone.get("countdown")
        if countdown:
            rows.append([f"{args.countdown_seconds} s countdown: end-of-period tick after Start",
                         f"{countdown[0]:.1f} ms, excess {countdown[1]:.1f} ms "
                         f"(handler {countdown[2]:.3f} ms per tick)"])
        if "metronome" in zelvane_alone:
            rows.extend(metronome_rows(zelvane_alone["metronome"], args))
        out.append("\nZelvane alone\n")
        out.append(table(["", "Zelvane"], rows))

    if "Zelvane" in results:
        out.append("\nGoals\n")
        out.extend(goals(results, zelvane_alone))

    out.append("")
    out.append(f"Machine: {machine()}.")
    out.append(f"Peers: {peer_versions()}.")
    out.append(f"Load average (1 min) before and after the run: {load_before:.1f}, "
               f"{load_after:.1f}.")
    out.append("Start-up runs (ms): " + "; ".join(
        f"{n} " + ", ".join(f"{t:.1f}" for t in results[n]["startup_all"]) for n in names))
    for n in names:
        for key in ("idle_steady", "stopwatch", "countdown"):
            value = results[n].get(key)
            if isinstance(value, Activity) and value.threads:
                busy = sorted(value.threads.items(), key=lambda item: -item[1])[:6]
                out.append(f"Wake-ups of {n}, {key.replace('_', ' ')}, by thread: " + ", ".join(
                    f"{name} {rate:.1f}/s" for name, rate in busy))
    return "\n".join(out)


def metronome_rows(jitter, args):
    """The metronome's rows of the Zelvane-alone table, from metronome_jitter's figures: all
    intervals, then from the second beat on."""
    nominal = 60000 / args.tempo
    ours, theirs = jitter.get("Zelvane"), jitter.get("GTick")
    rows = []
    for label, mean, sd, worst in (("", "mean", "sd", "worst"),
                                   (" from the second beat on", "later_mean", "later_sd",
                                    "later_worst")):
        cells = []
        for name in ("Zelvane", "GTick"):
            f = jitter.get(name)
            cells.append(f"{name} {getattr(f, mean):.2f}, {getattr(f, sd):.2f} / "
                         f"{getattr(f, worst):.2f}" if f else f"{name} -")
        text = "; ".join(cells)
        # A ratio where both figures show: GTick's can be 0 to the sample.
        pair = [(round(getattr(ours, key), 2), round(getattr(theirs, key), 2))
                for key in (sd, worst)] if ours and theirs else []
        if pair and all(theirs_value > 0 for _, theirs_value in pair):
            text += f" (Zelvane / GTick: s.d. {ratio(*pair[0])}, worst {ratio(*pair[1])})"
        if not label and jitter:
            text += "; first interval " + ", ".join(
                f"{name} {jitter[name].first:.2f}" for name in ("Zelvane", "GTick")
                if name in jitter)
        rows.append([f"metronome at {args.tempo} bpm, {args.metronome_seconds} s recorded{label}: "
                     f"beat interval mean, s.d. / worst from {nominal:g} ms (ms)", text])
    return rows


def metronome_report(jitter, args, load_before, load_after):
    lines = [table(["", "Zelvane"], metronome_rows(jitter, args)), ""]
    for name, figures in jitter.items():
        lines.append(f"{name}: {figures.line()}.")
    lines.append(f"Machine: {machine()}.")
    lines.append(f"Peers: {peer_versions()}.")
    lines.append(f"Load average (1 min) before and after the run: {load_before:.1f}, "
                 f"{load_after:.1f}.")
    return "\n".join(lines)


def goals(results, zelvane_alone):
    ours = results["Zelvane"]
    lines = []

    def line(ok, text):
        lines.append(f"- [{'x' if ok else ' '}] {text}")

    peers = [n for n in results if n not in ("Zelvane", "bare Qt floor")]
    floor = results.get("bare Qt floor")
    if peers:
        fastest = min(results[n]["startup"] for n in peers)
        line(ours["startup"] < fastest,
             f"start-up sooner than every peer ({ours['startup']:.1f} ms; fastest peer "
             f"{fastest:.1f} ms)")
    if floor:
        line(ours["startup"] <= 1.1 * floor["startup"],
             f"start-up within 10 % of the floor ({ratio(ours['startup'], floor['startup'])})")
        line(ours["rss"] <= 1.1 * floor["rss"],
             f"resident memory within 10 % of the floor ({ratio(ours['rss'], floor['rss'])})")
    qt_peers = [n for n in results if n in ("Kronometer", "KTimer")]
    if qt_peers:
        least = min(results[n]["rss"] for n in qt_peers)
        line(ours["rss"] < least, f"resident memory below every Qt peer ({mib(ours['rss'])} MiB; "
             f"least {mib(least)} MiB)")
    idle = ours["idle_steady"]
    line(idle.wakeups <= 1.0, f"idle at most 1 wake-up a second, steady title "
         f"({idle.wakeups:.2f}/s)")
    stopwatch = ours.get("stopwatch")
    if isinstance(stopwatch, Activity):
        line(stopwatch.cpu_percent < 1.0,
             f"stopwatch under 1 % of a core ({stopwatch.cpu_percent:.2f} %)")
        line(stopwatch.wakeups < 30, f"stopwatch under 30 wake-ups a second "
             f"({stopwatch.wakeups:.1f}/s)")
    countdown = zelvane_alone.get("countdown")
    if countdown:
        line(countdown[1] < 15, f"60 s countdown ends less than 15 ms late ({countdown[1]:.1f} ms)")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="a build directory with the benchmarks")
    parser.add_argument("--quick", action="store_true",
                        help="3 start-ups and 5 s windows, for trying the script out")
    parser.add_argument("--only", help="comma-separated program names (Zelvane, GTick, ...)")
    parser.add_argument("--startups", type=int, help="start-ups per program (default 5)")
    parser.add_argument("--no-parts", action="store_true", help="skip the Zelvane-alone part")
    parser.add_argument("--startup-only", action="store_true", help="measure start-ups alone")
    parser.add_argument("--metronome-only", action="store_true",
                        help="measure the metronome row alone (Zelvane and GTick, or --only)")
    parser.add_argument("--tempo", type=int, default=120,
                        help="the metronome row's tempo, 30 to 250 bpm (default 120)")
    parser.add_argument("--keep-recordings", metavar="DIR",
                        help="keep the metronome recordings and a picture of their beats here")
    parser.add_argument("--markdown", help="also write the report to this file")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.first_map = os.path.join(args.build, "bench", "startup", "first_map")
    args.startups = args.startups or (3 if args.quick else 5)
    args.seconds = 5.0 if args.quick else 20.0
    args.countdown_seconds = 10 if args.quick else 60
    args.metronome_seconds = 5 if args.quick else 15
    if not 30 <= args.tempo <= 250:
        parser.error("--tempo: GTick plays 30 to 250 beats per minute")

    selected = programs(args.build)
    if args.only:
        wanted = [w.strip().lower() for w in args.only.split(",")]
        selected = [p for p in selected if p.name.lower() in wanted]
    load_before = os.getloadavg()[0]
    if args.metronome_only:
        if not {"Zelvane", "GTick"} & {p.name for p in selected}:
            parser.error("--metronome-only: --only names neither Zelvane nor GTick")
        jitter = metronome_jitter(args, [p.name for p in selected])
        print(metronome_report(jitter, args, load_before, os.getloadavg()[0]))
        return
    results = {}
    with contextlib.ExitStack() as stack:
        # A private desktop and sound server for each program, for the whole run.
        desks = {}
        for program in selected:
            server = stack.enter_context(PulseServer())
            desks[program.name] = stack.enter_context(Desktop(extra_env=server.env))
        startups, startup_cpu = measure_startups(selected, desks, args)
        for program in selected:
            result = {}
            if not args.startup_only:
                result = measure_program(program, desks[program.name], args)
            result["startup"] = statistics.median(startups[program.name])
            result["startup_all"] = startups[program.name]
            result["startup_cpu"] = tuple(statistics.median(c[i] for c in startup_cpu[program.name])
                                          for i in (0, 1))
            results[program.name] = result

    if args.startup_only:
        print(startup_report(results, args))
        return

    zelvane_alone = {}
    if not args.no_parts and any(p.name == "Zelvane" for p in selected):
        progress("Zelvane: threaded timer")
        zelvane_alone["thdtimer"] = threaded_timer_figures(args)
        progress("Zelvane: siren")
        zelvane_alone["siren"] = siren_figures(args)
        progress(f"Zelvane: {args.countdown_seconds} s countdown")
        zelvane_alone["countdown"] = countdown_figures(args)
        progress(f"metronome at {args.tempo} bpm")
        zelvane_alone["metronome"] = metronome_jitter(args, [p.name for p in selected])
    text = report(results, zelvane_alone, args, load_before, os.getloadavg()[0])
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
