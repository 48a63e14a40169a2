#!/usr/bin/env bash
# The layer check itself: a copy of the source with one wrong include
# planted must fail, naming it; the copy as it is must pass.
# Usage: layers_check_test.sh CHECK SRC_DIR
set -u
check=${1:?usage: layers_check_test.sh CHECK SRC_DIR}
src=${2:?usage: layers_check_test.sh CHECK SRC_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

faults=0
plant() {  # FILE LINE: the include planted, the fault expected
  rm -rf "$work/src"
  cp -r "$src" "$work/src"
  printf '%s\n' "$2" >>"$work/src/$1"
  if out=$(python3 "$check" "$work/src"); then
    echo "not caught: $2 in $1"
    faults=$((faults + 1))
  elif ! grep -qF "$1" <<<"$out"; then
    echo "caught, but not named: $2 in $1"
    echo "$out"
    faults=$((faults + 1))
  fi
}

plant platform/ega/display.cpp '#include "options.h"'
plant platform/ega/display.cpp '#include <unistd.h>'
plant platform/ega/display.cpp '#include "../devices/keys.h"'
plant platform/ega/display.cpp '#include <cups/cups.h>'
plant platform/devices/platform.cpp '#include "host/signals.h"'
plant platform/devices/platform.cpp '#include <fcntl.h>'
plant platform/headless/headless_backend.cpp '#include "platform/sdl/sdl_backend.h"'
plant platform/print/pdf_target.h '#include <zlib.h>'
plant menus/option_menu.cpp '#include "platform/printers/printer_targets.h"'
plant platform/printers/print_module.cpp '#include "platform/print/pdf_target.h"'
plant platform/core/narrator.cpp '#include "platform/host/fd.h"'
plant main.cpp '#include "platform/print/cups_target.h"'
plant options.cpp '#include "platform/print/pdf_target.h"'
plant menus/option_menu.cpp '#include "report/screen_report.h"'
plant flow/main_sequence.cpp '#include <SDL.h>'
plant flow/main_sequence.cpp '#include <nothing_known.h>'
plant web_main.cpp '#include "platform/host/signals.h"'

if ! python3 "$check" "$src" >/dev/null; then
  echo "the source as it is fails the check"
  faults=$((faults + 1))
fi
((faults == 0)) && echo "every planted include was caught"
exit $((faults > 0))
