# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Figures of an idle Zelvane: resident memory after 5 s and wake-ups per second.

Starts the real binary on a private X server (and, with --sound, a private sound server), waits
5 s, reads VmRSS, then counts the context switches of all its threads over a window of
--seconds. A thread that sleeps in the kernel and wakes up costs one voluntary switch per wake.

    /usr/bin/python3 bench/app/idle.py --binary build/app/zelvane [--seconds 20] [--sound]
        [--page 1] [--alarms 1000]

--alarms N starts it in a directory whose alarm files hold N alarms, all in the future, written
in the C locale's date-time text (the program then runs in the C locale).
"""

import argparse
import contextlib
import glob
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402


def status(pid, key, task=None):
    path = f"/proc/{pid}/task/{task}/status" if task else f"/proc/{pid}/status"
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def switches(pid):
    per_thread = {}
    for task_dir in glob.glob(f"/proc/{pid}/task/*"):
        task = os.path.basename(task_dir)
        try:
            with open(f"{task_dir}/comm") as f:
                name = f.read().strip()
            per_thread[f"{task} {name}"] = (status(pid, "voluntary_ctxt_switches", task)
                                            + status(pid, "nonvoluntary_ctxt_switches", task))
        except FileNotFoundError:
            pass
    return per_thread


def write_alarms(directory, count):
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    messages, times, kinds = [], [], []
    for i in range(count):
        messages.append(f"Alarm number {i}")
        times.append(f"{1 + i % 28} {months[i % 12]} {2090 + i % 9} {i % 24:02}:{i % 60:02}:00")
        kinds.append("EvDay" if i % 3 == 0 else "Date")
    for name, lines in (("ZVAlarms.txt", messages), ("ZVAlarmTimes.txt", times),
                        ("ZVAlarmSet.txt", kinds)):
        with open(os.path.join(directory, name), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--sound", action="store_true", help="run a private sound server too")
    parser.add_argument("--page", type=int, default=4,
                        help="the page in front while idle (0 Timer ... 4 About)")
    parser.add_argument("--alarms", type=int, default=0,
                        help="start with this many alarms in the store")
    args = parser.parse_args()

    with contextlib.ExitStack() as stack:
        extra = {}
        if args.sound:
            from audio import PulseServer
            extra = stack.enter_context(PulseServer()).env
        desk = stack.enter_context(Desktop(extra_env=extra))
        cwd, env = None, None
        if args.alarms:
            cwd = stack.enter_context(tempfile.TemporaryDirectory(prefix="zelvane-idle-"))
            write_alarms(cwd, args.alarms)
            env = {"LANG": "C", "LC_ALL": "C"}
        app = desk.launch(os.path.abspath(args.binary), cwd=cwd, env=env)
        wid = app.wait_window()
        if args.page != 4:
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 30 + 60 * args.page, y + 10, "click", 1)
            desk.xdotool("mousemove", "--sync", 5, 5)
        time.sleep(5.0)
        rss = status(app.pid, "VmRSS")
        before = switches(app.pid)
        time.sleep(args.seconds)
        after = switches(app.pid)
        app.close()

    total = sum(after.get(k, 0) - v for k, v in before.items())
    print(f"resident memory after 5 s idle: {rss / 1024:.1f} MiB ({rss} kB)")
    print(f"wake-ups over {args.seconds:.0f} s: {total}, {total / args.seconds:.2f} per second")
    for key in sorted(before):
        delta = after.get(key, 0) - before[key]
        print(f"  thread {key:<28} {delta / args.seconds:6.2f} per second")


if __name__ == "__main__":
    main()
