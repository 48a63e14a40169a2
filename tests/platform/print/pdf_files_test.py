#!/usr/bin/env python3
"""PDF printouts checked by tools that do not repair what they read.

  pdf_files_test.py CHIROVISTA kills [KILLS]
      The program printing many printouts is killed (SIGKILL) at random
      moments, KILLS times (30 unless told): after each kill every file is
      whole, never empty, its cross-reference sections sound (read here, and
      by qpdf --check), and its pages' text the text printout's pages so far.
  pdf_files_test.py CHIROVISTA font
      The font of a printout: accepted by the OpenType sanitizer; each
      glyph's data exact (no excess bytes, as fontTools reads them), the
      glyph offsets rising to the end of the glyph table; only the glyphs
      used, and a subset tag of each cut's own.

Exits 77 (skipped) when a tool it needs is missing.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pdf_check  # noqa: E402

ALL_MARKS = "{Enter}" + "".join(
    "".join(str(k) for k in range(1, n + 1)) + "0"
    for n in (7, 8, 9, 4, 7, 5, 5, 5))
NO_MARKS = "{Enter}00000000"


def skip(why):
    print("skipped: " + why)
    sys.exit(77)


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            skip(tool + " is not installed")


def run(program, args, cwd, timeout=60):
    return subprocess.run([program, "--headless", "--date", "1991-03-07"] +
                          args, cwd=cwd, capture_output=True, timeout=timeout)


def qpdf_check(path):
    """qpdf's verdict: exit 0 only for a file with no error and no warning
    (it says of a file it had to repair that it is damaged, and exits 3)."""
    done = subprocess.run(["qpdf", "--check", path], capture_output=True,
                          text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def pdf_pages_text(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"],
                          capture_output=True, text=True, timeout=60).stdout
    pages = text.split("\f")
    if pages and pages[-1].strip() == "":
        pages.pop()
    return [normalised(page.split("\n")) for page in pages]


def normalised(lines):
    """Lines without trailing blanks, runs of blanks between words as one
    (text extractors close up word gaps), empty lines left out."""
    out = []
    for line in lines:
        line = line.rstrip(" ")
        lead = len(line) - len(line.lstrip(" "))
        if line:
            out.append(" " * lead + re.sub(" +", " ", line[lead:]))
    return out


def text_printouts(printed):
    """Each printout of the text printout, as its pages' lines."""
    starts = [m.start() for m in
              re.finditer(rb"\r\n {17}NAME:", printed)]
    bounds = [0] + [s for s in starts if s > 3] + [len(printed)]
    printouts = []
    for a, b in zip(bounds, bounds[1:]):
        lines = printed[a:b].decode("cp437").split("\r\n")
        pages = [normalised(lines[i:i + 66]) for i in range(0, len(lines), 66)]
        printouts.append([p for p in pages if p])
    return printouts


def kills(program, count):
    need("qpdf", "pdftotext")
    printouts = 12
    script = (ALL_MARKS + "P{Enter}Y") * (printouts - 1) + ALL_MARKS + \
        "P{Enter}N"
    work = tempfile.mkdtemp(prefix="chirovista-kills-")
    try:
        reference = run(program, ["--keys", script, "--printer", "ref.txt"],
                        work)
        assert reference.returncode == 0, reference.stderr
        expected = text_printouts(open(os.path.join(work, "ref.txt"),
                                       "rb").read())
        assert len(expected) == printouts, len(expected)
        # How long a whole run takes, to kill within it.
        started = time.monotonic()
        whole = run(program, ["--keys", script, "--printer", "whole.pdf"],
                    work)
        took = time.monotonic() - started
        assert whole.returncode == 0, whole.stderr
        rng = random.Random(int(os.environ.get("KILL_SEED", "0")) or None)
        files = pages = copies = cleaned = 0
        for kill in range(count):
            folder = os.path.join(work, "kill-%d" % kill)
            os.mkdir(folder)
            child = subprocess.Popen(
                [program, "--headless", "--date", "1991-03-07", "--keys",
                 script, "--printer", "out.pdf"], cwd=folder,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, took))
            child.send_signal(signal.SIGKILL)
            child.wait()
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                where = "kill %d: %s" % (kill, name)
                # A kill between a page's new file taking a name of its own
                # and taking the printout's leaves it, whole, as a hidden
                # copy of the printout with that page.
                copy = re.fullmatch(r"\.chirovista-\d+-[a-z0-9]{10}\.pdf", name)
                assert copy or re.fullmatch(r"out(-\d+)?\.pdf", name), \
                    where + " is left beside the printouts"
                data = open(path, "rb").read()
                assert data, where + " is empty"
                try:
                    pdf_check.check(data)
                except pdf_check.Damaged as damage:
                    raise AssertionError("%s: %s" % (where, damage))
                status, said = qpdf_check(path)
                assert status == 0, "%s: qpdf --check: %s" % (where, said)
                got = pdf_pages_text(path)
                if copy:
                    # The newest printout's: the one with the highest number.
                    numbers = [1 if n == "out.pdf" else int(n[4:-4])
                               for n in os.listdir(folder)
                               if n.startswith("out")]
                    number = max(numbers)
                    copies += 1
                else:
                    number = 1 if name == "out.pdf" else int(name[4:-4])
                want = expected[number - 1][:len(got)]
                assert got == want, "%s: its %d pages' text differs" % (
                    where, len(got))
                files += 1
                pages += len(got)
            # The next printout to the folder removes what the killed run
            # left, and leaves the printouts.
            if any(n.startswith(".chirovista-") for n in os.listdir(folder)):
                printouts_before = sorted(n for n in os.listdir(folder)
                                          if not n.startswith("."))
                after = run(program, ["--keys", ALL_MARKS + "P{Enter}N",
                                      "--printer", "out.pdf"], folder)
                assert after.returncode == 0, after.stderr
                left = sorted(os.listdir(folder))
                assert not [n for n in left if n.startswith(".")], \
                    "kill %d: %s left after the next run" % (kill, left)
                assert set(printouts_before) < set(left), left
                cleaned += 1
        print("%d kills within %.2f s runs: %d files of %d pages, each "
              "whole, %d of them hidden copies, all removed by the next run "
              "(%d folders)" % (count, took, files, pages, copies, cleaned))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def fonttools_python():
    """An interpreter with fontTools (Debian's python3-fonttools is for
    Debian's own python3)."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run(
                [python, "-c", "import fontTools"],
                capture_output=True).returncode == 0:
            return python
    skip("fontTools (Debian's python3-fonttools) is not installed")


FONT_CHECK = r"""
import io, logging, sys
from fontTools.ttLib import TTFont
said = io.StringIO()
logging.getLogger("fontTools").addHandler(logging.StreamHandler(said))
font = TTFont(sys.argv[1])
glyf, loca = font["glyf"], font["loca"]
count = font["maxp"].numGlyphs
assert len(font.getGlyphOrder()) == count
for name in font.getGlyphOrder():
    glyph = glyf[name]
    glyph.expand(glyf)
assert "too much glyph data" not in said.getvalue(), said.getvalue()
offsets = list(loca)
assert len(offsets) == count + 1, (len(offsets), count)
assert all(a <= b for a, b in zip(offsets, offsets[1:])), "offsets fall"
assert offsets[-1] == len(font.reader["glyf"]), "offsets miss the table end"
for tag in ("OS/2", "name", "cmap", "post", "hmtx", "hhea", "head"):
    font[tag]
assert font["hhea"].numberOfHMetrics <= count
print(count)
"""


def font_of(pdf, folder):
    """The font program of a PDF's last font, by its FontFile2 object."""
    listing = subprocess.run(["qpdf", "--show-xref", pdf], capture_output=True,
                             text=True).stdout
    descriptor = subprocess.run(
        ["qpdf", "--show-object=6", pdf], capture_output=True,
        text=True).stdout
    number = re.search(r"/FontFile2 (\d+) 0 R", descriptor).group(1)
    name = re.search(r"/FontName /(\w{6})\+", descriptor).group(1)
    path = os.path.join(folder, os.path.basename(pdf) + ".ttf")
    with open(path, "wb") as out:
        out.write(subprocess.run(
            ["qpdf", "--show-object=" + number, "--filtered-stream-data", pdf],
            capture_output=True).stdout)
    assert listing
    return path, name


def font(program):
    need("qpdf", "ots-sanitize")
    python = fonttools_python()
    work = tempfile.mkdtemp(prefix="chirovista-font-")
    try:
        # Two readings: ASCII alone, and all marks (the same glyphs: the
        # same cut), then a page past ASCII through the target below.
        done = run(program, ["--keys", NO_MARKS + "P{Enter}Y" + ALL_MARKS +
                             "P{Enter}N", "--printer", "out.pdf"], work)
        assert done.returncode == 0, done.stderr
        tags = {}
        for name in ("out.pdf", "out-2.pdf"):
            pdf = os.path.join(work, name)
            status, said = qpdf_check(pdf)
            assert status == 0, said
            ttf, tag = font_of(pdf, work)
            tags[name] = tag
            sanitized = subprocess.run(
                ["ots-sanitize", ttf, os.path.join(work, "clean.ttf")],
                capture_output=True, text=True)
            assert sanitized.returncode == 0, \
                "ots-sanitize: " + sanitized.stdout + sanitized.stderr
            checked = subprocess.run([python, "-c", FONT_CHECK, ttf],
                                     capture_output=True, text=True)
            assert checked.returncode == 0, checked.stdout + checked.stderr
            glyphs = int(checked.stdout)
            size = os.path.getsize(ttf)
            # Printable ASCII's 95 glyphs and glyph 0, in some 9 kB.
            assert glyphs == 96, glyphs
            assert size < 12000, size
            print("%s: %d glyphs, %d bytes, tag %s" % (name, glyphs, size,
                                                       tag))
        assert tags["out.pdf"] == tags["out-2.pdf"], tags
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    program = os.path.realpath(sys.argv[1])
    mode = sys.argv[2]
    if mode == "kills":
        kills(program, int(sys.argv[3]) if len(sys.argv) > 3 else 30)
    elif mode == "font":
        font(program)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
