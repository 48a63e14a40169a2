#!/usr/bin/env python3
"""A screen reader's key handling, at its least: takes every press and
release of the key whose name is NAME (as the window offers it), so that
the application never sees it, and lets every other key through. Prints
"listening" once its listener is registered and "took NAME" for each press
it takes; ends after SECONDS.

Usage: take_key.py NAME SECONDS
"""
import sys

import pyatspi
from gi.repository import GLib


def main():
    name, seconds = sys.argv[1], float(sys.argv[2])

    def heard(event):
        if event.event_string != name:
            return False
        if event.type == pyatspi.KEY_PRESSED_EVENT:
            print(f"took {name}", flush=True)
        return True

    pyatspi.Registry.registerKeystrokeListener(
        heard, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
