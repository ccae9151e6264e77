#!/usr/bin/python3
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a test program on a freshly made disk of one of the kinds alarm files are kept on.

Zelvane keeps its alarms in the folder it is started from: a home folder on ext4, a tmpfs, a USB
stick formatted FAT or exFAT. Each of these treats links, modes, renames and flushes its own way,
and a save that only ever ran on the build machine's /tmp meets the others first on a user's disk.
This makes an image of the kind, mounts it inside private mount and PID namespaces of its own, so
that nothing shows in the machine's mount table and nothing stays mounted, attached or running
after the run however it ends, and runs the program there with

    ZELVANE_TEST_DISK         the root of the mounted disk, where the program makes its folders
    ZELVANE_TEST_DISK_KIND    ext4, tmpfs, vfat or exfat: what the program may expect of it
    ZELVANE_TEST_DISK_DRIVER  kernel, fusefat or exfat-fuse: whose quirks come on top (exfat-fuse
                              shows a file unlinked while open as .fuse_hidden... until closed)

    /usr/bin/python3 on_disk_kinds.py --kind vfat -- build/tests/pages/alarm/tst_alarmfiles [args]

FAT and exFAT are mounted by the kernel's drivers where /proc/filesystems lists them, else
through FUSE (fusefat, exfat-fuse). Run by a user other than root, the disk is mounted as root of
a user namespace and the program runs as that user again; only tmpfs and fusefat can be mounted
so. Exit status: 0 when the program passed, 1 when it failed or the disk could not be made, 77
(CTest's skip) when this machine cannot mount the kind at all, with the reason printed.
"""

import argparse
import ctypes
import dataclasses
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
KINDS = ("ext4", "tmpfs", "vfat", "exfat")
# Room for a file just over the 64 MiB the alarm files may have, which FAT cannot keep sparse.
IMAGE_MIB = 256
# Where a tool is missing, the Debian package that has it.
PACKAGES = {
    "unshare": "util-linux",
    "mount": "mount",
    "umount": "mount",
    "losetup": "mount",
    "mkfs.ext4": "e2fsprogs",
    "fsck.ext4": "e2fsprogs",
    "mkfs.vfat": "dosfstools",
    "fsck.vfat": "dosfstools",
    "fusefat": "fusefat",
    "mkfs.exfat": "exfatprogs",
    "fsck.exfat": "exfatprogs",
    "mount.exfat-fuse": "exfat-fuse",
}


def say(text):
    """Prints a line of the driver's own, marked, among the program's output."""
    print(f"on_disk_kinds: {text}", flush=True)


@dataclasses.dataclass
class Disk:
    """How a kind is made and mounted on this machine."""

    kind: str
    driver: str  # "kernel" or the FUSE program
    mkfs: list  # the command that formats the image, without the image; empty for tmpfs
    fsck: list  # a read-only check of the image afterwards; empty for none
    tools: list  # every program the steps below run
    needs_root: bool  # a loop device, or a filesystem the kernel mounts only for the real root
    fuse: bool

    @property
    def image(self):
        """Whether the disk lives in an image file (all but tmpfs)."""
        return bool(self.mkfs)


def kernel_filesystems():
    """The filesystems this kernel can mount now: a FAT stick is mounted by the kernel where it
    can, and only the kernel's driver shows how a user's machine treats it."""
    try:
        with open("/proc/filesystems", encoding="ascii") as listing:
            return {line.split()[-1] for line in listing if line.strip()}
    except OSError:
        return set()


def disk_for(kind):
    """The way to make and mount a disk of the kind here."""
    base = ["unshare", "mount", "umount"]
    if kind == "tmpfs":
        return Disk(kind, "kernel", [], [], base, False, False)
    if kind == "ext4":
        return Disk(kind, "kernel", ["mkfs.ext4", "-q", "-F", "-L", "ZELVANE"],
                    ["fsck.ext4", "-n", "-f"], base + ["losetup", "mkfs.ext4", "fsck.ext4"],
                    True, False)
    # A stick of today's size is FAT32, whatever the small image would get by default. No volume
    # label: fusefat shows a FAT label as a file in the root folder.
    mkfs = ["mkfs.vfat", "-F", "32"] if kind == "vfat" else ["mkfs.exfat"]
    fsck = ["fsck.vfat", "-n"] if kind == "vfat" else ["fsck.exfat", "-n"]
    tools = base + [mkfs[0], fsck[0]]
    if kind in kernel_filesystems():
        return Disk(kind, "kernel", mkfs, fsck, tools + ["losetup"], True, False)
    if kind == "vfat":
        # fusefat works on the image file itself, so it needs no loop device and no real root.
        return Disk(kind, "fusefat", mkfs, fsck, tools + ["fusefat"], False, True)
    # exfat-fuse run as root mounts a block device only: a loop device over the image.
    return Disk(kind, "exfat-fuse", mkfs, fsck, tools + ["losetup", "mount.exfat-fuse"], True, True)


def find_tool(name):
    """The path of a program; the system folders are searched too, since an ordinary user's PATH
    often has no sbin and mkfs, losetup and the mount helpers live there."""
    path = os.environ.get("PATH", os.defpath) + ":/usr/sbin:/sbin:/usr/bin:/bin"
    return shutil.which(name, path=path)


def tool(name):
    """The path of a program checked for before the run began."""
    found = find_tool(name)
    if not found:
        raise RuntimeError(f"{name} went missing during the run")
    return found


def namespace_command():
    """unshare with the namespaces the disk is mounted in. In its own PID namespace this driver's
    inner half is init: every process of the run is its child or is handed to it, so it can end
    them all, and the kernel kills whatever is left when it ends. Without root, a user namespace
    in which this user is root lets the mounts be made at all."""
    command = [tool("unshare")]
    if os.geteuid() != 0:
        command += ["--user", "--map-root-user"]
    return command + ["--mount", "--propagation", "private", "--pid", "--fork", "--mount-proc"]


def prctl(option, value):
    """Sets a process attribute the standard library has no call for."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(option, value, 0, 0, 0) != 0:
        code = ctypes.get_errno()
        raise OSError(code, os.strerror(code))


def die_with_parent(signum):
    """Has the kernel send this process the signal when its parent ends (PR_SET_PDEATHSIG), so
    that a killed driver does not leave the run going on without it."""
    prctl(PR_SET_PDEATHSIG, signum)


def why_not(disk):
    """Why this machine cannot mount the disk, or None: a machine without the means skips the
    kind with a reason rather than failing a test that never ran."""
    for name in disk.tools:
        if not find_tool(name):
            return f"{name} is missing (Debian package {PACKAGES.get(name, name)})"
    if disk.needs_root and os.geteuid() != 0:
        return f"mounting {disk.kind} here ({disk.driver} driver) needs root"
    if disk.fuse and not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return ("there is no /dev/fuse" if not os.path.exists("/dev/fuse")
                else "/dev/fuse is not open to this user")
    if disk.needs_root and not os.path.exists("/dev/loop-control"):
        return "there are no loop devices (no /dev/loop-control)"
    probe = subprocess.run(namespace_command() + [sys.executable, "-c", ""], capture_output=True,
                           text=True, check=False)
    if probe.returncode != 0:
        return f"no private mount namespace can be made: {probe.stderr.strip()}"
    return None


def run_quietly(command, what):
    """Runs a step whose chatter is of no interest unless it fails, and then says what failed."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{what} failed (exit status {done.returncode}): "
                           f"{' '.join(command)}\n{done.stdout.rstrip()}")
    return done.stdout


def mounted_type(path):
    """The filesystem type mounted at the path in this mount namespace (the last mount there, the
    one seen), or None."""
    found = None
    with open("/proc/self/mountinfo", encoding="utf-8", errors="surrogateescape") as table:
        for line in table:
            fields, _, rest = line.partition(" - ")
            mount_point = fields.split(" ")[4]
            # mountinfo writes space, tab, newline and backslash as octal escapes.
            for escape, char in (("\\040", " "), ("\\011", "\t"), ("\\012", "\n"),
                                 ("\\134", "\\")):
                mount_point = mount_point.replace(escape, char)
            if mount_point == path:
                found = rest.split(" ")[0]
    return found


def attached_loops(image):
    """The loop devices over the image; the kernel keeps one attached until it is detached, so
    one forgotten would outlive the run."""
    if not find_tool("losetup") or not os.path.exists(image):
        return []
    listing = subprocess.run([tool("losetup"), "-j", image], capture_output=True, text=True,
                             check=False).stdout
    return [line.split(":", 1)[0] for line in listing.splitlines() if line.strip()]


def mount(disk, image, mount_point, log):
    """Mounts the disk inside the namespace. A loop device is detached as soon as the mount holds
    it: the kernel then lets it go by itself when the mount closes it, even when the run is
    killed."""
    if disk.kind == "tmpfs":
        run_quietly([tool("mount"), "-t", "tmpfs", "-o", f"size={IMAGE_MIB}m,mode=0755",
                     "zelvane", mount_point], "mounting tmpfs")
    elif disk.driver == "kernel":
        # mount's own loop device is made to go away by itself when unmounted.
        run_quietly([tool("mount"), "-t", disk.kind, "-o", "loop", image, mount_point],
                    f"mounting {disk.kind}")
    elif disk.driver == "fusefat":
        # fusefat mounts read-only unless asked with rw+. hard_remove: by default FUSE renames
        # a file that is unlinked or renamed over while open to .fuse_hidden..., a name the
        # program never made, and fusefat leaves pieces of that long name in the directory when
        # it deletes it (fsck calls the image damaged). The kernel's FAT driver does neither.
        start_fuse([tool("fusefat"), "-o", "rw+,hard_remove", image, mount_point], log)
    else:
        loop = run_quietly([tool("losetup"), "-f", "--show", image], "attaching a loop device")
        loop = loop.strip()
        try:
            start_fuse([tool("mount.exfat-fuse"), loop, mount_point], log)
        finally:
            run_quietly([tool("losetup"), "-d", loop], f"detaching {loop}")
    found = mounted_type(mount_point)
    if not found:
        raise RuntimeError(f"nothing is mounted at {mount_point} after mounting {disk.kind}")
    return found


def start_fuse(command, log):
    """Starts a FUSE driver, which goes to the background once the mount is there; what it says
    goes to the log, shown only when the mount fails."""
    with open(log, "ab") as out:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                              check=False)
    if done.returncode != 0:
        with open(log, encoding="utf-8", errors="replace") as out:
            said = out.read().rstrip()
        raise RuntimeError(f"{' '.join(command)} failed (exit status {done.returncode})\n{said}")


def unmount(mount_point):
    """Unmounts the disk, which for FUSE also tells its driver to write out and end."""
    run_quietly([tool("umount"), mount_point], f"unmounting {mount_point}")


class Stopped(Exception):
    """A signal asked the run to end before the program did."""


def stop(signum, _frame):
    """Turns SIGTERM, SIGINT or SIGHUP into an exception, so that the run still unmounts on its
    way out."""
    raise Stopped(signal.Signals(signum).name)


def on_stop_signals(handler):
    """Installs the handler for every signal that ends a run early."""
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, handler)


def others_in_namespace():
    """Every process of the PID namespace but its init, this process; zombies until reaped."""
    return {int(name) for name in os.listdir("/proc") if name.isdigit() and name != "1"}


def reap_ended():
    """Reaps every child that has ended. As init of the namespace this process is handed every
    orphan in it; reaped, a process the program left no longer answers kill(pid, 0)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def reap_until(pid):
    """Waits for the program, reaping whatever else ends meanwhile. Returns its exit status in
    subprocess's terms (minus the signal for a killed program)."""
    while True:
        reaped, status = os.waitpid(-1, 0)
        if reaped == pid:
            return os.waitstatus_to_exitcode(status)


def end_processes(keep, kill, seconds):
    """Waits until no process of the namespace is left but those kept, killing the others first
    when asked to. False when some were still there after the time given."""
    deadline = time.monotonic() + seconds
    while True:
        reap_ended()
        left = others_in_namespace() - keep
        if not left:
            return True
        if time.monotonic() > deadline:
            return False
        for pid in left if kill else ():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.02)


def tear_down(mount_point, drivers):
    """Ends the run in the one order that cannot hang. A FUSE driver killed as the last process
    of the mount namespace unmounts its own disk on the way out, and for a block device (exFAT)
    the kernel then waits for the driver's answer to the unmount, forever. So first every
    process but the drivers goes, then the disk is unmounted while its driver runs, then the
    driver ends by itself; one that will not is killed while this process still holds the
    namespace."""
    on_stop_signals(signal.SIG_IGN)
    end_processes(drivers, True, 10)
    try:
        if mounted_type(mount_point):
            unmount(mount_point)
    finally:
        if not end_processes(set(), False, 10):
            say("the disk's driver had not ended 10 s after the unmount; killed")
            end_processes(set(), True, 10)


def as_user_again(ids, command):
    """The command run as the user who started the driver, from inside the user namespace where
    that user is root: a program that sees itself as root takes root's ways (ignoring modes,
    dropping to nobody, whom that namespace does not have)."""
    if not ids:
        return command
    uid, gid = ids.split(":")
    return [tool("unshare"), "--user", f"--map-user={uid}", f"--map-group={gid}", "--"] + command


def inside(disk, scratch, ids, command):
    """The half that runs in the namespaces: mounts, runs the program there, unmounts."""
    # Whether the driver ends or its unshare is killed, this half is told, and unmounts.
    die_with_parent(signal.SIGTERM)
    on_stop_signals(stop)
    image = os.path.join(scratch, "disk.img")
    mount_point = os.path.join(scratch, "disk")
    drivers = set()
    stopped = None
    try:
        fstype = mount(disk, image, mount_point, os.path.join(scratch, "driver.log"))
        # Nothing runs in the namespace yet but its init and the disk's FUSE driver.
        drivers = others_in_namespace()
        say(f"{disk.kind} ({disk.driver} driver, mounted as {fstype}) at {mount_point}")
        env = dict(os.environ, ZELVANE_TEST_DISK=mount_point, ZELVANE_TEST_DISK_KIND=disk.kind,
                   ZELVANE_TEST_DISK_DRIVER=disk.driver)
        try:
            program = subprocess.Popen(as_user_again(ids, command), env=env)
        except OSError as error:
            raise RuntimeError(f"cannot start {command[0]}: {error.strerror}") from error
        status = reap_until(program.pid)
        program.returncode = status
    except Stopped as signum:
        stopped = signum
    finally:
        tear_down(mount_point, drivers)
    if stopped:
        # The outer half may have been killed: nothing else would remove the image.
        shutil.rmtree(scratch, ignore_errors=True)
        say(f"stopped by {stopped}: the program was ended and the disk unmounted")
        return 1
    if status != 0:
        what = (f"killed by signal {signal.Signals(-status).name}" if status < 0
                else f"exit status {status}")
        say(f"{command[0]} failed on {disk.kind} ({what})")
        return 1
    return 0


def check_image(disk, image):
    """Warns when the image is damaged after the run: the program cannot damage a filesystem, its
    driver can, and then what the program met on it is in doubt."""
    if not disk.fsck:
        return
    done = subprocess.run([tool(disk.fsck[0])] + disk.fsck[1:] + [image], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, check=False)
    if done.returncode != 0:
        said = done.stdout.rstrip().splitlines()
        say(f"warning: {disk.kind} image damaged after the run ({disk.driver} driver); "
            f"the last of {' '.join(disk.fsck)}'s {len(said)} lines:")
        print("\n".join(said[-15:]), flush=True)


def parent_of(pid):
    """The parent of a process, from its stat line (after the name, which may hold anything)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            return int(stat.read().rpartition(")")[2].split()[1])
    except (OSError, ValueError, IndexError):
        return None


def ask_inner_to_stop(unshare):
    """Sends SIGTERM to the inner half, the namespace's init, which then ends the program and
    unmounts; a child of unshare's, or of this process once unshare has gone."""
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != unshare.pid and parent_of(name) in (unshare.pid,
                                                                                 os.getpid()):
            try:
                os.kill(int(name), signal.SIGTERM)
            except ProcessLookupError:
                pass


def wait_for_descendants(seconds):
    """Waits for the inner half to finish unmounting, should unshare have ended first: as
    subreaper this process is handed it then. False when it was still running after the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if os.waitpid(-1, os.WNOHANG)[0] == 0:
                time.sleep(0.05)
        except ChildProcessError:
            return True
    return False


def outside(disk, command):
    """Makes the image, runs the inner half in the namespaces and cleans up after both."""
    # The real path: mountinfo names the mount point without the links on the way to it.
    scratch = os.path.realpath(tempfile.mkdtemp(prefix=f"zelvane-{disk.kind}-"))
    # Open to all, as /tmp is: a test that drops to another user must still reach the disk.
    os.chmod(scratch, 0o755)
    image = os.path.join(scratch, "disk.img")
    # The inner half is handed to this process if unshare ends before it.
    prctl(PR_SET_CHILD_SUBREAPER, 1)
    try:
        os.mkdir(os.path.join(scratch, "disk"))
        if disk.image:
            with open(os.open(image, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as sparse:
                sparse.truncate(IMAGE_MIB << 20)
            run_quietly([tool(disk.mkfs[0])] + disk.mkfs[1:] + [image], f"formatting {disk.kind}")
        ids = [] if os.geteuid() == 0 else ["--as", f"{os.geteuid()}:{os.getegid()}"]
        unshare = subprocess.Popen(namespace_command() + [
            sys.executable, os.path.abspath(__file__), "--kind", disk.kind, "--inside", scratch]
            + ids + ["--"] + command, preexec_fn=lambda: die_with_parent(signal.SIGKILL))
        try:
            status = unshare.wait()
        except SystemExit:
            ask_inner_to_stop(unshare)
            raise
        finally:
            if not wait_for_descendants(60):
                say("the run had not ended 60 s after it was asked to; left to the kernel")
        if disk.image:
            for loop in attached_loops(image):
                say(f"{loop} was still attached to the image; detached")
                subprocess.run([tool("losetup"), "-d", loop], check=False)
            check_image(disk, image)
        return 0 if status == 0 else 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def exit_on_signal(signum, _frame):
    """Turns a SIGTERM, SIGINT or SIGHUP to the driver into an exit that still lets the inner half
    unmount and this half remove the image."""
    raise SystemExit(128 + signum)


def main():
    """Reads the kind and the command, skips a kind this machine cannot mount, runs the rest."""
    parser = argparse.ArgumentParser(
        description="Runs a test program with its folders on a fresh disk of one kind.")
    parser.add_argument("--kind", required=True, choices=KINDS)
    parser.add_argument("--inside", metavar="SCRATCH", help=argparse.SUPPRESS)
    parser.add_argument("--as", dest="ids", metavar="UID:GID", help=argparse.SUPPRESS)
    parser.add_argument("command", nargs=argparse.REMAINDER,
                        help="-- then the program and its arguments")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run: give it after --")
    disk = disk_for(args.kind)
    try:
        if args.inside:
            return inside(disk, args.inside, args.ids, command)
        reason = why_not(disk)
        if reason:
            say(f"skipped: {args.kind} cannot be mounted here: {reason}")
            return SKIPPED
        on_stop_signals(exit_on_signal)
        return outside(disk, command)
    except RuntimeError as error:
        say(str(error))
        return 1
    except OSError as error:
        say(str(error))
        return 1


if __name__ == "__main__":
    sys.exit(main())
