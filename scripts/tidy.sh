#!/usr/bin/env bash
# clang-tidy's bug-finding checks over the program's native sources, with
# the flags of the build in build/ (compile_commands.json). A finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The web edition's files are compiled by emscripten, not in this build.
find src tools -name '*.cpp' -not -path 'src/platform/web/*' \
  -not -name 'web_main.cpp' -print0 |
  xargs -0 -P "$(nproc)" -n 1 clang-tidy -p build --quiet \
    --extra-arg=-Wno-sign-conversion 2> >(grep -v -E 'warnings? (and [0-9]+ errors? )?generated' >&2)
