# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""One program per alarm folder, with two real processes: a second start in the same current
folder brings the running window forward and exits; one in another folder runs on its own; a
program killed without a chance to clean up does not block the next start. Started in the home
folder, as a desktop's menu starts it, the alarms are those of the user's data folder, into which
an earlier version's alarm files are copied once, and the one program is that folder's: many first
starts at once make one program and one copy, and a data folder that is not the user's alone is
left alone while the alarms stay in the home folder."""

import fcntl
import os
import signal
import subprocess
import unittest

import accessibility
import desktop
from desktop import Desktop, wait_for

TIMEOUT = 10.0
BUSY_TIMEOUT = 60.0
"""For steps of many programs starting at once on a machine whose every core may be busy."""


def write_alarms(folder, message, kind=b"Date"):
    """The three alarm files of one alarm far in the future, in the C locale's form; returns
    their contents by name."""
    contents = {"ZVAlarms.txt": message + b"\r\n",
                "ZVAlarmTimes.txt": b"21 Dec 2036 09:00:00\r\n", "ZVAlarmSet.txt": kind + b"\r\n"}
    for name, content in contents.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    return contents


def folder_contents(folder):
    """Every entry of folder with the bytes of the regular files (None for anything else)."""
    found = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                found[name] = f.read()
        else:
            found[name] = None
    return found


def blocked_on(path):
    """How many processes wait for an flock() on the file at path (/proc/locks lists each waiter
    with "->" before it)."""
    inode = os.stat(path).st_ino
    with open("/proc/locks") as locks:
        return sum(1 for line in locks
                   if "->" in line.split()[:2] and any(
                       field.count(":") == 2 and field.rsplit(":", 1)[1] == str(inode)
                       for field in line.split()))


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

    def test_first_starts_at_once_in_the_home_folder_make_one_program_and_one_copy(self):
        # An earlier version's files in the home folder and no data folder yet: the starts race
        # to make the data folder, to take its lock and to copy the files into it.
        for count in (3, 12):
            with self.subTest(starts=count):
                self.first_starts_at_once(count)

    def first_starts_at_once(self, count):
        with Desktop() as desk:
            home = desk.env["HOME"]
            data = os.path.join(home, "data", "zelvane")
            old = write_alarms(home, b"Renew passport")
            env = {"LANG": "C", "LC_ALL": "C", "XDG_DATA_HOME": os.path.join(home, "data"),
                   "XDG_STATE_HOME": os.path.join(home, "state")}
            # Each start waits in a shell for a shared flock on a gate the test holds
            # exclusively, then becomes the program; letting go of the gate lets all go at once.
            gate = os.path.join(desk.tmp, "gate")
            gate_fd = os.open(gate, os.O_RDWR | os.O_CREAT, 0o600)
            try:
                fcntl.flock(gate_fd, fcntl.LOCK_EX)
                prefix = ["sh", "-c", 'flock -s "$1" true && exec "$2"', "sh", gate]
                apps = [desk.launch(desktop.BINARY, cwd=home, env=env, prefix=prefix)
                        for _ in range(count)]
                self.assertTrue(wait_for(lambda: blocked_on(gate) == count, BUSY_TIMEOUT),
                                f"{blocked_on(gate)} of {count} starts wait at the gate")
            finally:
                os.close(gate_fd)

            def running():
                return [app for app in apps if app.proc.poll() is None]

            wait_for(lambda: len(running()) <= 1, BUSY_TIMEOUT)
            left = running()
            self.assertEqual(len(left), 1, "\n".join(a.read_output() for a in left))
            [first] = left
            for app in apps:
                if app is first:
                    continue
                output = app.read_output()
                self.assertIn("already running in this folder", output)
                # One that gave up waiting for the first one's answer says so and fails.
                self.assertEqual(app.proc.returncode,
                                 1 if "not answering" in output else 0, output)
                self.assertNotIn("Sanitizer", output)
            wid = first.wait_window(timeout=BUSY_TIMEOUT)
            self.assertEqual(first.windows(), [wid])
            # The copy was made once and whole: the three files with the old bytes, nothing
            # beside them.
            self.assertEqual(wait_for(lambda: folder_contents(data) == old, TIMEOUT) and
                             folder_contents(data), old)

            # The data folder is the alarm folder: a start there finds the program running.
            again = desk.launch(desktop.BINARY, cwd=data, env=env)
            again.proc.wait(timeout=BUSY_TIMEOUT)
            self.assertIn("already running in this folder", again.read_output())
            self.assertEqual(first.windows(), [wid])
            first.assert_clean_exit(self)
            self.assertEqual(folder_contents(data), old)
            for name, content in old.items():
                with open(os.path.join(home, name), "rb") as f:
                    self.assertEqual(f.read(), content, name)

    def test_a_data_folder_the_user_cannot_trust_is_not_used(self):
        # A neighbour's alarms in a data folder that is not the user's alone: the program keeps
        # the alarms in the home folder, still as the one program of the home folder's starts.
        cases = [("others may write to it", 0o777, None, "Other users may write to")]
        if os.geteuid() == 0:
            cases.append(("it is another user's", 0o700, 65534, "belongs to another user."))
        for case, mode, owner, reason in cases:
            with self.subTest(case):
                self.untrusted_data_folder(mode, owner, reason)

    def untrusted_data_folder(self, mode, owner, reason):
        with Desktop(accessibility=True) as desk:
            home = desk.env["HOME"]
            data = os.path.join(home, "data", "zelvane")
            os.makedirs(data)
            neighbours = write_alarms(data, b"Neighbour's secret", b"EvDay")
            os.chmod(data, mode)
            if owner is not None:
                os.chown(data, owner, owner)
            mine = write_alarms(home, b"My own alarm")
            env = {"LANG": "C", "LC_ALL": "C", "XDG_DATA_HOME": os.path.join(home, "data"),
                   "XDG_STATE_HOME": os.path.join(home, "state")}
            first = desk.launch(desktop.BINARY, cwd=home, env=env)
            wid = first.wait_window(timeout=BUSY_TIMEOUT)
            output = first.read_output()
            self.assertIn(f"zelvane: the alarms stay in {home}: Cannot create folder {data} ",
                          output)
            self.assertIn(reason, output)

            items = accessibility.wait_tree(
                desk, lambda names: "My own alarm" in names, timeout=BUSY_TIMEOUT,
                view=lambda rows: [row.name for row in rows if row.role == "list item"])
            self.assertEqual(items, ["My own alarm"])

            # The lock is still the data folder's: a second start in the home folder finds the
            # first one running.
            second = desk.launch(desktop.BINARY, cwd=home, env=env)
            second.proc.wait(timeout=BUSY_TIMEOUT)
            self.assertIn("already running in this folder", second.read_output())
            self.assertEqual(second.proc.returncode, 0, second.read_output())
            self.assertEqual(first.windows(), [wid])
            first.assert_clean_exit(self)
            # Nothing of the user's went into the neighbour's folder, and nothing of it changed.
            self.assertEqual(folder_contents(data), neighbours)
            self.assertEqual(os.stat(data).st_mode & 0o777, mode)
            for name, content in mine.items():
                with open(os.path.join(home, name), "rb") as f:
                    self.assertEqual(f.read(), content, name)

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
