#!/usr/bin/env python3
"""The plain line mode driven through pipes, as another program or a person
at a braille display drives it: each key is typed only after the program's
answer to the last one has been read. A whole reading with a repeated pick, a
refused key and a printout; the printout is the headless run's, byte for
byte; no escape sequence is written. Then keys typed ahead, all in the pipe
before the program starts: every screen it shows is written all the same,
with the signs for a key that changed nothing.

Usage: plain_test.py CHIROVISTA
"""
import os
import select
import subprocess
import sys
import tempfile
import time

# Each key, and what the program says after it.
STEPS = [
    (None, "<I> FOR INFO.... <ENTER> TO CONTINUE"),
    ("\n", "The drawn left hand, with the life line highlighted"),
    ("1", "LONG AND CLEARLY MARKED"),
    # A pick taken already changes nothing on the screen: it is said.
    ("1", "1 already taken"),
    ("x", "INVALID OPTION"),
    ("0", "CHOOSE OPTION(S)"),
    ("0", "HEAD-LINE MENU"),
    ("0", "The drawn left hand, with the heart line highlighted"),
    ("0", "MONEY-LINE MENU"),
    ("0", "MARRIAGE-LINE (ML) MENU"),
    ("0", "TRAVEL-LINE (TL) & BRACELETS"),
    ("0", "FAME-LINE (FL) MENU"),
    ("0", "HEALTH-LINE MENU"),
    ("0", "PRINT TO SCREEN OR PRINTER (S/P)"),
    ("P", "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER"),
    ("\r\n", "RUN IT AGAIN?!"),
    ("N", None),
]
SCRIPT = "{Enter}11x000000000P{Enter}N"

MENUS = ["LIFE-LINE MENU", "HEAD-LINE MENU", "HEART-LINE (HL) MENU",
         "MONEY-LINE MENU", "MARRIAGE-LINE (ML) MENU",
         "TRAVEL-LINE (TL) & BRACELETS", "FAME-LINE (FL) MENU",
         "HEALTH-LINE MENU"]
# Keys typed ahead, the lines the program must write for them in this order
# (each a whole line), and its exit status. After a pick the menu reads two
# keys typed ahead (a 0 leaves, an Esc then quits) and drops any other: so
# the Esc after "1" is dropped, said, and the input's end ends the run.
TYPED_AHEAD = [
    (b"\n1\x1b", ["<I> FOR INFO.... <ENTER> TO CONTINUE",
                  "The drawn left hand, with the life line highlighted",
                  "LIFE-LINE MENU", "1) LONG AND CLEARLY MARKED",
                  "LONG AND CLEARLY MARKED", "Esc ignored"], 3),
    (b"q\n1ab1\x1b", ["<I> FOR INFO.... <ENTER> TO CONTINUE", "Q ignored",
                      "LIFE-LINE MENU", "LONG AND CLEARLY MARKED",
                      "A ignored", "B ignored", "1 already taken",
                      "Esc ignored"], 3),
    (b"\n00000000P\nN", ["<I> FOR INFO.... <ENTER> TO CONTINUE"] + MENUS +
     ["PRINT TO SCREEN OR PRINTER (S/P)",
      "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER", "RUN IT AGAIN?!"], 0),
]


def typed_ahead(program, work):
    """The faults of the runs with keys typed ahead."""
    faults = []
    for keys, lines, status in TYPED_AHEAD:
        run = subprocess.run(
            [program, "--plain", "--date", "1991-03-07", "--printer",
             os.path.join(work, "ahead.txt")], cwd=work, input=keys,
            capture_output=True, timeout=30)
        said = run.stdout.decode(errors="replace").split("\n")
        at = 0
        for line in lines:
            try:
                at = said.index(line, at) + 1
            except ValueError:
                faults.append(f"typed ahead {keys!r}: {line!r} not said "
                              f"after line {at}: {said!r}")
                break
        if run.returncode != status:
            faults.append(f"typed ahead {keys!r}: exit status "
                          f"{run.returncode}, not {status}")
        if b"\x1b" in run.stdout:
            faults.append(f"typed ahead {keys!r}: an escape sequence")
    return faults


# Runs of --plain each with a fault it once had: (what, arguments, stdin,
# environment, the end of what it writes, its exit status).
EDGES = [
    ("a key script's screens are written", ["--keys", "x{Enter}{Esc}"], b"",
     {}, "X ignored\n", "THEN EXIT!\nThe program ended.\n", 0),
    ("DEL is Backspace", [], b"\x7f", {}, "Backspace ignored\n",
     "\nThe program ended.\n", 3),
    ("ASCII where the locale takes no UTF-8", ["--keys", "{Enter}000000{Esc}"],
     b"", {"LANG": "de_DE.ISO-8859-1", "LC_ALL": "", "LC_CTYPE": ""},
     "\n^ BRACELETS\n", "The program ended.\n", 0),
]


def edges(program, work):
    """The faults of the edge cases, and of the cursor left on the prompt."""
    faults = []
    for what, args, keys, env, said, end, status in EDGES:
        run = subprocess.run(
            [program, "--plain", "--date", "1991-03-07", "--printer",
             os.path.join(work, "edge.txt")] + args, cwd=work, input=keys,
            capture_output=True, timeout=30, env={**os.environ, **env})
        out = run.stdout.decode("utf-8", errors="replace")
        if said not in out or not out.endswith(end) or run.returncode != status:
            faults.append(f"{what}: exit {run.returncode}, wrote {out[-300:]!r}")
        if env.get("LANG", "").endswith("8859-1") and not run.stdout.isascii():
            faults.append(f"{what}: wrote bytes outside ASCII")
    # At a wait the last line written is the prompt, left open: the cursor
    # rests at its end, where a braille display following it shows it.
    with subprocess.Popen([program, "--plain", "--date", "1991-03-07",
                           "--trace", os.path.join(work, "live-trace")],
                          cwd=work, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE) as run:
        out = b""
        deadline = time.monotonic() + 10
        while not out.endswith(b"TO CONTINUE") and time.monotonic() < deadline:
            if select.select([run.stdout], [], [], 0.5)[0]:
                out += os.read(run.stdout.fileno(), 65536)
        if not out.endswith(b"<I> FOR INFO.... <ENTER> TO CONTINUE"):
            faults.append(f"the title's wait: the cursor is not on the prompt: "
                          f"{out[-80:]!r}")
        run.stdin.write(b"q\r\x1b")
        run.stdin.close()
        run.stdout.read()
        run.wait(timeout=10)
    # Keys typed live are logged as a script's are.
    with open(os.path.join(work, "live-trace", "events.log")) as log:
        keys = [line.strip() for line in log if line.startswith("key ")]
    if keys != ["key q", "key {Enter}", "key {Esc}"]:
        faults.append(f"keys typed live are logged as {keys!r}")
    return faults


def main():
    program = os.path.realpath(sys.argv[1])
    faults = []
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([program, "--headless", "--date", "1991-03-07", "--keys",
                        SCRIPT, "--printer", "headless.txt"], cwd=work,
                       capture_output=True, timeout=60, check=True)
        run = subprocess.Popen(
            [program, "--plain", "--date", "1991-03-07", "--printer", "out.txt"],
            cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        said = b""
        for key, answer in STEPS:
            if key is not None:
                run.stdin.write(key.encode())
                run.stdin.flush()
            if answer is None:
                break
            deadline = time.monotonic() + 10
            start = len(said)
            while answer.encode() not in said[start:]:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([run.stdout], [], [], left)[0]:
                    faults.append(f"after {key!r}: {answer!r} not said; said "
                                  f"{said[start:].decode(errors='replace')!r}")
                    break
                chunk = os.read(run.stdout.fileno(), 65536)
                if not chunk:
                    faults.append(f"after {key!r}: the output ended")
                    break
                said += chunk
            if faults:
                break
        try:
            status = run.wait(timeout=10)
        except subprocess.TimeoutExpired:
            run.kill()
            status = None
        said += run.stdout.read()
        if not faults:
            if status != 0:
                faults.append(f"exit status {status}: {run.stderr.read()!r}")
            if b"\x1b" in said:
                faults.append("an escape sequence was written")
            if said.count(b"The drawn left hand, with the life line") != 1:
                faults.append("the life line's picture is not named once")
            with open(os.path.join(work, "headless.txt"), "rb") as a, \
                    open(os.path.join(work, "out.txt"), "rb") as b:
                if a.read() != b.read():
                    faults.append("the printout differs from the headless run's")
        else:
            run.kill()
        faults += typed_ahead(program, work)
        faults += edges(program, work)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print("a whole reading and a printout through the plain mode's pipes, "
              "key by key and typed ahead")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
