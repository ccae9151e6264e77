# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""How evenly the metronome's beat and how whole the siren come out of the real sound path,
recorded through a private PulseAudio null sink, on an idle machine and with one busy loop per
processor at normal priority beside it.

    /usr/bin/python3 bench/sound/metronome_bench.py BUILD/tests/platform/audio/zelvane_siren_player \\
        [--seconds 15] [--normal-priority]

For 120 and 300 beats per minute: 15 s of beats (the threaded timer as the Tempo page drives
it, each beat beeped at its tick's TickTimeNs), their onsets found in the recording, and the
mean, standard deviation and worst deviation of the intervals between them; how far each beat
sounds from its tick (after the constant latency); how late the GUI thread picked the ticks up;
underruns. Then the siren under the same load: tone count, shortest and longest tone in the
sound, the largest difference from its port writes, underruns. --normal-priority runs the audio
thread without asking for a higher scheduling class.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import audio  # noqa: E402

BEEP_HZ = 880.0
BEEP_HALF_RAMP_MS = 1.5  # the beep's 3 ms ramp: the analysis finds its onset half-way up
SPEAKER_HALF_RAMP_MS = 0.5


def record(player, args, loaded, work):
    wav = os.path.join(work, "bench.wav")
    with audio.PulseServer() as server:
        with server.record(wav):
            loops = audio.busy_loops() if loaded else []
            try:
                done = subprocess.run([player, "--wait-connected", "10000", "--hold", "400", *args],
                                      env={**os.environ, **server.env}, capture_output=True,
                                      text=True, timeout=600)
            finally:
                audio.end_all(loops)
    if done.returncode != 0:
        raise RuntimeError("player failed: " + done.stderr)
    rate, samples = audio.read_wav(wav)
    return audio.player_figures(done.stdout), audio.tone_segments(samples, rate)


def metronome(player, tempo, seconds, loaded, extra, work):
    interval = 60000 // tempo
    beats = 1 + int((seconds * 1000 - 1000) // interval)
    values, segments = record(player, ["--tempo", str(tempo), "--beats", str(beats), *extra],
                              loaded, work)
    onsets = [s.start * 1e3 - BEEP_HALF_RAMP_MS for s in segments
              if abs(s.frequency - BEEP_HZ) < BEEP_HZ * 0.02]
    ticks = values["beat_ms"]
    line = "%3d bpm %-5s" % (tempo, "busy" if loaded else "idle")
    if len(onsets) != len(ticks) or len(onsets) < 3:
        print("%s  %d beats in the sound, %d ticks: cannot pair them (%d segments: %s)"
              % (line, len(onsets), len(ticks), len(segments),
                 ", ".join("%.0f Hz %.1f ms at %.0f" % (s.frequency, s.length * 1e3, s.start * 1e3)
                           for s in segments if abs(s.frequency - BEEP_HZ) >= BEEP_HZ * 0.02)))
        return
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    mean = statistics.fmean(gaps)
    worst = max(abs(g - mean) for g in gaps)
    # Where each beat sounds against its tick: the recording runs by the sink's clock, so the
    # line through (tick, onset) has the sink's rate against the system clock as its slope.
    mean_t, mean_o = statistics.fmean(ticks), statistics.fmean(onsets)
    rate = (sum((t - mean_t) * (o - mean_o) for t, o in zip(ticks, onsets))
            / sum((t - mean_t) ** 2 for t in ticks))
    off_tick = max(abs(o - mean_o - rate * (t - mean_t)) for t, o in zip(ticks, onsets))
    pickups = values["beat_pickup_ms"]
    print("%s  %3d beats  mean %8.3f ms (set %d, %+.3f)  sd %6.3f  worst %6.3f  "
          "beat off its tick max %6.3f (sink clock %+4.0f ppm)  pickup mean %5.2f max %6.2f  "
          "late %d  underruns %d"
          % (line, len(onsets), mean, interval, mean - interval, statistics.pstdev(gaps), worst,
             off_tick, (rate - 1) * 1e6, statistics.fmean(pickups), max(pickups),
             values["late_events"], values["underruns"]))


def siren(player, loaded, extra, work):
    values, segments = record(player, extra, loaded, work)
    on, off = values["port_on_ms"], values["port_off_ms"]
    lengths = [s.length * 1e3 for s in segments]
    line = "siren   %-5s" % ("busy" if loaded else "idle")
    if not lengths:
        print(line + "  no sound")
        return
    # Each tone against its port writes: the outer edges of the sound are found half a ramp in.
    diffs = []
    if len(segments) == len(on) == 28:
        for k, (s, a, b) in enumerate(zip(segments, on, off)):
            length = s.length * 1e3
            if k == 0:
                length += SPEAKER_HALF_RAMP_MS
            if k == 27:
                length -= SPEAKER_HALF_RAMP_MS
            diffs.append(abs(length - (b - a)))
    print("%s  %2d tones  shortest %6.2f ms  longest %6.2f ms  vs ports max %s  "
          "ports %6.2f..%6.2f ms  SoundAlarm %6.1f ms  underruns %d"
          % (line, len(segments), min(lengths), max(lengths),
             "%.2f ms" % max(diffs) if diffs else "n/a",
             min(b - a for a, b in zip(on, off)), max(b - a for a, b in zip(on, off)),
             values["siren_ms"], values["underruns"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("player")
    parser.add_argument("--seconds", type=int, default=15)
    parser.add_argument("--normal-priority", action="store_true")
    args = parser.parse_args()
    extra = ["--normal-priority"] if args.normal_priority else []
    print("Zelvane metronome and siren through a private null sink, %d s a run, %d processors, "
          "audio thread %s" % (args.seconds, os.cpu_count() or 1,
                               "at normal priority" if args.normal_priority
                               else "in a higher class where granted"), flush=True)
    with tempfile.TemporaryDirectory(prefix="zelvane-bench-") as work:
        for loaded in (False, True):
            for tempo in (120, 300):
                metronome(args.player, tempo, args.seconds, loaded, extra, work)
                sys.stdout.flush()
        for loaded in (False, True):
            siren(args.player, loaded, extra, work)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
