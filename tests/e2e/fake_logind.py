# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A stand-in for logind on a private system bus, for tests of what the program does when the
machine sleeps and wakes.

Run with the system Python (python3-dbus, python3-gi) with DBUS_SYSTEM_BUS_ADDRESS naming the
private bus. It owns org.freedesktop.login1 and reads commands from standard input, one a line:

    sleep     emits PrepareForSleep(true), as logind does just before the machine sleeps
    wake      emits PrepareForSleep(false), as logind does once it has woken

It prints "ready" once it owns its name, and "sent sleep" or "sent wake" once a signal is on
the bus."""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")

    @dbus.service.signal(INTERFACE, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    manager = Manager(bus)
    name = dbus.service.BusName("org.freedesktop.login1", bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        word = line.strip()
        if word in ("sleep", "wake"):
            manager.PrepareForSleep(word == "sleep")
            bus.flush()
            print("sent", word, flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", name.get_name(), flush=True)
    loop.run()


if __name__ == "__main__":
    main()
