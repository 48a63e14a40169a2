#!/usr/bin/env bash
# Sets up what is missing, builds, and runs chirovista with the given options.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target chirovista -j"$(nproc)" >/dev/null
exec build/chirovista "$@"
