#!/usr/bin/env python3
"""Whether the bytes a terminal received hold only what its terminfo entry
has: the alternate screen and a hidden cursor only where the entry has them
(as tput reads it), no colour where it has none, no bright colour where it
has 8, no braille on the Linux console, no terminfo padding.

Usage: term_bytes.py TERM BYTES
"""
import re
import subprocess
import sys


def cap(term, name):
    run = subprocess.run(["tput", "-T", term, name], capture_output=True)
    return run.stdout if run.returncode == 0 else b""


def main():
    term, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    faults = []
    if not data:
        faults.append("nothing was received")
    for name, own in (("smcup", [b"\x1b[?1049h", b"\x1b[?47h"]),
                      ("civis", [b"\x1b[?25l"])):
        wanted = cap(term, name)
        if wanted and wanted not in data:
            faults.append(f"{name} {wanted!r} is not sent")
        if not wanted and any(seq in data for seq in own):
            faults.append(f"{name} is sent, though {term} has none")
    colours = int(cap(term, "colors") or b"-1")
    params = []
    for match in re.finditer(rb"\x1b\[([0-9;]*)m", data):
        params += [int(p) for p in match.group(1).split(b";") if p]
    coloured = [p for p in params if 30 <= p <= 49 or 90 <= p <= 107]
    bright = [p for p in params if 90 <= p <= 107]
    if colours < 8 and coloured:
        faults.append(f"colours sent, though {term} has none: {coloured[:5]}")
    if colours == 8 and bright:
        faults.append(f"bright colours sent, though {term} has 8: {bright[:5]}")
    if colours >= 8 and not coloured:
        faults.append(f"no colour sent, though {term} has {colours}")
    if term.startswith("linux") and re.search(rb"\xe2[\xa0-\xa3]", data):
        faults.append("braille sent to the Linux console")
    if b"$<" in data:
        faults.append("terminfo padding sent")
    for fault in faults:
        print(f"{term}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
