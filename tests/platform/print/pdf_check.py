"""A PDF file's structure read strictly, without the repairs readers make:
the last cross-reference section where the file's end says it is, each
earlier one where the /Prev of the next says, every object where its entry
says, every object of the file's size numbered in some section.
"""
import re


class Damaged(Exception):
    pass


def _section(data, at):
    """The entries and the trailer of the cross-reference section at `at`."""
    if data[at:at + 5] != b"xref\n":
        raise Damaged("no cross-reference section at %d" % at)
    pos = at + 5
    entries = {}
    while True:
        line_end = data.index(b"\n", pos)
        line = data[pos:line_end]
        if line == b"trailer":
            pos = line_end + 1
            break
        m = re.fullmatch(rb"(\d+) (\d+)", line)
        if not m:
            raise Damaged("a subsection header %r at %d" % (line, pos))
        first, count = int(m.group(1)), int(m.group(2))
        pos = line_end + 1
        for k in range(count):
            entry = data[pos:pos + 20]
            m = re.fullmatch(rb"(\d{10}) (\d{5}) ([nf]) \n", entry)
            if not m:
                raise Damaged("an entry %r at %d" % (entry, pos))
            entries[first + k] = (int(m.group(1)), int(m.group(2)), m.group(3))
            pos += 20
    end = data.index(b">>", pos)
    trailer = data[pos:end + 2]
    return entries, trailer


def _number(trailer, key):
    m = re.search(rb"/" + key + rb" (\d+)", trailer)
    return int(m.group(1)) if m else None


def check(data):
    """The number of updates (cross-reference sections) of a sound file;
    raises Damaged otherwise."""
    m = re.search(rb"startxref\n(\d+)\n%%EOF\n\Z", data)
    if not m:
        raise Damaged("the file does not end in startxref and %%EOF")
    at = int(m.group(1))
    if at >= m.start():
        raise Damaged("startxref %d is past its own line" % at)
    newest = {}
    size = None
    sections = 0
    seen = set()
    while at is not None:
        if at in seen:
            raise Damaged("the sections go round at %d" % at)
        seen.add(at)
        entries, trailer = _section(data, at)
        sections += 1
        if size is None:
            size = _number(trailer, b"Size")
            if size is None:
                raise Damaged("the last trailer has no /Size")
            if _number(trailer, b"Root") is None:
                raise Damaged("the last trailer has no /Root")
        for number, entry in entries.items():
            newest.setdefault(number, entry)
        prev = _number(trailer, b"Prev")
        if prev is not None and prev >= at:
            raise Damaged("/Prev %d does not point back from %d" % (prev, at))
        at = prev
    if newest.get(0, (None, None, b"n"))[2] != b"f":
        raise Damaged("object 0 is not the head of the free list")
    for number in range(1, size):
        if number not in newest:
            raise Damaged("object %d of %d is in no section" % (number, size))
        offset, _, kind = newest[number]
        if kind != b"n":
            continue
        if not data.startswith(b"%d 0 obj\n" % number, offset):
            raise Damaged("object %d is not at %d" % (number, offset))
    if max(newest) >= size:
        raise Damaged("an object numbered past /Size %d" % size)
    return sections
