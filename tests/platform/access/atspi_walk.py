#!/usr/bin/env python3
"""Walks the accessibility bus's tree to the window, as a screen reader
does, and prints what it finds as JSON: the application's name, the
frame's name and states, the text object's role, its 25 rows, the status
line after them, and its caret's row and column. Waits up to TIMEOUT
seconds for an application named NAME.

Usage: atspi_walk.py NAME TIMEOUT
"""
import json
import sys
import time

import pyatspi


def find(name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def main():
    name, timeout = sys.argv[1], float(sys.argv[2])
    app = find(name, timeout)
    if app is None:
        print(json.dumps({"found": False}))
        return 1
    frame = app.getChildAtIndex(0)
    text = frame.getChildAtIndex(0)
    itext = text.queryText()
    content = itext.getText(0, -1)
    caret = itext.caretOffset
    before = content[:caret]
    states = frame.getState()
    print(json.dumps({
        "found": True,
        "app": app.name,
        "app_role": app.getRoleName(),
        "frame": frame.name,
        "frame_role": frame.getRoleName(),
        "frame_active": states.contains(pyatspi.STATE_ACTIVE),
        "text_role": text.getRoleName(),
        "text_focused": text.getState().contains(pyatspi.STATE_FOCUSED),
        "rows": content.split("\n")[:25],
        "status": "\n".join(content.split("\n")[25:]),
        "caret_row": before.count("\n"),
        "caret_column": len(before) - (before.rfind("\n") + 1),
        "line_at_caret": itext.getTextAtOffset(
            caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0].rstrip("\n"),
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main())
