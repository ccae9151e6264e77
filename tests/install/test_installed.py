# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The installed package: its files where desktops look for them, and /usr/bin/zelvane started
once on a private desktop, its window mapped with the status as its title, then closed as a user
closes it. Run by scripts/package.sh after the package is installed; not part of CTest, since it
needs the package in the machine."""

import configparser
import os
import shutil
import subprocess
import time
import unittest

import desktop
from desktop import Desktop

APP_ID = "org.example.zelvane"
DESKTOP_ENTRY = f"/usr/share/applications/{APP_ID}.desktop"
ICON = f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"
METAINFO = f"/usr/share/metainfo/{APP_ID}.metainfo.xml"


def desktop_entry():
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(DESKTOP_ENTRY)
    return parser["Desktop Entry"]


class InstalledPackage(unittest.TestCase):
    def test_files_come_from_the_package(self):
        owned = subprocess.run(["dpkg-query", "-L", "zelvane"], capture_output=True, text=True,
                               check=True).stdout.split("\n")
        for path in (desktop.BINARY, DESKTOP_ENTRY, ICON, METAINFO,
                     "/usr/share/man/man1/zelvane.1.gz"):
            with self.subTest(path):
                self.assertIn(path, owned)
                self.assertTrue(os.path.isfile(path), path)

    def test_desktop_entry_starts_this_program_with_its_icon(self):
        entry = desktop_entry()
        self.assertEqual(shutil.which(entry["Exec"].split()[0]), desktop.BINARY)
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertTrue(os.path.isfile(
            f"/usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg"))

    def test_starts_shows_its_status_and_closes(self):
        with Desktop() as desk:
            started = time.monotonic()
            app = desk.launch(desktop.BINARY, env={"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"},
                              in_place=True)
            wid = app.wait_window(timeout=15.0)
            mapped = time.monotonic() - started
            print(f"\n/usr/bin/zelvane to its mapped window: {mapped * 1000:.0f} ms", flush=True)
            title = app.wait_title(wid, lambda t: t.startswith("Zelvane : "), timeout=3.0)
            self.assertTrue(title.startswith("Zelvane : "), title)
            # The desktop matches the window to its entry by the window class.
            wm_class = desk.run(["xprop", "-id", str(wid), "WM_CLASS"])
            self.assertIn(f'"{desktop_entry()["StartupWMClass"]}"', wm_class)
            app.assert_clean_exit(self)
            # An installed program keeps its settings in the user's folder, even for root.
            self.assertTrue(os.path.isfile(
                os.path.join(desk.env["XDG_CONFIG_HOME"], "zelvane", "Zelvane.ini")))
            self.assertFalse(os.path.exists(os.path.join(os.path.dirname(desktop.BINARY),
                                                         "Zelvane.ini")))
            # Started in the home folder, as from the menu: the alarms are in the data folder.
            home = desk.env["HOME"]
            self.assertTrue(os.path.isfile(
                os.path.join(home, ".local", "share", "zelvane", "ZVAlarms.txt")))
            self.assertFalse(os.path.exists(os.path.join(home, "ZVAlarms.txt")))

    def test_speaks_german_from_its_installed_translations(self):
        # The translations lie in <datadir>/zelvane/translations beside the program's folder.
        translations = os.path.join(os.path.dirname(os.path.dirname(desktop.BINARY)), "share",
                                    "zelvane", "translations")
        for language in ("de", "es", "fr"):
            self.assertTrue(os.path.isfile(os.path.join(translations, f"zelvane_{language}.qm")))
        with Desktop() as desk:
            app = desk.launch(desktop.BINARY, in_place=True, cwd=desk.tmp,
                              env={"LANGUAGE": "de", "LANG": "de_DE.UTF-8", "LC_ALL": ""})
            wid = app.wait_window(timeout=15.0)
            x, y, _, _ = desk.geometry(wid)
            desk.xdotool("mousemove", "--sync", x + 150, y + 10, "click", 1)  # the third tab
            title = app.wait_title(wid, lambda t: t.startswith("Stoppuhr: "), timeout=5.0)
            self.assertEqual(title, "Stoppuhr: 00:00:00:00")
            app.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
