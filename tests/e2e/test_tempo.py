# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Tempo page on the real binary with real X input: the tap counter read back through the
title and the accessibility tree, and the metronome recorded from a private sound server."""

import os
import re
import shutil
import sys
import tempfile
import unittest

import numpy as np

import accessibility
from audio import PulseServer, read_wav
import desktop
from desktop import PAGE_X, PAGE_Y, Desktop, wait_for

TEMPO_TAB = (210, 10)
# Centres of the controls in page coordinates (group position plus place in the group).
BEAT = (0 + 8 + 60, 8 + 120 + 12)
TEMPO_FIELD = (152 + 72 + 16, 8 + 37 + 11)
START = (152 + 8 + 60, 8 + 120 + 12)

def edit_texts(rows):
    """The texts of the program's edits, by their names."""
    return {row.name: row.text for row in rows if row.role == "text" and row.text is not None}


def beat_onsets(samples, rate, quiet_ms=30):
    """Starts of the beeps in a recording, in seconds: where the 1 ms RMS level rises above a
    third of its peak after at least quiet_ms below it."""
    window = rate // 1000
    count = len(samples) // window
    level = np.sqrt((samples[: count * window].reshape(count, window) ** 2).mean(axis=1))
    if count == 0 or level.max() < 1e-3:
        return []
    loud = level > level.max() / 3
    onsets, quiet = [], quiet_ms
    for ms, is_loud in enumerate(loud):
        if is_loud and quiet >= quiet_ms:
            onsets.append(ms / 1000.0)
        quiet = 0 if is_loud else quiet + 1
    return onsets


def recorded_onsets(wav, rate):
    """beat_onsets of what a recording still running into wav holds so far."""
    with open(wav, "rb") as f:
        data = f.read()[44:]
    samples = np.frombuffer(data[: len(data) // 2 * 2], dtype="<i2") / 32768.0
    return beat_onsets(samples, rate)


class Tempo(unittest.TestCase):
    def open_tempo_page(self, desk, app):
        wid = app.wait_window(timeout=30)
        x, y, _, _ = desk.geometry(wid)
        desk.xdotool("mousemove", "--sync", x + TEMPO_TAB[0], y + TEMPO_TAB[1], "click", 1)
        title = app.wait_title(wid, lambda t: t.startswith("Tempo"), 3.0)
        self.assertEqual(title, "Tempo: 0 beats per minute")
        return wid, lambda point: (x + PAGE_X + point[0], y + PAGE_Y + point[1])

    def test_five_presses_500_ms_apart_show_about_120(self):
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
            wid, at = self.open_tempo_page(desk, app)
            # One xdotool process presses five times, for a steadier rhythm than one per press;
            # "click" would wait 100 ms after each press.
            presses = ["mousedown", 1, "mouseup", 1]
            for _ in range(4):
                presses += ["sleep", 0.5, "mousedown", 1, "mouseup", 1]
            desk.xdotool("mousemove", "--sync", *at(BEAT), *presses)

            texts = accessibility.wait_tree(desk, lambda texts: texts.get("Total Count") == "5",
                                            view=edit_texts, timeout=20)
            self.assertEqual(texts.get("Total Count"), "5", texts)
            print("five presses: Tempo %r" % texts.get("Tempo"), file=sys.stderr)
            match = re.fullmatch(r" *(\d+\.\d\d)", texts.get("Tempo", ""))
            self.assertIsNotNone(match, texts)
            # xdotool's sleeps and a busy machine stretch or shrink the last interval by tens
            # of milliseconds: 414 ms to 632 ms.
            self.assertGreater(float(match.group(1)), 95.0, texts)
            self.assertLess(float(match.group(1)), 145.0, texts)
            # The title follows within a second, leading spaces and all.
            expected = "Tempo: " + texts["Tempo"] + " beats per minute"
            self.assertEqual(app.wait_title(wid, lambda t: t == expected, 3.0), expected)
            app.assert_clean_exit(self)

    def test_typed_300_beats_one_second_after_start_then_every_200_ms(self):
        tmp = tempfile.mkdtemp(prefix="zelvane-tempo-")
        wav = os.path.join(tmp, "metronome.wav")
        try:
            with PulseServer() as server, Desktop(extra_env=server.env) as desk:
                app = desk.launch(desktop.BINARY, env={"LANG": "C", "LC_ALL": "C"})
                wid, at = self.open_tempo_page(desk, app)
                desk.xdotool("mousemove", "--sync", *at(TEMPO_FIELD), "click", 1)
                desk.xdotool("key", "ctrl+a", "type", "300")
                desk.xdotool("mousemove", "--sync", *at(START))
                with server.record(wav):
                    # The recording's own clock: the samples written by the time of the click.
                    before = os.path.getsize(wav)
                    desk.xdotool("mousedown", 1, "mouseup", 1)
                    after = os.path.getsize(wav)
                    title = app.wait_title(wid, lambda t: t == "Tempo: 300 beats per minute", 3.0)
                    self.assertEqual(title, "Tempo: 300 beats per minute")
                    # Stopped once nine beats are heard, however late a busy machine plays them.
                    heard = wait_for(lambda: len(recorded_onsets(wav, server.rate)) >= 9, 30)
                    self.assertTrue(heard, recorded_onsets(wav, server.rate))
                    desk.xdotool("mousedown", 1, "mouseup", 1)  # Stop
                self.assertEqual(app.wait_title(wid, lambda t: t == "Tempo: 0 beats per minute",
                                                3.0), "Tempo: 0 beats per minute")
                app.assert_clean_exit(self)

            rate, samples = read_wav(wav)
            started = ((before + after) / 2 - 44) / 2 / rate
            onsets = beat_onsets(samples, rate)
            self.assertGreaterEqual(len(onsets), 7, onsets)
            # About 1 s after Start; the sound server's latency and the recorder's buffering
            # come on top.
            first = onsets[0] - started
            intervals = np.diff(onsets)
            print("metronome: first beat %.3f s after Start (click seen within %.1f ms), "
                  "%d intervals, mean %.2f ms, min %.1f ms, max %.1f ms"
                  % (first, (after - before) / 2 / rate * 1000, len(intervals),
                     intervals.mean() * 1000, intervals.min() * 1000, intervals.max() * 1000),
                  file=sys.stderr)
            self.assertGreater(first, 0.85, onsets)
            self.assertLess(first, 1.6, onsets)
            # Each beat waits for the one before to be handled: 200 ms plus the GUI thread's
            # delay, which a busy machine makes larger; the sound's placement in the stream
            # moves a single onset by some milliseconds either way.
            self.assertGreater(intervals.min(), 0.17, intervals)
            self.assertLess(intervals.max(), 0.26, intervals)
            self.assertLess(abs(intervals.mean() - 0.2), 0.015, intervals)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    desktop.main()
