# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The siren and the metronome's beat through the program's real sound path, heard on a private
sound server.

    siren_e2e.py CASE PLAYER [PLAYER OPTIONS...]

server       the siren is recorded from a null sink: 28 tones alternating 1200 Hz and 950 Hz
             without a break, each as long in the sound as between its port writes and placed
             as they were made, and nothing else
stall        the audio thread is kept from running for 120 ms in the middle of the siren: the
             stream runs dry, and every tone after the gap still sounds where its writes put it
loaded       the metronome at 300 beats per minute with the siren between two beats, beside one
             busy loop per processor at normal priority: 28 whole tones, whole beats as evenly
             spaced as their ticks, and the siren as far from the beat before it as its writes

Everything is judged by what a listener hears in the recording, sample by sample, and by the
tones and beats against each other; the server's timing reports only give the constant latency,
as the median of several.
held         the GUI thread is kept from going on between two tones, for 1 ms and for 20 ms, as
             a busy machine may keep it: the speaker is silent that long, and the sound has just
             that break between those tones, and no other
refused      without the right to a higher scheduling class for the audio thread (no
             CAP_SYS_NICE, real-time and nice limits 0) the siren sounds just the same
hold-open    sound announced as expected keeps the stream open through a long silence, also
             through a stall of the audio thread in it, and the siren after it is exact
no-server    without a server the siren still takes about one second, silently, and beeps go
             to the fallback, also one made before the output had tried the server
lazy         libpulse is not loaded before the first sound; the siren that loads it and
             connects sounds whole, with the tones as long as between their writes
late-server  a server that appears after the program started is found and used
gone-server  a server that goes away while the program runs leaves it silent, on time and quiet
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import audio  # noqa: E402
import numpy as np  # noqa: E402

SIREN = [1193181 / 994, 1193181 / 1255] * 14
BEEP_HZ = 880.0
BEEP_MS = 90.0  # the default beep's length
# The renderer ramps every start and stop linearly (1 ms for the speaker, 3 ms for the beep);
# the analysis finds a sound's outer edges at half level, half a ramp after the event. Edges
# between two tones of one sound have no ramp.
SPEAKER_HALF_RAMP_MS = 0.5
BEEP_HALF_RAMP_MS = 1.5
# How far a tone may sit from where its port writes put it, against the other tones of the same
# sound, and how far its length may differ from the time between its writes: the analysis finds
# edges to a fraction of a period; the port times are taken a call before the ports stamp the
# event. Inside one sound the output never moves its timeline, however busy the machine.
PLACEMENT_MS = 1.0
# A break inside a sound: this many samples in a row below a tenth of the sound's peak. A tone
# passes through that level within a sample at each zero crossing; three are 62 us of silence,
# which a listener hears as a click.
QUIET_RUN_SAMPLES = 3
# Beats a listener hears as evenly spaced: the heard interval against the interval of the ticks
# that made them. Between beats the output may move its timeline by a sample per fill, to take
# back what the first timing report of a stream got wrong or what the device's clock drifts.
BEAT_EVEN_MS = 2.0
# The latency the server's reports show, as the median of several: one report of a server kept
# waiting on a busy machine can be several ms off, the middle of several is not.
MEDIAN_LATENCY_MS = 5.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


EXTRA_ARGS = []  # more player options from the command line, for trying the cases by hand


def run_player(player, env, *args, timeout=60):
    started = time.monotonic()
    done = subprocess.run([player, *args, *EXTRA_ARGS], env={**os.environ, **env}, capture_output=True,
                          text=True, timeout=timeout)
    wall = time.monotonic() - started
    print(done.stdout.strip())
    if done.returncode != 0:
        fail("player exited with %d: %s" % (done.returncode, done.stderr))
    if done.stderr.strip():
        fail("player printed messages: " + done.stderr)
    return audio.player_figures(done.stdout), wall


def recorded_run(player, wav, *args):
    """The player's figures, run with a private sound server whose sink is recorded to wav."""
    with audio.PulseServer() as server, server.record(wav):
        values, _ = run_player(player, server.env, *args)
    return values


def check_siren_on_ports(values):
    """The siren's own timing: 28 tones, none shorter than its 35 ms by the millisecond tick,
    about one second in all."""
    on, off = values["port_on_ms"], values["port_off_ms"]
    if len(on) != 28 or len(off) != 28:
        fail("%d tones on the ports, expected 28" % len(on))
    for i, (begin, end) in enumerate(zip(on, off)):
        if end - begin < 34.0:
            fail("tone %d lasted %.2f ms on the ports, less than its 35 ms" % (i, end - begin))
    if not 950 <= values["siren_ms"] <= 1500:
        fail("SoundAlarm took %.1f ms, not about one second" % values["siren_ms"])


def sound_edges(segments, ramp_ms):
    """(start, end) in ms of each segment, the outer edges of each sound moved back to its event."""
    edges = []
    for k, s in enumerate(segments):
        start, end = s.start * 1e3, (s.start + s.length) * 1e3
        if k == 0 or segments[k - 1].start + segments[k - 1].length < s.start - 1e-4:
            start -= ramp_ms
        if k + 1 == len(segments) or segments[k + 1].start > s.start + s.length + 1e-4:
            end -= ramp_ms
        edges.append((start, end))
    return edges


def show(segments):
    for s in segments:
        print("  %7.1f Hz at %9.2f ms for %6.2f ms" % (s.frequency, s.start * 1e3, s.length * 1e3))


def port_silence_before(values, i):
    """The longest the ports may have left the speaker silent before tone i: from the gate-off
    write that ended tone i - 1 to the count write that starts tone i, from the time before the
    first to the time after the second, as the ports stamp each event somewhere inside its write.
    The two follow each other at once, a few microseconds apart, which the renderer's ramp
    bridges; a busy machine that keeps the GUI thread from running between them makes the
    silence as long as it was kept, and the speaker is silent for that long. 0 before the first
    tone."""
    off, on_done = values["port_off_ms"], values["port_on_done_ms"]
    return max(0.0, on_done[i] - off[i - 1]) if i > 0 else 0.0


def tone_end_on_ports(values, i):
    """The latest a tone may stop sounding by its port writes: when the next tone's count is
    written, as the speaker still counts the old tone once it is on again until then (the last
    tone ends when the speaker goes off). Where the writes left a silence between the two tones,
    the old one ends as the speaker goes off, and the analysis may put the edge anywhere in the
    silence."""
    on, off = values["port_on_done_ms"], values["port_off_done_ms"]
    return on[i + 1] if i + 1 < len(on) else off[i]


def check_tones(siren, values, place, tones):
    """Each of the given siren tones sounds at the right frequency, where its writes put it (by
    place, the line through the tones) and for as long as between them."""
    on, off = values["port_on_ms"], values["port_off_ms"]
    edges = sound_edges(siren, SPEAKER_HALF_RAMP_MS)
    for i in tones:
        expected = place(on[i])
        k = min(range(len(siren)), key=lambda j: abs(edges[j][0] - expected))
        segment, (start, end) = siren[k], edges[k]
        earliest = expected - port_silence_before(values, i)
        latest = place(values["port_on_done_ms"][i])
        if not earliest - PLACEMENT_MS <= start <= latest + PLACEMENT_MS:
            fail("tone %d starts %.2f ms off its port write" % (i, start - expected))
        if abs(segment.frequency - SIREN[i]) > SIREN[i] * 0.02:
            fail("tone %d is %.1f Hz, expected %.1f" % (i, segment.frequency, SIREN[i]))
        first_end, last_end = place(off[i]), place(tone_end_on_ports(values, i))
        if not first_end - PLACEMENT_MS <= end <= last_end + PLACEMENT_MS:
            fail("tone %d lasts %.2f ms, %.2f ms to %.2f ms on the ports"
                 % (i, end - start, off[i] - on[i], tone_end_on_ports(values, i) - on[i]))


def port_silences(values, place):
    """Where, in the recording, the port writes themselves left the speaker silent between two
    tones: (from, to, ms) for each gap between a gate-off write and the next tone's count."""
    off, on_done = values["port_off_ms"], values["port_on_done_ms"]
    return [(place(off[i - 1]), place(on_done[i]), port_silence_before(values, i))
            for i in range(1, min(len(on_done), len(off) + 1))]


def fit_placement(pairs):
    """From an event's time to where the recording has it: the straight line through the
    (event ms, recorded ms) pairs. The recording runs by the sink's clock, which may run a little
    apart from the system's (a null sink's by about 100 ppm); the output keeps the latency by the
    system's clock. A line a good deal steeper or flatter than that is a fault of its own."""
    events = [e for e, _ in pairs]
    heard = [h for _, h in pairs]
    mean_e, mean_h = statistics.fmean(events), statistics.fmean(heard)
    spread = sum((e - mean_e) ** 2 for e in events)
    rate = sum((e - mean_e) * (h - mean_h) for e, h in pairs) / spread if spread else 1.0
    if abs(rate - 1.0) > 1e-3:
        fail("the sound runs %.0f ppm apart from the events' clock" % ((rate - 1.0) * 1e6))
    return lambda t: mean_h + rate * (t - mean_e)


def siren_pairs(siren, values, tones):
    edges = sound_edges(siren, SPEAKER_HALF_RAMP_MS)
    on = values["port_on_ms"]
    return [(on[i], edges[i][0]) for i in tones]


def siren_offset(siren, values, tones):
    """From event time to where the analysis finds it in the recording, by the given tones."""
    return fit_placement(siren_pairs(siren, values, tones))


class Heard:
    """A recording: its samples and the tones in it, the siren's apart from the beeps."""

    def __init__(self, wav):
        self.rate, self.samples = audio.read_wav(wav)
        segments = audio.tone_segments(self.samples, self.rate)
        show(segments)
        self.beeps = [s for s in segments if abs(s.frequency - BEEP_HZ) < BEEP_HZ * 0.02]
        self.siren = [s for s in segments if s not in self.beeps]

    def quiet_runs(self, start_ms, end_ms):
        """Breaks in the sound between start_ms and end_ms, sample by sample: (ms, samples) of
        every run of QUIET_RUN_SAMPLES or more below a tenth of the peak there."""
        first, last = int(start_ms * self.rate / 1000), int(end_ms * self.rate / 1000)
        part = np.abs(self.samples[first:last])
        if part.size == 0:
            return []
        quiet = np.concatenate(([False], part < 0.1 * part.max(), [False]))
        edges = np.flatnonzero(quiet[1:] != quiet[:-1])
        return [((first + a) * 1000.0 / self.rate, b - a)
                for a, b in zip(edges[::2], edges[1::2]) if b - a >= QUIET_RUN_SAMPLES]

    def check_unbroken(self, name, start_ms, end_ms, silences=()):
        """The sound from start_ms to end_ms (its outer edges) has no break in it, but for those
        the port writes asked for: a break inside one of silences (from, to, ms), no longer than
        its ms."""
        def asked_for(at_ms, samples):
            length_ms = samples * 1000.0 / self.rate
            return any(begin - PLACEMENT_MS <= at_ms and at_ms + length_ms <= end + PLACEMENT_MS
                       and length_ms <= ms + 1000.0 / self.rate for begin, end, ms in silences)

        breaks = [b for b in self.quiet_runs(start_ms + 1.0, end_ms - 1.0) if not asked_for(*b)]
        if breaks:
            fail("%s breaks %d times, first at %.2f ms for %d samples"
                 % (name, len(breaks), breaks[0][0], breaks[0][1]))

    def check_siren_unbroken(self, silences=()):
        edges = sound_edges(self.siren, SPEAKER_HALF_RAMP_MS)
        self.check_unbroken("the siren", edges[0][0], edges[-1][1], silences)


def check_siren_sound(wav, values, latency_check=None):
    check_siren_on_ports(values)
    heard = Heard(wav)
    if len(heard.siren) != 28 or heard.beeps:
        fail("%d tone segments and %d beeps, expected 28 and none"
             % (len(heard.siren), len(heard.beeps)))
    place = siren_offset(heard.siren, values, range(28))
    check_tones(heard.siren, values, place, range(28))
    heard.check_siren_unbroken(port_silences(values, place))
    (latency_check or check_latency)(values)
    return heard, place


def check_latency(values):
    # The recording has no clock in common with the player: how long after its event a sound
    # came only the server's reports can tell.
    if values.get("reports", 0) < 3:
        fail("only %d timing reports while the siren played" % values.get("reports", 0))
    if abs(values["latency_median_ms"] - values["latency_ms"]) > MEDIAN_LATENCY_MS:
        fail("the reports' median latency is %.2f ms, the constant latency %.1f"
             % (values["latency_median_ms"], values["latency_ms"]))


def case_server(player, work):
    wav = os.path.join(work, "siren.wav")
    values = recorded_run(player, wav, "--wait-connected", "10000", "--hold", "300")
    if values.get("connected") != 1:
        fail("the player found no sound server")
    check_siren_sound(wav, values)


def case_stall(player, work):
    # Sound survives an underrun: the stream runs on through the gap the stalled thread leaves,
    # so every tone after it sounds where its writes put it, on the line of those before.
    wav = os.path.join(work, "siren.wav")
    stall_at, stall_ms = 10, 120
    values = recorded_run(player, wav, "--wait-connected", "10000", "--hold", "300",
                          "--stall-at", str(stall_at), "--stall", str(stall_ms))
    check_siren_on_ports(values)
    if values["underruns"] < 1:
        fail("the stalled audio thread did not let the stream run dry")
    heard = Heard(wav)
    on, off = values["port_on_ms"], values["port_off_ms"]
    # What was rendered before the stall began sounds as it should: the tones that ended a post
    # window before the stall's tone began.
    before = [i for i in range(stall_at) if off[i] <= on[stall_at] - values["post_window_ms"] - 2]
    # The stall begins at the audio thread's next fill and the gap lasts until the sound written
    # after it is due; allow two latencies for that.
    after = [i for i in range(28) if on[i] >= on[stall_at] + stall_ms + 2 * values["latency_ms"]]
    if len(after) < 8:
        fail("too few tones after the stall to check")
    place = siren_offset(heard.siren, values, before)
    check_tones(heard.siren, values, place, list(before) + after)
    silences = port_silences(values, place)
    heard.check_unbroken("the siren before the stall", place(on[0]), place(off[before[-1]]),
                         silences)
    heard.check_unbroken("the siren after the stall", place(on[after[0]]), place(off[27]),
                         silences)
    check_latency(values)


def case_loaded(player, work):
    wav = os.path.join(work, "loaded.wav")
    beats_before, beat_count = 8, 14
    with audio.PulseServer() as server:
        with server.record(wav):
            loops = audio.busy_loops()
            try:
                values, _ = run_player(player, server.env, "--wait-connected", "10000",
                                       "--tempo", "300", "--beats", str(beat_count),
                                       "--siren-after-beat", str(beats_before), "--hold", "300")
            finally:
                audio.end_all(loops)
    check_siren_on_ports(values)
    heard = Heard(wav)
    siren, beeps = heard.siren, heard.beeps
    if len(siren) != 28:
        fail("%d tone segments, expected 28" % len(siren))
    beat_ms = values["beat_ms"]
    if len(beat_ms) != beat_count or len(beeps) != beat_count:
        fail("%d beats by the timer, %d in the sound, expected %d"
             % (len(beat_ms), len(beeps), beat_count))
    place = siren_offset(siren, values, range(28))
    check_tones(siren, values, place, range(28))
    heard.check_siren_unbroken(port_silences(values, place))
    # The output can place a beat only if the GUI thread posts it within the post window after
    # its tick; one picked up later than that (a busy machine) sounds from as soon as the output
    # learns of it to where it was to end, which may shorten it and stretch or shrink its
    # intervals by that much.
    window = values["post_window_ms"]
    lateness = [max(0.0, p - window + 1) for p in values["beat_pickup_ms"]]  # posted a bit after
    # Every beat whole, without a break: as long as the default beep, but for what came late.
    for i, beep in enumerate(beeps):
        length = beep.length * 1e3
        if not BEEP_MS - lateness[i] - PLACEMENT_MS <= length <= BEEP_MS + PLACEMENT_MS:
            fail("beat %d lasts %.2f ms, the beep %.0f ms, picked up %.2f ms after its tick"
                 % (i, length, BEEP_MS, values["beat_pickup_ms"][i]))
        heard.check_unbroken("beat %d" % i, beep.start * 1e3, (beep.start + beep.length) * 1e3)
    # Evenly spaced: each heard interval is the interval of the ticks that made the two beats.
    heard_ms = [beep.start * 1e3 for beep in beeps]
    for i in range(1, beat_count):
        tick_gap, heard_gap = beat_ms[i] - beat_ms[i - 1], heard_ms[i] - heard_ms[i - 1]
        slack = BEAT_EVEN_MS + lateness[i] + lateness[i - 1]
        if abs(heard_gap - tick_gap) > slack:
            fail("beat %d sounds %.2f ms after the one before, its tick came %.2f ms after"
                 % (i, heard_gap, tick_gap))
    # One latency for both voices: the siren sounds as long after the beat before it as its
    # first port write came after that beat's tick.
    k = beats_before - 1
    siren_gap = sound_edges(siren, SPEAKER_HALF_RAMP_MS)[0][0] - (heard_ms[k] - BEEP_HALF_RAMP_MS)
    written_gap = values["port_on_ms"][0] - beat_ms[k]
    if abs(siren_gap - written_gap) > BEAT_EVEN_MS + lateness[k]:
        fail("the siren sounds %.2f ms after beat %d, its writes came %.2f ms after its tick"
             % (siren_gap, k, written_gap))
    check_latency(values)
    # The timer's own rules: the first beat a second after the start, then 200 ms apart (plus
    # the time the GUI thread takes to pick a beat up, which a busy machine stretches).
    gaps = [b - a for a, b in zip(beat_ms, beat_ms[1:])]
    if not 1000 <= beat_ms[0] < 1100:
        fail("the first beat came %.1f ms after the start" % beat_ms[0])
    for i, gap in enumerate(gaps):
        interval = 2000 if i + 1 == beats_before else 200
        if not interval <= gap < interval + 100:
            fail("beat %d came %.1f ms after the one before, expected %d" % (i + 1, gap, interval))


def case_held(player, work):
    # The output follows the ports: a silence they leave between two tones is in the sound, as
    # long as they left it, so the other cases may excuse a break only where the writes left one.
    for at, hold_ms in ((5, 1), (14, 20)):
        wav = os.path.join(work, "held-%d.wav" % hold_ms)
        values = recorded_run(player, wav, "--wait-connected", "10000", "--hold", "300",
                              "--hold-gui-at", str(at), "--hold-gui", str(hold_ms))
        silence = port_silence_before(values, at)
        if not hold_ms <= silence < hold_ms + 50:
            fail("the ports were silent %.2f ms before tone %d, held %d ms" % (silence, at, hold_ms))
        heard, place = check_siren_sound(wav, values)
        edges = sound_edges(heard.siren, SPEAKER_HALF_RAMP_MS)
        gap_at, gap_end = place(values["port_off_ms"][at - 1]), place(values["port_on_done_ms"][at])
        breaks = [b for b in heard.quiet_runs(edges[0][0] + 1.0, edges[-1][1] - 1.0)
                  if gap_at - PLACEMENT_MS <= b[0] <= gap_end + PLACEMENT_MS]
        if len(breaks) != 1:
            fail("%d breaks in the siren where it was held %d ms before tone %d, expected one"
                 % (len(breaks), hold_ms, at))
        at_ms, samples = breaks[0]
        # Below a tenth of the peak from 0.9 of the ramp down after the gate-off write to 0.1 of
        # the ramp up after the gate-on write.
        heard_ms = samples * 1000.0 / heard.rate
        print("held %d ms before tone %d: the ports silent %.2f ms, a break of %.2f ms at %.2f ms"
              % (hold_ms, at, silence, heard_ms, at_ms - gap_at))
        ramp_ms = 2 * SPEAKER_HALF_RAMP_MS
        if abs(at_ms - (gap_at + 0.9 * ramp_ms)) > PLACEMENT_MS or \
                abs(heard_ms - (silence - 0.8 * ramp_ms)) > PLACEMENT_MS:
            fail("the break is at %.2f ms for %.2f ms, the ports' silence at %.2f ms for %.2f ms"
                 % (at_ms, heard_ms, gap_at, silence))


def case_refused(player, work):
    wav = os.path.join(work, "siren.wav")
    # The bounding set also takes the capability from a root user's program.
    values = recorded_run("/usr/bin/setpriv", wav, "--bounding-set", "-sys_nice",
                          "--inh-caps", "-sys_nice", "/usr/bin/prlimit", "--rtprio=0",
                          "--nice=0", "--", player, "--wait-connected", "10000",
                          "--hold", "300")
    if values.get("realtime") != 0 or values.get("nice") != 0:
        fail("the audio thread got a higher class without the right to it")
    check_siren_sound(wav, values)


def case_hold_open(player, work):
    wav = os.path.join(work, "siren.wav")
    values = recorded_run(player, wav, "--wait-connected", "10000",
                          "--expect-sound", "--stall-idle", "400", "--settle", "2500",
                          "--hold", "300")
    if values.get("open_before_sound") != 1:
        fail("the stream was not open while sound was expected")
    if values["streams"] != 0:
        fail("%d streams opened for the siren, expected it in the one held open"
             % values["streams"])
    check_siren_sound(wav, values)


def case_no_server(player, work):
    env = audio.PulseServer.env_for(os.path.join(work, "nobody-here.sock"), work)
    values, wall = run_player(player, env, "--beep-first", "--beep")
    if not 900 <= values["siren_ms"] <= 2500:
        fail("SoundAlarm took %.1f ms without a server" % values["siren_ms"])
    if wall > 10:
        fail("the player took %.1f s without a server" % wall)
    if values.get("fallback_beeps") != 2:
        fail("%s beeps went to the fallback, expected both" % values.get("fallback_beeps"))


def case_lazy(player, work):
    wav = os.path.join(work, "siren.wav")
    values = recorded_run(player, wav, "--settle", "500", "--hold", "300")
    if values.get("library_before_sound") != 0:
        fail("libpulse was loaded before the first sound")
    if values.get("fallback_beeps") != 0:
        fail("%s beeps went to the fallback with a server" % values.get("fallback_beeps"))

    def connection_wait(values):
        # The whole siren may sound later than the constant latency by the time the connection
        # took, but it keeps its shape.
        median, latency = values["latency_median_ms"], values["latency_ms"]
        if not latency - MEDIAN_LATENCY_MS <= median <= latency + 500:
            fail("the first siren sounded %.1f ms after its writes" % median)

    check_siren_sound(wav, values, connection_wait)


def case_late_server(player, work):
    wav = os.path.join(work, "siren.wav")
    server = audio.PulseServer(directory=work)
    process = subprocess.Popen([player, "--wait-connected", "20000", "--settle", "1500",
                                "--hold", "300"], env={**os.environ, **server.env},
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        time.sleep(1.0)  # the program runs without a server first
        with server, server.record(wav):
            out, err = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print(out.strip())
    if process.returncode != 0 or err.strip():
        fail("player failed (%s): %s" % (process.returncode, err))
    values = audio.player_figures(out)
    if values.get("connected") != 1:
        fail("the player never found the server that appeared")
    check_siren_sound(wav, values)


def case_gone_server(player, work):
    server = audio.PulseServer(directory=work)
    with server:
        process = subprocess.Popen([player, "--wait-connected", "10000", "--settle", "2000"],
                                   env={**os.environ, **server.env}, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        connected = process.stdout.readline().strip()
    # The server is gone now, before the siren starts.
    try:
        out, err = process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print(connected)
    print(out.strip())
    if connected != "connected=1":
        fail("the player found no sound server: " + connected)
    if process.returncode != 0 or err.strip():
        fail("player failed (%s): %s" % (process.returncode, err))
    siren_ms = audio.player_figures(out)["siren_ms"]
    if not 900 <= siren_ms <= 2500:
        fail("SoundAlarm took %.1f ms after the server went away" % siren_ms)


CASES = {"server": case_server, "stall": case_stall, "loaded": case_loaded,
         "held": case_held, "refused": case_refused, "hold-open": case_hold_open, "no-server": case_no_server,
         "late-server": case_late_server, "gone-server": case_gone_server, "lazy": case_lazy}


def main():
    case, player = sys.argv[1], sys.argv[2]
    EXTRA_ARGS.extend(sys.argv[3:])
    with tempfile.TemporaryDirectory(prefix="zelvane-siren-") as work:
        CASES[case](player, work)
    print("PASS")


if __name__ == "__main__":
    main()
