# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The soak run's reading of its recording, on a recording made up here whose faults are known:
the metronome's beeps, one missing, one sounded twice, one late and one early, under a siren and
under two sirens one inside the other (an alarm ringing inside the countdown's siren)."""

import os
import sys
import tempfile
import unittest
import wave

import numpy as np

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak  # noqa: E402

RATE = 48000


def tone(frequency, length, level, ramp, square=False):
    """A tone as the program renders one: a sine (the beep) or a square wave (the speaker),
    with a linear ramp at both ends."""
    n = int(round(length * RATE))
    wave_ = np.sin(2 * np.pi * frequency * np.arange(n) / RATE)
    if square:
        wave_ = np.sign(wave_)
    edge = np.minimum(np.arange(n), n - 1 - np.arange(n)) / (ramp * RATE)
    return level * wave_ * np.minimum(1.0, edge)


def add(track, at, sound):
    start = int(round(at * RATE))
    track[start: start + sound.size] += sound[: max(0, track.size - start)]


def siren(track, at, tones=28):
    for k in range(tones):
        add(track, at + 0.035 * k, tone(1200 if k % 2 == 0 else 950, 0.035, 0.2, 0.001, True))


def shift(k):
    """How far beat k is sounded from where it is due."""
    return {80: 0.03, 100: -0.015}.get(k, 0.0)


def write(path, track):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((np.clip(track, -1, 1) * 32767).astype("<i2").tobytes())


class Analysis(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # 150 beats 200 ms apart from 1 s on; beat 30 missing, beat 60 twice (40 ms apart), beat
        # 80 late by 30 ms, beat 100 early by 15 ms. A siren from 5.05 s (beats 21 to 25 under
        # it), two from 12.03 s.
        cls.due = [1.0 + 0.2 * k for k in range(150)]
        track = np.zeros(int(32 * RATE))
        beep = tone(880, 0.09, 0.3, 0.003)
        for k, at in enumerate(cls.due):
            if k == 30:
                continue
            add(track, at + shift(k), beep)
            if k == 60:
                add(track, at + 0.04, beep)
        siren(track, 5.05)
        siren(track, 12.03, tones=56)
        folder = tempfile.mkdtemp(prefix="zelvane-soak-test-")
        path = os.path.join(folder, "recording.wav")
        write(path, track)
        cls.sound = soak.Sound(path)
        cls.sound.analyse()
        os.remove(path)
        os.rmdir(folder)

    def test_sirens_are_counted_by_their_tones(self):
        bursts = [(round(a, 2), n) for a, _, n in self.sound.bursts]
        self.assertEqual([n for _, n in bursts], [28, 56], bursts)
        self.assertAlmostEqual(self.sound.bursts[0][0], 5.05, delta=0.01)
        self.assertAlmostEqual(self.sound.bursts[1][1] - self.sound.bursts[1][0], 56 * 0.035,
                               delta=0.02)

    def test_beats_and_their_faults_are_found_under_a_siren_too(self):
        beats = np.array(self.sound.beats)
        # The doubled beep is one onset, longer than the others.
        self.assertEqual(beats.size, 149)
        figures = soak.beat_figures(self.sound)
        self.assertEqual(figures["lost"], 1)
        self.assertEqual(figures["doubled"], 1)
        # The late beat's follower, back on time, is not early; the early one is.
        self.assertEqual(figures["early"], 1)
        off = np.nonzero(figures["off"])[0]
        # Into the missing beat, out of it, and both sides of the late one.
        self.assertEqual([round(iv * 1000) for iv in figures["intervals"][off]],
                         [400, 230, 170])
        # Every beat, those under the sirens included, where it was sounded: the onsets lie a
        # fixed delay after the beeps' starts.
        heard = [at + shift(k) for k, at in enumerate(self.due) if k != 30]
        delay = beats - np.array(heard)
        self.assertLess(np.ptp(delay), 0.002, delay)
        self.assertGreater(np.count_nonzero((beats > 5.0) & (beats < 6.1)), 4)


if __name__ == "__main__":
    unittest.main()
