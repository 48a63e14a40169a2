#!/usr/bin/env python3
"""A stand-in for the desktop's accessibility bus on a test's session bus:
owns org.a11y.Bus and serves /org/a11y/bus's org.a11y.Status properties
(ScreenReaderEnabled, IsEnabled), which Set changes with PropertiesChanged
as the desktop's own does. Prints "ready" once it owns the name.

Usage: a11y_status.py true|false
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

STATUS = "org.a11y.Status"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Status(dbus.service.Object):
    def __init__(self, bus, enabled):
        super().__init__(bus, "/org/a11y/bus")
        self.values = {"ScreenReaderEnabled": dbus.Boolean(enabled),
                       "IsEnabled": dbus.Boolean(enabled)}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != STATUS or name not in self.values:
            raise dbus.exceptions.DBusException(
                "no such property", name="org.freedesktop.DBus.Error.UnknownProperty")
        return self.values[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.values if interface == STATUS else {}

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        self.values[name] = dbus.Boolean(value)
        self.PropertiesChanged(STATUS, {name: self.values[name]}, [])

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.a11y.Bus", bus)
    status = Status(bus, sys.argv[1] == "true")
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, status


if __name__ == "__main__":
    main()
