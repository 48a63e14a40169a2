#!/usr/bin/env bash
# Measures a traced run against the same run untraced (not a test): one
# whole reading with every screen shown, with --trace and without; the
# wall time of each, median of nine, taken in turns, and the trace's bytes
# a screen.
# Usage: bench/measure_trace.sh [BUILD]
set -eu
build=${1:-build}
bin=$(realpath "$build/chirovista")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys='{Enter} 12345670 123456780 1234567890 12340 12345670 123450 123450 123450 S'
keys+=$(for i in $(seq 12); do printf ' {Enter}'; done)
keys+=' P {Enter} N'
run() {  # run [--trace DIR]: the run's wall time in µs
  local start end
  start=$(date +%s%N)
  (cd "$work" && "$bin" --headless --date 1991-03-07 --keys "$keys" \
     --printer printout.txt "$@" >/dev/null 2>&1) || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | sed -n 5p; }
traced=() plain=()
for _ in 1 2 3 4 5 6 7 8 9; do
  rm -rf "$work/trace"
  traced+=("$(run --trace trace)")
  plain+=("$(run)")
done
t=$(printf '%s\n' "${traced[@]}" | median)
p=$(printf '%s\n' "${plain[@]}" | median)
screens=$(ls "$work/trace" | grep -c '\.png$')
bytes=$(cat "$work/trace"/*.png | wc -c)
awk -v t="$t" -v p="$p" -v s="$screens" -v b="$bytes" 'BEGIN {
  printf "a reading of %d screens: traced %.1f ms, untraced %.1f ms (%.1f x); %.1f kB of PNG a screen\n",
    s, t / 1000, p / 1000, t / p, b / s / 1000 }'
