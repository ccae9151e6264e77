# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sound for end-to-end tests: a private sound server, a recorder, and a tone analyser.

Everything runs in a private runtime directory; no system-wide server is touched, and every
process started here is ended by its PID. Works as root too. Needs the Debian packages
``pulseaudio``, ``pulseaudio-utils`` (parec, pactl) and ``python3-numpy``.

API
---
``PulseServer(rate=48000, sink="testsink")``
    Context manager. On entry starts ``pulseaudio`` with one null sink and a private unix socket
    and waits until it answers. Where this process may (root, or a real-time limit), the server
    and the recorder run at a real-time priority, as a desktop's sound server does: a busy loop
    on every processor beside the test then starves neither of them. ``server.env`` holds the variables a client needs
    (``PULSE_SERVER``, ``PULSE_COOKIE``, ``PULSE_CLIENTCONFIG``): merge them into the
    environment of the program under test. ``server.socket_path`` is the socket;
    ``PulseServer.env_for(socket_path, directory)`` gives the same variables for a server that is
    not (yet) running. ``server.record(path)`` starts recording; ``server.stop()`` ends it all.

``Recording`` (from ``server.record(wav_path)``)
    Context manager around ``parec`` on the sink's monitor, mono s16 at the server's rate, into a
    WAV file. It returns once samples flow; ``stop()`` (or leaving the block) ends parec with
    SIGINT so that the file is complete.

``read_wav(path) -> (rate, samples)``
    Mono samples as float64 in -1..1.

``tone_segments(samples, rate) -> list[Segment]``
    Steady tones in a recording, each ``Segment(frequency, start, length)`` in Hz and seconds.
    A sound starts and ends where it passes half its peak level; inside a sound a new tone
    starts where the length of the half-periods between zero crossings changes by more than
    10 %.

``player_figures(stdout) -> dict``
    The ``name=value`` figures a sound test player prints: numbers as floats, and the lists
    ``port_on_ms``, ``port_off_ms``, ``port_on_done_ms``, ``port_off_done_ms``, ``beat_ms`` and
    ``beat_pickup_ms`` (comma-separated, empty where the player printed none) as lists of floats.

``busy_loops() -> list[Popen]``, ``end_all(processes)``
    One busy loop per processor at normal priority, each a process of its own, to load the
    machine beside a recording; ``end_all`` kills them by their PIDs.

Example::

    with PulseServer() as server, server.record("out.wav"):
        subprocess.run([program], env={**os.environ, **server.env}, check=True)
    rate, samples = read_wav("out.wav")
    for segment in tone_segments(samples, rate):
        print(segment)
"""

import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np

Segment = collections.namedtuple("Segment", "frequency start length")

__all__ = ["PulseServer", "Recording", "Segment", "busy_loops", "end_all", "player_figures",
           "read_wav", "tone_segments"]


def _end(process, sig=signal.SIGTERM, timeout=5.0):
    """Ends one process we started, by its PID: sig first, SIGKILL if it lingers."""
    if process is None or process.poll() is not None:
        return
    os.kill(process.pid, sig)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()


class PulseServer:
    """A private PulseAudio server with one null sink (see the module docstring)."""

    def __init__(self, rate=48000, sink="testsink", directory=None):
        self.rate = rate
        self.sink = sink
        self._own_directory = directory is None
        self.directory = directory or tempfile.mkdtemp(prefix="zelvane-pulse-")
        self.socket_path = os.path.join(self.directory, "pulse.sock")
        self.env = self.env_for(self.socket_path, self.directory)
        self._process = None
        self._log = None

    @staticmethod
    def env_for(socket_path, directory):
        """The client variables for a server on socket_path (running or not)."""
        config = os.path.join(directory, "client.conf")
        if not os.path.exists(config):
            with open(config, "w") as f:
                f.write("autospawn = no\n")
        return {
            "PULSE_SERVER": "unix:" + socket_path,
            "PULSE_COOKIE": os.path.join(directory, "client-cookie"),
            "PULSE_CLIENTCONFIG": config,
        }

    def start(self, timeout=15.0):
        home = os.path.join(self.directory, "home")
        runtime = os.path.join(self.directory, "run")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ)
        for name in ("PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self._log = open(os.path.join(self.directory, "pulseaudio.log"), "w")
        self._process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
             "--load=module-null-sink sink_name=%s rate=%d" % (self.sink, self.rate),
             "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket_path],
            env=env, stdout=self._log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise RuntimeError("pulseaudio exited: " + self.log())
            if os.path.exists(self.socket_path) and self._pactl("info").returncode == 0:
                self._pactl("set-default-sink", self.sink)
                # The server's sink thread takes a real-time priority of its own where it may;
                # its main thread, which takes the clients' sound in, resets its own at start.
                if _realtime_prefix():
                    subprocess.run(["chrt", "--rr", "-p", "3", str(self._process.pid)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                return self
            time.sleep(0.05)
        self.stop()
        raise RuntimeError("pulseaudio did not answer: " + self.log())

    def _pactl(self, *args):
        return subprocess.run(["pactl", *args], env={**os.environ, **self.env},
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

    def log(self):
        try:
            with open(os.path.join(self.directory, "pulseaudio.log")) as f:
                return f.read()
        except OSError:
            return ""

    def record(self, wav_path):
        """Starts recording the sink's monitor into wav_path; returns a Recording."""
        return Recording(self, wav_path).start()

    def stop(self):
        _end(self._process)
        self._process = None
        if self._log:
            self._log.close()
            self._log = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        if self._own_directory:
            shutil.rmtree(self.directory, ignore_errors=True)
        return False


_REALTIME = None


def _realtime_prefix():
    """The command prefix that runs a program at a low real-time priority, where this process may
    give one; empty where it may not."""
    global _REALTIME
    if _REALTIME is None:
        command = ["chrt", "--rr", "3"]
        try:
            allowed = subprocess.run(command + ["true"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL).returncode == 0
        except OSError:
            allowed = False
        _REALTIME = command if allowed else []
    return _REALTIME


class Recording:
    """parec on a PulseServer's sink monitor, into a WAV file (see the module docstring)."""

    def __init__(self, server, wav_path):
        self.server = server
        self.path = wav_path
        self._process = None

    def start(self, timeout=10.0):
        # A file left from an earlier recording would look like samples flowing already.
        if os.path.exists(self.path):
            os.remove(self.path)
        self._process = subprocess.Popen(
            _realtime_prefix() + ["parec", "--device=%s.monitor" % self.server.sink, "--format=s16le",
             "--rate=%d" % self.server.rate, "--channels=1", "--latency-msec=10",
             "--file-format=wav", self.path],
            env={**os.environ, **self.server.env},
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # The monitor delivers silence all the time: samples flow once the file grows.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._process.poll() is not None:
                raise RuntimeError("parec exited: " + self._process.stderr.read().decode())
            if os.path.exists(self.path) and os.path.getsize(self.path) > 44 + 2 * self.server.rate // 20:
                return self
            time.sleep(0.02)
        self.stop()
        raise RuntimeError("parec recorded nothing")

    def stop(self, tail=0.3):
        """Records tail seconds more, then ends parec so the WAV header is complete."""
        if self._process is not None and self._process.poll() is None:
            time.sleep(tail)
            _end(self._process, signal.SIGINT)
        if self._process is not None and self._process.stderr:
            self._process.stderr.close()
        self._process = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


def read_wav(path):
    """(rate, mono float64 samples in -1..1) of a 16-bit WAV file; channels are averaged."""
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        frames = w.readframes(w.getnframes())
    if width != 2:
        raise ValueError("expected 16-bit samples")
    data = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    return rate, data.reshape(-1, channels).mean(axis=1)


def _split_sound(x, begin, end, rate, out):
    part = x[begin:end]
    negative = part < 0
    at = np.nonzero(negative[:-1] != negative[1:])[0]
    a, b = part[at], part[at + 1]
    crossings = begin + at + a / (a - b)
    halves = np.diff(crossings)
    groups = []  # [first half-period, count, sum]
    for i, half in enumerate(halves):
        if groups and abs(half - groups[-1][2] / groups[-1][1]) <= 0.1 * groups[-1][2] / groups[-1][1]:
            groups[-1][1] += 1
            groups[-1][2] += half
        else:
            groups.append([i, 1, half])
    tones = [g for g in groups if g[1] >= 2]  # a half-period across a change is no tone
    for k, (first, count, total) in enumerate(tones):
        start = float(begin)
        if k > 0:
            p = tones[k - 1]
            start = (crossings[p[0] + p[1]] + crossings[first]) / 2.0
        stop = float(end)
        if k + 1 < len(tones):
            stop = (crossings[first + count] + crossings[tones[k + 1][0]]) / 2.0
        out.append(Segment(rate * count / (2.0 * total), start / rate, (stop - start) / rate))


def tone_segments(samples, rate):
    """Steady tones in mono samples: a list of Segment(frequency Hz, start s, length s)."""
    x = np.asarray(samples, dtype=np.float64)
    segments = []
    if x.size == 0:
        return segments
    peak = np.max(np.abs(x))
    if peak < 1e-3:
        return segments
    loud = np.nonzero(np.abs(x) > peak / 2.0)[0]
    gap = rate // 500  # 2 ms below half level: a new sound
    breaks = np.nonzero(np.diff(loud) > gap)[0]
    starts = np.concatenate(([loud[0]], loud[breaks + 1]))
    ends = np.concatenate((loud[breaks], [loud[-1]])) + 1
    for begin, end in zip(starts, ends):
        _split_sound(x, int(begin), int(end), rate, segments)
    return segments


def player_figures(stdout):
    """The figures a sound test player printed (see the module docstring)."""
    values = {k: float(v) for k, v in re.findall(r"(\w+)=([-\d.]+)(?:\s|$)", stdout)}
    for name in ("port_on_ms", "port_off_ms", "port_on_done_ms", "port_off_done_ms", "beat_ms",
                 "beat_pickup_ms"):
        found = re.search(name + r"=([-\d.,]*)", stdout)
        values[name] = [float(v) for v in found.group(1).split(",") if v] if found else []
    return values


def busy_loops():
    """One busy loop per processor this process may run on, at normal priority, each a process
    of its own."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(len(os.sched_getaffinity(0)) or 1)]


def end_all(processes):
    """Kills every process of processes that still runs, by its PID."""
    for process in processes:
        _end(process, signal.SIGKILL)
