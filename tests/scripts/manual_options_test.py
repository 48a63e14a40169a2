#!/usr/bin/env python3
"""Every option that --help lists is in the manual page, the reference the
README and the guide point to.
Usage: manual_options_test.py PROGRAM MANUAL_PAGE"""
import re
import subprocess
import sys


def main():
    program, manual = sys.argv[1:3]
    listed = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30,
                            check=True).stdout
    options = sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", listed)))
    with open(manual, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    missing = [o for o in options if not re.search(rf"(?<![\w-]){o}(?![a-z-])", page)]
    if len(options) < 10:
        print(f"--help lists only {options}: is it the program's?", file=sys.stderr)
        return 1
    if missing:
        print(f"the manual page lacks {', '.join(missing)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
