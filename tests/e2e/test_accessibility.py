"""Every control of the real binary can be found and read through AT-SPI, as a screen reader
finds it: by its role and the name it speaks."""

import unittest

import accessibility
import desktop
from desktop import Desktop


CONTROL_ROLES = {"push button", "spin button", "text", "check box", "radio button", "page tab"}


class Accessibility(unittest.TestCase):
    def test_every_control_has_a_name_and_can_be_read(self):
        with Desktop(accessibility=True) as desk:
            app = desk.launch(desktop.BINARY)
            app.wait_window()
            rows = accessibility.wait_tree(desk)
            app.assert_clean_exit(self)

        found = {(row.role, row.name): row.text for row in rows}
        unnamed = [row for row in rows if row.role in CONTROL_ROLES and not row.name]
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
