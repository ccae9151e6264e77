# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""One program per alarm folder, with two real processes: a second start in the same current
folder brings the running window forward and exits; one in another folder runs on its own; a
program killed without a chance to clean up does not block the next start. Started in the home
folder, as a desktop's menu starts it, the alarms are those of the user's data folder, into which
an earlier version's alarm files are copied once, and the one program is that folder's."""

import os
import signal
import subprocess
import unittest

import desktop
from desktop import Desktop, wait_for

TIMEOUT = 10.0


class SingleInstance(unittest.TestCase):
    def directory(self):
        return desktop.working_directory(self, "zelvane-instance-")

    def launch(self, desk, cwd):
        return desk.launch(desktop.BINARY, cwd=cwd, env={"LANG": "C", "LC_ALL": "C"})

    def hidden(self, desk, wid):
        state = desk.run(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)
        return "_NET_WM_STATE_HIDDEN" in state

    def test_second_start_in_the_same_folder_brings_the_window_forward_and_exits(self):
        cwd = self.directory()
        with Desktop() as desk:
            first = self.launch(desk, cwd)
            wid = first.wait_window(timeout=TIMEOUT)
            self.assertTrue(wait_for(lambda: desk.frame_extents(wid) != (0, 0, 0, 0)))
            desk.xdotool("windowminimize", "--sync", wid)
            self.assertTrue(wait_for(lambda: self.hidden(desk, wid)))

            second = self.launch(desk, cwd)
            try:
                second.proc.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                self.fail("the second start did not end")
            output = second.read_output()
            self.assertEqual(second.proc.returncode, 0, output)
            self.assertIn("already running in this folder", output)
            # The running window is back on the screen, and still the program's only one.
            self.assertTrue(wait_for(lambda: not self.hidden(desk, wid)),
                            "the running window stayed minimised")
            self.assertEqual(first.windows(), [wid])
            self.assertIsNone(first.proc.poll())
            first.assert_clean_exit(self)

    def test_a_start_in_the_home_folder_keeps_its_alarms_in_the_data_folder(self):
        old = {"ZVAlarms.txt": b"Renew passport\r\n",
               "ZVAlarmTimes.txt": b"21 Dec 2036 09:00:00\r\n", "ZVAlarmSet.txt": b"Date\r\n"}
        with Desktop() as desk:
            home = desk.env["HOME"]
            data = os.path.join(home, "data", "zelvane")
            for name, content in old.items():
                with open(os.path.join(home, name), "wb") as f:
                    f.write(content)
            env = {"LANG": "C", "LC_ALL": "C", "XDG_DATA_HOME": os.path.join(home, "data")}
            first = desk.launch(desktop.BINARY, cwd=home, env=env)
            first.wait_window(timeout=TIMEOUT)
            # The data folder is the alarm folder: a start there finds the program running.
            second = desk.launch(desktop.BINARY, cwd=data, env=env)
            second.proc.wait(timeout=TIMEOUT)
            self.assertIn("already running in this folder", second.read_output())
            first.assert_clean_exit(self)
            for name, content in old.items():
                with open(os.path.join(data, name), "rb") as f:
                    self.assertEqual(f.read(), content, name)
                # The originals stay for an earlier version.
                with open(os.path.join(home, name), "rb") as f:
                    self.assertEqual(f.read(), content, name)
            self.assertEqual(os.stat(data).st_mode & 0o777, 0o700)

    def test_other_folders_run_on_their_own(self):
        with Desktop() as desk:
            apps = [self.launch(desk, self.directory()) for _ in range(2)]
            for app in apps:
                app.wait_window(timeout=TIMEOUT)
            for app in apps:
                app.assert_clean_exit(self)

    def test_a_killed_program_does_not_block_the_next_start(self):
        cwd = self.directory()
        with Desktop() as desk:
            killed = self.launch(desk, cwd)
            killed.wait_window(timeout=TIMEOUT)
            killed.proc.send_signal(signal.SIGKILL)
            killed.proc.wait(timeout=TIMEOUT)
            # Its socket is still there; the lock went with the process.
            after = self.launch(desk, cwd)
            after.wait_window(timeout=TIMEOUT)
            after.assert_clean_exit(self)


if __name__ == "__main__":
    desktop.main()
