"""The siren and the metronome's beat through the program's real sound path, heard on a private
sound server.

    siren_e2e.py CASE PLAYER [PLAYER OPTIONS...]

server       the siren is recorded from a null sink: 28 tones alternating 1200 Hz and 950 Hz,
             each as long in the sound as between its port writes and placed where they were
             made (one constant latency later), and nothing else
stall        the audio thread is kept from running for 120 ms in the middle of the siren: the
             stream runs dry, and every tone after the gap still sounds where its writes put it
loaded       the metronome at 300 beats per minute with the siren between two beats, beside one
             busy loop per processor at normal priority: no underrun, 28 whole tones, and every
             beat one constant latency after the tick the timer put it at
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
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import audio  # noqa: E402

SIREN = [1193181 / 994, 1193181 / 1255] * 14
BEEP_HZ = 880.0
# The renderer ramps every start and stop linearly (1 ms for the speaker, 3 ms for the beep);
# the analysis finds a sound's outer edges at half level, half a ramp after the event. Edges
# between two tones of one sound have no ramp.
SPEAKER_HALF_RAMP_MS = 0.5
BEEP_HALF_RAMP_MS = 1.5
# How far a sound may sit from where its event's time and the constant latency put it: the
# analysis finds edges to a fraction of a period, the port times are taken a call before the
# ports stamp the event.
PLACEMENT_MS = 1.0
FIRST_SOUND_MS = 3.0  # the first sound of a new stream, placed by a single timing report
# What the first report got wrong the output takes back while nothing sounds, one sample per fill
# of 4 ms; half that rate is the least a busy machine still gives it.
SETTLING_MS_PER_SILENT_MS = 0.5 * (1000.0 / 48000) / 4.0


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


def check_tones(siren, values, place, tones):
    """Each of the given siren tones sounds whole, at the right frequency, where its writes put it
    and as long as between them."""
    on, off = values["port_on_ms"], values["port_off_ms"]
    edges = sound_edges(siren, SPEAKER_HALF_RAMP_MS)
    for i in tones:
        expected = place(on[i])
        k = min(range(len(siren)), key=lambda j: abs(edges[j][0] - expected))
        segment, (start, end) = siren[k], edges[k]
        if abs(start - expected) > PLACEMENT_MS:
            fail("tone %d starts %.2f ms off its port write" % (i, start - expected))
        if abs(segment.frequency - SIREN[i]) > SIREN[i] * 0.02:
            fail("tone %d is %.1f Hz, expected %.1f" % (i, segment.frequency, SIREN[i]))
        if abs((end - start) - (off[i] - on[i])) > PLACEMENT_MS:
            fail("tone %d lasts %.2f ms, %.2f ms on the ports" % (i, end - start, off[i] - on[i]))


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


def split_recording(wav):
    rate, samples = audio.read_wav(wav)
    segments = audio.tone_segments(samples, rate)
    show(segments)
    beeps = [s for s in segments if abs(s.frequency - BEEP_HZ) < BEEP_HZ * 0.02]
    siren = [s for s in segments if s not in beeps]
    return siren, beeps


def check_siren_sound(wav, values, latency_check=None):
    check_siren_on_ports(values)
    siren, beeps = split_recording(wav)
    if len(siren) != 28 or beeps:
        fail("%d tone segments and %d beeps, expected 28 and none" % (len(siren), len(beeps)))
    check_tones(siren, values, siren_offset(siren, values, range(28)), range(28))
    check_stream(values, latency_check)


def check_stream(values, latency_check=None):
    if values.get("underruns", -1) != 0:
        fail("the stream ran dry %d times" % values.get("underruns", -1))
    (latency_check or check_latency)(values)


def check_latency(values):
    # The latency the server's reports show while sounding is the constant one: the recording
    # alone cannot tell, it has no clock in common with the player. A busy server's report can
    # be a few ms off.
    for name in ("latency_min_ms", "latency_max_ms"):
        if abs(values[name] - values["latency_ms"]) > 15:
            fail("%s is %.2f, the constant latency %.1f" % (name, values[name],
                                                           values["latency_ms"]))


def case_server(player, work):
    wav = os.path.join(work, "siren.wav")
    values = recorded_run(player, wav, "--wait-connected", "10000", "--hold", "300")
    if values.get("connected") != 1:
        fail("the player found no sound server")
    check_siren_sound(wav, values)


def case_stall(player, work):
    wav = os.path.join(work, "siren.wav")
    stall_at, stall_ms = 10, 120
    values = recorded_run(player, wav, "--wait-connected", "10000", "--hold", "300",
                          "--stall-at", str(stall_at), "--stall", str(stall_ms))
    check_siren_on_ports(values)
    if values["underruns"] < 1:
        fail("the stalled audio thread did not let the stream run dry")
    siren, _ = split_recording(wav)
    on, off = values["port_on_ms"], values["port_off_ms"]
    # What was rendered before the stall began sounds as it should: the tones that ended a post
    # window before the stall's tone began.
    before = [i for i in range(stall_at) if off[i] <= on[stall_at] - values["post_window_ms"] - 2]
    # The stall begins at the audio thread's next fill and the gap lasts until the sound written
    # after it is due; allow two latencies for that.
    after = [i for i in range(28) if on[i] >= on[stall_at] + stall_ms + 2 * values["latency_ms"]]
    if len(after) < 8:
        fail("too few tones after the stall to check")
    place = siren_offset(siren, values, before)
    check_tones(siren, values, place, list(before) + after)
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
    check_stream(values)
    siren, beeps = split_recording(wav)
    if len(siren) != 28:
        fail("%d tone segments, expected 28" % len(siren))
    beat_ms = values["beat_ms"]
    if len(beat_ms) != beat_count or len(beeps) != beat_count:
        fail("%d beats by the timer, %d in the sound, expected %d"
             % (len(beat_ms), len(beeps), beat_count))
    # The same constant latency for the siren and the beats: a beat sounds where its tick was
    # due. The output can place a beat only if the GUI thread posts it within the post window
    # after its tick; one picked up later than that (a busy machine) sounds as soon as the output
    # learns of it, and is left out of the line that places the rest.
    window = values["post_window_ms"]
    lateness = [max(0.0, p - window + 1) for p in values["beat_pickup_ms"]]  # posted a bit after
    # The first beat opens the stream and is placed by the server's first timing report, which a
    # busy server can make a ms or two off; the output takes that back in the silences after it,
    # a little at a time so that the beats stay evenly spaced. A beat may be off by what is left
    # of it, and the beats that are placed as closely as any sound place the line.
    silence_ms = [0.0]
    for gap_ms, beep in zip((b - a for a, b in zip(beat_ms, beat_ms[1:])), beeps):
        silence_ms.append(silence_ms[-1] + max(0.0, gap_ms - beep.length * 1e3))
    bounds = [max(PLACEMENT_MS, FIRST_SOUND_MS - SETTLING_MS_PER_SILENT_MS * s)
              for s in silence_ms]
    place = fit_placement(siren_pairs(siren, values, range(28))
                          + [(due, beep.start * 1e3 - BEEP_HALF_RAMP_MS)
                             for beep, due, late, bound in zip(beeps, beat_ms, lateness, bounds)
                             if late == 0.0 and bound == PLACEMENT_MS])
    check_tones(siren, values, place, range(28))
    for i, (beep, due, late) in enumerate(zip(beeps, beat_ms, lateness)):
        off_tick = beep.start * 1e3 - BEEP_HALF_RAMP_MS - place(due)
        pickup = values["beat_pickup_ms"][i]
        if late == 0.0 and abs(off_tick) > bounds[i]:
            fail("beat %d sounds %.2f ms off its tick, more than %.2f ms" % (i, off_tick, bounds[i]))
        if late > 0.0 and not -bounds[i] <= off_tick <= late + 5.0 + bounds[i]:
            fail("beat %d, picked up %.2f ms after its tick, sounds %.2f ms off it"
                 % (i, pickup, off_tick))
    # The timer's own rules: the first beat a second after the start, then 200 ms apart (plus
    # the time the GUI thread takes to pick a beat up, which a busy machine stretches).
    gaps = [b - a for a, b in zip(beat_ms, beat_ms[1:])]
    if not 1000 <= beat_ms[0] < 1100:
        fail("the first beat came %.1f ms after the start" % beat_ms[0])
    for i, gap in enumerate(gaps):
        interval = 2000 if i + 1 == beats_before else 200
        if not interval <= gap < interval + 100:
            fail("beat %d came %.1f ms after the one before, expected %d" % (i + 1, gap, interval))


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
        if not values["latency_ms"] - 15 <= values["latency_min_ms"] <= values["latency_ms"] + 500:
            fail("the first siren sounded %.1f ms after its writes" % values["latency_min_ms"])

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
         "refused": case_refused, "hold-open": case_hold_open, "no-server": case_no_server,
         "late-server": case_late_server, "gone-server": case_gone_server, "lazy": case_lazy}


def main():
    case, player = sys.argv[1], sys.argv[2]
    EXTRA_ARGS.extend(sys.argv[3:])
    with tempfile.TemporaryDirectory(prefix="zelvane-siren-") as work:
        CASES[case](player, work)
    print("PASS")


if __name__ == "__main__":
    main()
