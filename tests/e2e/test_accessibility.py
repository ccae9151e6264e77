"""Every control of the real binary can be found and read through AT-SPI, as a screen reader
finds it: by its role and the name it speaks."""

import json
import subprocess
import time
import unittest

import desktop
from desktop import Desktop


# Runs in the system Python, which has the AT-SPI bindings; prints the tree as JSON rows.
WALKER = r"""
import json, pyatspi
rows = []
def walk(node):
    try:
        role, name = node.getRoleName(), node.name
    except Exception:
        return
    try:
        text = node.queryText().getText(0, -1)
    except Exception:
        text = None
    rows.append([role, name, text])
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i))
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app.name == "zelvane":
        walk(app)
print(json.dumps(rows))
"""

CONTROL_ROLES = {"push button", "spin button", "text", "check box", "radio button", "page tab"}


class Accessibility(unittest.TestCase):
    def test_every_control_has_a_name_and_can_be_read(self):
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY)
            app.wait_window()
            rows = []
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and not any(r[0] == "page tab" for r in rows):
                out = subprocess.run(["/usr/bin/python3", "-c", WALKER], env=desk.env,
                                     capture_output=True, text=True, timeout=60)
                rows = json.loads(out.stdout or "[]")
                time.sleep(0.3)
            app.assert_clean_exit(self)

        found = {(role, name): text for role, name, text in rows}
        unnamed = [row for row in rows if row[0] in CONTROL_ROLES and not row[1]]
        self.assertEqual(unnamed, [])
        for tab in ("Timer", "Alarm", "Stopwatch", "Tempo", "About"):
            self.assertIn(("page tab", tab), found)
        expected = {
            ("spin button", "Hours"): "0", ("spin button", "Minutes"): "0",
            ("spin button", "Seconds"): "0", ("spin button", "Run times"): "1",
            ("text", "Time left"): "00 : 00 : 00",
            ("text", "Stopwatch Time"): "00:00:00:00", ("text", "Completed laps"): "0",
            ("text", "Average lap time"): "00:00:00:00",
            ("spin button", "Multiplier"): "1", ("spin button", "Tempo"): "60",
            ("text", "Total Count"): "0", ("text", "Tempo"): "0",
        }
        for key, text in expected.items():
            self.assertIn(key, found)
            self.assertEqual(found[key], text, key)
        for control in [("radio button", "Run only once"), ("radio button", "Repeat continuously"),
                        ("radio button", "Run"), ("check box", "Show Alarm"),
                        ("push button", "Start"), ("push button", "Reset"),
                        ("push button", "Lap"), ("push button", "Log"),
                        ("push button", "Small"), ("push button", "Beat"),
                        ("label", "Zelvane 1.02")]:
            self.assertIn(control, found)


if __name__ == "__main__":
    desktop.main()
