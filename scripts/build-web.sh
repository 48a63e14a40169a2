#!/usr/bin/env bash
# Builds the web edition into build-web/site/: installs Debian's emscripten
# when it is missing, makes the glyph table and the icon natively (FreeType),
# then compiles the program to WebAssembly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >&2
scripts/deps.sh --web >&2
cmake --preset default >/dev/null
cmake --build --preset default --target font_table icon -j"$(nproc)" >/dev/null
# The web preset names Debian's emscripten toolchain, and NODE_PATH for
# Debian's acorn, which its JavaScript needs under whichever node is first
# on PATH.
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" >&2
echo "build-web/site"
