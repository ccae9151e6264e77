# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Runs the sound figures with a private null-sink sound server, then without any server.

    /usr/bin/python3 bench/sound/run_sound_bench.py BUILD/bench/sound/zelvane_sound_bench
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import audio  # noqa: E402


def main():
    bench = sys.argv[1]
    # A null sink that nobody listens to runs in two-second blocks and lets a new stream wait
    # that long; a listener on its monitor (as on a desktop, where the device sets the pace)
    # keeps it at a short latency.
    print("=== with a private sound server (null sink, 48 kHz, recorded by parec)", flush=True)
    with tempfile.TemporaryDirectory(prefix="zelvane-bench-") as work:
        with audio.PulseServer() as server, server.record(os.path.join(work, "bench.wav")):
            subprocess.run([bench], env={**os.environ, **server.env}, check=True)
    print("\n=== without a sound server", flush=True)
    with tempfile.TemporaryDirectory(prefix="zelvane-bench-") as work:
        env = audio.PulseServer.env_for(os.path.join(work, "none.sock"), work)
        subprocess.run([bench], env={**os.environ, **env}, check=True)


if __name__ == "__main__":
    main()
