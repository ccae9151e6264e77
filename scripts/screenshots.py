# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Takes the screenshots of the README: every page, the lap log and the compact stopwatch strip,
as the program draws them on a private desktop (Xvfb with openbox, tests/e2e/desktop.py), in the
language asked for. Run with the system Python from the top of the tree:

    /usr/bin/python3 scripts/screenshots.py --binary build/app/zelvane --out docs/screenshots
    /usr/bin/python3 scripts/screenshots.py --binary build/app/zelvane --language de \\
        --out docs/screenshots/de

Each image is the window with its frame; names: page-timer.png, page-alarm.png,
page-stopwatch.png, page-tempo.png, page-about.png, laplog.png, compact.png."""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import desktop  # noqa: E402
from desktop import PAGE_X, PAGE_Y, Desktop, wait_for  # noqa: E402

LOCALES = {"en": "en_US.UTF-8", "de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8", "es": "es_ES.UTF-8"}
PAGES = ["timer", "alarm", "stopwatch", "tempo", "about"]
"""The tabs from left to right, each 60 pixels wide."""


def frame_of(desk, wid):
    """The window manager's frame around a client window, for a picture with the title bar."""
    tree = desk.run(["xwininfo", "-children", "-id", str(wid)])
    for line in tree.splitlines():
        if line.strip().startswith("Parent window id:"):
            parent = int(line.split(":")[1].split()[0], 16)
            root = desk.run(["xwininfo", "-root"])
            if f"0x{parent:x}" not in root:
                return parent
    return wid


def shoot(desk, wid, path):
    time.sleep(0.4)  # the last repaint, and the title's next second
    desk.run(["import", "-window", str(frame_of(desk, wid)), path])
    print(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--language", default="en", choices=sorted(LOCALES))
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    locale = LOCALES[args.language]
    env = {"LANGUAGE": args.language, "LANG": locale, "LC_ALL": "", "LC_MESSAGES": ""}
    with Desktop() as desk, tempfile.TemporaryDirectory() as cwd:
        app = desk.launch(os.path.abspath(args.binary), cwd=cwd, env=env)
        wid = app.wait_window()
        time.sleep(1.5)
        x, y, _, _ = desk.geometry(wid)

        def click(px, py, page=True):
            dx, dy = (PAGE_X, PAGE_Y) if page else (0, 0)
            desk.xdotool("mousemove", "--sync", x + dx + px, y + dy + py, "click", 1)

        for index, page in enumerate(PAGES):
            before = desk.title(wid)
            click(30 + 60 * index, 10, page=False)
            # The title follows the page in front at the ticker's next second.
            app.wait_title(wid, lambda title: title != before, timeout=2.5)
            shoot(desk, wid, os.path.join(args.out, f"page-{page}.png"))

        # Two laps, then the log.
        click(30 + 60 * 2, 10, page=False)
        click(200 + 44, 127 + 17)  # Start
        time.sleep(1.3)
        click(200 + 44, 88 + 17)  # Lap
        time.sleep(1.1)
        # Where the pointer is already: a synced move there would wait for a motion that never
        # comes.
        desk.xdotool("click", 1)  # Lap
        click(200 + 20, 10 + 17)  # Log
        log = wait_for(lambda: [w for w in app.windows() if w != wid])
        shoot(desk, log[0], os.path.join(args.out, "laplog.png"))
        lx, ly, _, _ = desk.geometry(log[0])
        desk.xdotool("mousemove", "--sync", lx + 140, ly + 172, "click", 1)  # OK
        wait_for(lambda: log[0] not in app.windows())

        # The strip, the stopwatch running on.
        click(248 + 20, 10 + 17)  # Small
        strip = wait_for(lambda: app.windows())
        time.sleep(1.0)
        shoot(desk, strip[0], os.path.join(args.out, "compact.png"))
        app.close()


if __name__ == "__main__":
    main()
