#!/usr/bin/env bash
# Two readings, a screen report, a printout and a run again under valgrind:
# any leak or invalid access fails. Skips (77) where valgrind is missing.
set -u
bin=$1
command -v valgrind >/dev/null || { echo "SKIP: valgrind is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys='{Enter} 1 3 0 2 0 0 4 0 0 0 5 0 1 0 S {Enter}{Enter} P {Enter} Y'
keys+=' i {Enter}{Enter}{Enter}{Enter}{Enter} 00000000 P {printer:fail-after:300} {Enter} x'
valgrind --quiet --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
  "$bin" --headless --keys "$keys" --printer "$work/printout" --trace "$work/trace" \
  2>"$work/err"
status=$?
cat "$work/err"
# The run ends through the fatal report of the failing printer: status 1.
[[ $status == 1 ]] || { echo "FAIL: exit status $status"; exit 1; }
echo "ok: no leak and no invalid access"
