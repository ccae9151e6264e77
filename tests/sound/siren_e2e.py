"""The alarm siren through the program's real sound path, heard on a private sound server.

    siren_e2e.py server|no-server|late-server PLAYER

server       the siren is recorded from a null sink: 28 tones alternating 1200 Hz and 950 Hz,
             35 ms each, about 980 ms in all, and nothing else
no-server    without a server the siren still takes about one second, silently
late-server  a server that appears after the program started is found and used
gone-server  a server that goes away while the program runs leaves it silent, on time and quiet
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import audio  # noqa: E402

SIREN = [1193181 / 994, 1193181 / 1255] * 14


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def figures(stdout):
    values = {k: float(v) for k, v in re.findall(r"(\w+)=([-\d.]+)(?:\s|$)", stdout)}
    tones = re.search(r"port_tones_ms=([\d.,]*)", stdout)
    values["port_tones_ms"] = [float(v) for v in tones.group(1).split(",") if v] if tones else []
    return values


def run_player(player, env, *args, timeout=60):
    started = time.monotonic()
    done = subprocess.run([player, *args], env={**os.environ, **env}, capture_output=True,
                          text=True, timeout=timeout)
    wall = time.monotonic() - started
    print(done.stdout.strip())
    if done.returncode != 0:
        fail("player exited with %d: %s" % (done.returncode, done.stderr))
    if done.stderr.strip():
        fail("player printed messages: " + done.stderr)
    return figures(done.stdout), wall


def check_siren_sound(wav, port_tones_ms):
    rate, samples = audio.read_wav(wav)
    segments = audio.tone_segments(samples, rate)
    for s in segments:
        print("  %7.1f Hz at %8.2f ms for %6.2f ms" % (s.frequency, s.start * 1e3, s.length * 1e3))
    if len(port_tones_ms) != 28:
        fail("%d tones on the ports, expected 28" % len(port_tones_ms))
    if len(segments) != 28:
        fail("%d tone segments, expected 28" % len(segments))
    for i, (segment, expected) in enumerate(zip(segments, SIREN)):
        if abs(segment.frequency - expected) > expected * 0.02:
            fail("tone %d is %.1f Hz, expected %.1f" % (i, segment.frequency, expected))
        # As long in the sound as between its port writes; those are 35 ms by the tick count,
        # give or take the scheduling of a busy machine.
        if abs(segment.length * 1e3 - port_tones_ms[i]) > 1.0:
            fail("tone %d lasts %.2f ms, %.2f ms on the ports" % (i, segment.length * 1e3,
                                                                 port_tones_ms[i]))
        if abs(port_tones_ms[i] - 35) > 10:
            fail("tone %d lasted %.2f ms on the ports" % (i, port_tones_ms[i]))
        if i and abs(segment.start - segments[i - 1].start - segments[i - 1].length) > 0.0015:
            fail("gap before tone %d" % i)
    total = segments[-1].start + segments[-1].length - segments[0].start
    print("siren in the sound: %.1f ms" % (total * 1e3))
    if abs(total - 0.980) > 0.030:
        fail("the siren lasts %.1f ms in the sound, expected about 980" % (total * 1e3))


def case_server(player, work):
    wav = os.path.join(work, "siren.wav")
    with audio.PulseServer() as server:
        with server.record(wav):
            values, _ = run_player(player, server.env, "--wait-connected", "10000", "--hold", "300")
    if values.get("connected") != 1:
        fail("the player found no sound server")
    if not 900 <= values["siren_ms"] <= 1300:
        fail("SoundAlarm took %.1f ms" % values["siren_ms"])
    check_siren_sound(wav, values["port_tones_ms"])


def case_no_server(player, work):
    env = audio.PulseServer.env_for(os.path.join(work, "nobody-here.sock"), work)
    values, wall = run_player(player, env)
    if not 900 <= values["siren_ms"] <= 2500:
        fail("SoundAlarm took %.1f ms without a server" % values["siren_ms"])
    if wall > 10:
        fail("the player took %.1f s without a server" % wall)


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
    values = figures(out)
    if values.get("connected") != 1:
        fail("the player never found the server that appeared")
    check_siren_sound(wav, values["port_tones_ms"])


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
    siren_ms = figures(out)["siren_ms"]
    if not 900 <= siren_ms <= 2500:
        fail("SoundAlarm took %.1f ms after the server went away" % siren_ms)


def main():
    case, player = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="zelvane-siren-") as work:
        {"server": case_server, "no-server": case_no_server,
         "late-server": case_late_server, "gone-server": case_gone_server}[case](player, work)
    print("PASS")


if __name__ == "__main__":
    main()
