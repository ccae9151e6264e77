# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up time: from starting the binary to its main window mapped (and to the status title).

Starts the program --runs times on one private X server with openbox and polls the X server
without pause (each poll is one xdotool or xprop call, a few milliseconds, which bounds the
resolution), then closes it as a user does. Prints every run and the median.

    /usr/bin/python3 bench/app/startup.py --binary /usr/bin/zelvane [--runs 10]
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()

    mapped_ms, titled_ms = [], []
    with Desktop() as desk:
        for run in range(args.runs):
            started = time.monotonic()
            app = desk.launch(args.binary, env={"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"})
            windows = []
            while not windows:
                if app.proc.poll() is not None:
                    sys.exit(f"{args.binary} ended with {app.proc.returncode}")
                windows = app.windows()
            mapped = time.monotonic() - started
            while not (desk.title(windows[0]) or "").startswith("Zelvane : "):
                pass
            titled = time.monotonic() - started
            app.close()
            if app.proc.returncode != 0:
                sys.exit(f"{args.binary} closed with {app.proc.returncode}")
            mapped_ms.append(mapped * 1000)
            titled_ms.append(titled * 1000)
            print(f"run {run + 1}: window mapped after {mapped_ms[-1]:.0f} ms, "
                  f"status title after {titled_ms[-1]:.0f} ms", flush=True)
    print(f"median of {args.runs}: mapped {statistics.median(mapped_ms):.0f} ms "
          f"(min {min(mapped_ms):.0f}, max {max(mapped_ms):.0f}), status title "
          f"{statistics.median(titled_ms):.0f} ms")


if __name__ == "__main__":
    main()
