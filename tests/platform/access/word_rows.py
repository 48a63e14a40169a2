#!/usr/bin/env python3
"""The 25 rows of a trace's screen text as a reader is given them: frames,
blocks and U+FFFD as blanks, runs of blanks made one, words of one sign
three times or more left out, a row without a letter or digit empty. One
row a line.

Usage: word_rows.py SCREEN.txt
"""
import sys


def decoration(word):
    return len(word) >= 3 and not word[0].isalnum() and len(set(word)) == 1


def main():
    with open(sys.argv[1], encoding="utf-8") as text:
        rows = text.read().split("\n")[:25]
    for row in rows:
        row = "".join(" " if 0x2500 <= ord(c) <= 0x259F or c == "\ufffd" else c
                      for c in row)
        words = [w for w in row.split() if not decoration(w)]
        print(" ".join(words) if any(c.isalnum() for c in row) else "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
