# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A small freedesktop notification service for tests, on the session bus of its environment.

Run with the system Python (python3-dbus, python3-gi). It owns org.freedesktop.Notifications,
writes every call it receives as one JSON line to the log file named by its argument, and reads
commands from standard input, one a line:

    invoke ID KEY     emits ActionInvoked(ID, KEY), as a user picking an action does
    dismiss ID        closes notification ID as a user does (NotificationClosed reason 2)

It writes "ready" to the log once it owns its name."""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


def plain(value):
    """A D-Bus value as plain JSON-friendly Python."""
    if isinstance(value, (dbus.Byte, dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64,
                          dbus.Int16, dbus.UInt16)):
        return int(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    return str(value) if isinstance(value, dbus.String) else value


class Server(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.next_id = 1
        self.open = set()

    def record(self, **entry):
        self.log.write(json.dumps(entry) + "\n")
        self.log.flush()

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        self.record(call="GetCapabilities")
        return ["actions", "body", "body-markup"]

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        notification = int(replaces_id) or self.next_id
        if notification == self.next_id:
            self.next_id += 1
        self.open.add(notification)
        self.record(call="Notify", id=notification, app_name=str(app_name),
                    replaces_id=int(replaces_id), app_icon=str(app_icon), summary=str(summary),
                    body=str(body), actions=plain(actions), hints=plain(hints),
                    expire_timeout=int(timeout))
        return notification

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notification):
        self.record(call="CloseNotification", id=int(notification))
        if int(notification) in self.open:
            self.open.discard(int(notification))
            self.NotificationClosed(notification, 3)

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return "test-notifications", "zelvane tests", "1", "1.2"

    @dbus.service.signal(INTERFACE, signature="us")
    def ActionInvoked(self, notification, key):
        pass

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, notification, reason):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(sys.argv[1], "a")
    server = Server(bus, log)
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if words[:1] == ["invoke"]:
            server.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
        elif words[:1] == ["dismiss"]:
            server.open.discard(int(words[1]))
            server.NotificationClosed(dbus.UInt32(int(words[1])), dbus.UInt32(2))
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    server.record(call="ready", name=str(name.get_name()))
    loop.run()


if __name__ == "__main__":
    main()
