# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Beat onsets in a recorded metronome, whatever its beat sounds like (a beep or a click), and
how evenly they come.

    /usr/bin/python3 bench/sound/beat_onsets.py WAV --tempo 120 [--picture PNG]

prints the onsets found in a mono 16-bit WAV file and the interval figures; --picture draws one
row per beat (the sound's level from 20 ms before to 40 ms after the place where the beat is due
on an even grid from the first onset, the found onset in red), so that a missed, doubled or
misplaced beat shows (needs ImageMagick's convert).

The onset of a beat is where the sound's energy envelope (the mean square over the last
millisecond, sample by sample) first rises through a fifth of its peak over the recording, placed
between two samples by linear interpolation. A beat repeats the same waveform, so this point lies
the same way in every beat and the intervals between onsets are the intervals between beats,
to a fraction of a sample. Once an onset is found, the next one is looked for half a beat later
at the earliest: the ringing of a click and the ramp of a beep are never taken for a new beat.
"""

import argparse
import dataclasses
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
THRESHOLD = 0.2  # of the envelope's peak
WINDOW_MS = 1.0


def envelope(samples, rate):
    """Mean square over the last WINDOW_MS at every sample."""
    x = np.asarray(samples, dtype=np.float64)
    width = max(1, int(rate * WINDOW_MS / 1000))
    sums = np.cumsum(np.concatenate(([0.0], x * x)))
    env = np.empty_like(x)
    env[width:] = (sums[width + 1:] - sums[1:-width]) / width
    env[:width] = sums[1:width + 1] / width
    return env


def onsets(samples, rate, interval_s):
    """Onset times in seconds of the beats in mono samples at a nominal interval_s apart."""
    env = envelope(samples, rate)
    if env.size < 2 or env.max() < 1e-8:
        return []
    level = THRESHOLD * env.max()
    rising = np.nonzero((env[:-1] < level) & (env[1:] >= level))[0]
    found = []
    hold = interval_s / 2
    for i in rising:
        t = (i + (level - env[i]) / (env[i + 1] - env[i])) / rate
        if not found or t - found[-1] >= hold:
            found.append(t)
    return found


@dataclasses.dataclass
class Intervals:
    """The intervals between beats in milliseconds, against the nominal one."""
    nominal: float
    count: int  # beats
    mean: float = None
    sd: float = None
    worst: float = None  # largest deviation of an interval from the nominal one
    worst_from_mean: float = None
    first: float = None  # the interval after the first beat
    # The same from the second beat on: a program's first beat can come out of the start of its
    # sound stream, which the sound server may clip.
    later_mean: float = None
    later_sd: float = None
    later_worst: float = None
    gaps: list = dataclasses.field(default_factory=list)

    def line(self):
        if self.mean is None:
            return f"{self.count} beats"
        return (f"{self.count} beats, interval mean {self.mean:.3f} ms (nominal {self.nominal:g}), "
                f"s.d. {self.sd:.3f} ms, worst from nominal {self.worst:.3f} ms, from the mean "
                f"{self.worst_from_mean:.3f} ms, first {self.first:.3f} ms, "
                f"min {min(self.gaps):.3f} max {max(self.gaps):.3f}; from the second beat on mean "
                f"{self.later_mean:.3f} ms, s.d. {self.later_sd:.3f} ms, worst from nominal "
                f"{self.later_worst:.3f} ms")


def intervals(beats, interval_s):
    """The interval figures of onset times in seconds."""
    figures = Intervals(interval_s * 1000, len(beats))
    if len(beats) < 3:
        return figures
    gaps = [(b - a) * 1000 for a, b in zip(beats, beats[1:])]
    figures.gaps = gaps
    figures.mean = statistics.fmean(gaps)
    figures.sd = statistics.pstdev(gaps)
    figures.worst = max(abs(g - figures.nominal) for g in gaps)
    figures.worst_from_mean = max(abs(g - figures.mean) for g in gaps)
    figures.first = gaps[0]
    figures.later_mean = statistics.fmean(gaps[1:])
    figures.later_sd = statistics.pstdev(gaps[1:])
    figures.later_worst = max(abs(g - figures.nominal) for g in gaps[1:])
    return figures


def picture(samples, rate, beats, interval_s, path, before_ms=20, after_ms=40, row_height=10):
    """One row per beat: the level around where the beat is due on an even grid from the first
    onset, darker for louder, the found onset in red. Written as PNG through convert."""
    x = np.abs(np.asarray(samples, dtype=np.float64))
    peak = x.max() or 1.0
    width = int((before_ms + after_ms) * rate / 1000)
    scale = 4  # samples per pixel column
    columns = width // scale
    rows = []
    count = int(round((beats[-1] - beats[0]) / interval_s)) + 1 if beats else 0
    for k in range(count):
        due = beats[0] + k * interval_s
        start = int(round((due - before_ms / 1000) * rate))
        part = np.zeros(columns * scale)
        lo, hi = max(0, start), min(x.size, start + columns * scale)
        if hi > lo:
            part[lo - start:hi - start] = x[lo:hi]
        shade = 255 - np.minimum(255, part.reshape(columns, scale).max(axis=1) / peak * 255 * 2)
        row = np.repeat(shade[:, None], 3, axis=1).astype(np.uint8)
        for onset in beats:
            column = int(round((onset - due + before_ms / 1000) * rate / scale))
            if abs(onset - due) < interval_s / 2 and 0 <= column < columns:
                row[column] = (255, 0, 0)
        due_column = int(before_ms * rate / 1000 / scale)
        row[due_column] = np.minimum(row[due_column], (160, 160, 255))  # where the beat is due
        rows.extend([row] * row_height)
    image = np.array(rows, dtype=np.uint8) if rows else np.zeros((1, columns, 3), np.uint8)
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(b"P6 %d %d 255\n" % (image.shape[1], image.shape[0]))
        f.write(image.tobytes())
    try:
        subprocess.run(["convert", f.name, path], check=True)
    finally:
        os.remove(f.name)


def main():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                    "tests", "e2e"))
    import audio

    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("wav")
    parser.add_argument("--tempo", type=float, required=True, help="beats per minute")
    parser.add_argument("--picture", help="draw the beats into this PNG file")
    args = parser.parse_args()
    rate, samples = audio.read_wav(args.wav)
    interval_s = 60.0 / args.tempo
    beats = onsets(samples, rate, interval_s)
    print("onsets (s): " + ", ".join(f"{t:.4f}" for t in beats))
    print(intervals(beats, interval_s).line())
    if args.picture and beats:
        picture(samples, rate, beats, interval_s, args.picture)


if __name__ == "__main__":
    main()
