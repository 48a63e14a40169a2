#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, runs the tests:
# the program's own (CTest), then the web edition's in a browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Printing through a print server of the tests' own needs root (its
# filters and PDF printer do); without it that test is skipped.
if [[ $(id -u) == 0 ]]; then scripts/deps.sh --print; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHIROVISTA_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The web edition in Debian's Chromium, against the headless trace.
CHIROVISTA_WERROR=1 scripts/build-web.sh
scripts/deps.sh --browser
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
CHIROVISTA_BINARY="$PWD/build/chirovista" CHIROVISTA_SITE="$PWD/build-web/site" \
  node --test tests/web/
