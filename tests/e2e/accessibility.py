# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The running program's accessibility tree, read through AT-SPI as a screen reader reads it.

tree(desk) walks every accessible of the program once and returns a list of
Accessible(role, name, text, value, showing): the role's name and the accessible name, the text
of a text interface, the current value of a value interface and whether it shows on the screen
(None where the accessible has no such interface or did not answer). wait_tree(desk, until,
view) walks it again and again until until(view(rows)) holds (by default: the page tabs are
there, so the window's tree is exported), and returns view(rows) of the last walk.

The walk runs in a system Python of its own, started on the desktop's environment: the AT-SPI
bindings join the accessibility bus of the session bus they start on, which is the desktop's
private one. Run as a script, this file is that walk and prints the rows as JSON.
"""

import collections
import json
import os
import subprocess
import time

Accessible = collections.namedtuple("Accessible", "role name text value showing")

PROGRAM = "zelvane"
"""The application name the program registers under."""

SYSTEM_PYTHON = "/usr/bin/python3"
"""The Python that has the AT-SPI bindings."""


def tree(desk, timeout=60):
    """One walk of the program's accessibles on desk; an empty list while it has none."""
    out = subprocess.run([SYSTEM_PYTHON, os.path.abspath(__file__)], env=desk.env,
                         capture_output=True, text=True, timeout=timeout)
    return [Accessible(*row) for row in json.loads(out.stdout or "[]")]


def shows_page_tabs(rows):
    """Whether the main window's tree is exported: its page tabs are there."""
    return any(row.role == "page tab" for row in rows)


def wait_tree(desk, until=shows_page_tabs, view=list, timeout=15.0, interval=0.3):
    """Walks the tree until until(view(rows)) holds or timeout seconds have passed; returns
    view(rows) of the last walk. view picks what a test looks at out of the rows."""
    seen = view([])
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and not until(seen):
        seen = view(tree(desk))
        time.sleep(interval)
    return seen


def _walk_program():
    import pyatspi

    rows = []

    def optional(read):
        try:
            return read()
        except Exception:
            return None

    def walk(node):
        try:
            role, name = node.getRoleName(), node.name
        except Exception:
            return  # gone while walked
        rows.append([role, name, optional(lambda: node.queryText().getText(0, -1)),
                     optional(lambda: node.queryValue().currentValue),
                     optional(lambda: node.getState().contains(pyatspi.STATE_SHOWING))])
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i))

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app.name == PROGRAM:
            walk(app)
    return rows


if __name__ == "__main__":
    print(json.dumps(_walk_program()))
