#!/usr/bin/env python3
"""Whether a terminal pane shows a screen of the trace: every text cell of
SCREEN (a screen-NNNN.txt) at its row and column of PANE (capture-pane's
text), and a braille pattern wherever the screen's text has U+FFFD (the
picture), or with --blanks a blank there. Prints the
first difference and exits 1 when there is one.

Usage: pane_matches.py [--blanks] SCREEN PANE
"""
import sys


def main():
    args = sys.argv[1:]
    blanks = args[0] == "--blanks"
    if blanks:
        args = args[1:]
    screen = open(args[0], encoding="utf-8").read().split("\n")[:25]
    pane = open(args[1], encoding="utf-8",
                errors="replace").read().split("\n")
    pane += [""] * (25 - len(pane))
    for row, want_line in enumerate(screen, 1):
        got_line = pane[row - 1].ljust(80)
        for col, want in enumerate(want_line, 1):
            got = got_line[col - 1] if col - 1 < len(got_line) else " "
            if want == "\ufffd" and blanks:
                ok = got == " "
            elif want == "\ufffd":
                ok = "\u2800" <= got <= "\u28ff"
            else:
                ok = got == want
            if not ok:
                print(f"row {row}, column {col}: {want!r} expected, "
                      f"{got!r} shown")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
