#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, runs the tests:
# the program's own (CTest), then the web edition's in a browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/deps.sh --desktop --package
# Printing through a print server of the tests' own needs root (its
# filters and PDF printer do); without it that test is skipped.
if [[ $(id -u) == 0 ]]; then scripts/deps.sh --print; fi
cmake --preset default
cmake --build --preset default -j"$(nproc)"
# The tests that start servers of their own (X, Wayland, sound, print,
# speech) measure pictures and timings against real clients: they run after
# the rest, two at a time, so that a loaded machine does not starve them.
ctest --preset default -j"$(nproc)" -LE servers
ctest --preset default -j2 -L servers

# The web edition in Debian's Chromium, against the headless trace.
scripts/build-web.sh
scripts/deps.sh --browser
(cd tests/platform/web && npm ci --no-audit --no-fund --loglevel=error)
CHIROVISTA_BINARY="$PWD/build/chirovista" CHIROVISTA_SITE="$PWD/build-web/site" \
  node --test tests/platform/web/
