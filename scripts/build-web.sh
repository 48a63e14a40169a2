#!/usr/bin/env bash
# Builds the web edition into build-web/site/: installs Debian's emscripten
# when it is missing, makes the glyph table and the icon natively (FreeType),
# then compiles the program to WebAssembly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >&2
scripts/deps.sh --web >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target font_table icon -j"$(nproc)" >/dev/null
# Debian's emscripten runs under whichever node is first on PATH; its own
# JavaScript needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCHIROVISTA_FONT_TABLE="$PWD/build/generated/font_table.cpp" \
  -DCHIROVISTA_ICON="$PWD/build/generated/chirovista.png" \
  ${CHIROVISTA_WERROR:+-DCHIROVISTA_WERROR=ON} >/dev/null
cmake --build build-web -j"$(nproc)" >&2
echo "build-web/site"
