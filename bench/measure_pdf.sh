#!/usr/bin/env bash
# Measures PDF paper against its floor (not a test): one run of 100 whole
# readings, each printed, to NAME.pdf (100 PDF files) and, the floor, to a
# text file; the wall time of each, median of nine, taken in turns, printed
# side by side.
# Usage: bench/measure_pdf.sh [BUILD]
set -eu
build=${1:-build}
bin=$(realpath "$build/chirovista")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reading='{Enter} 12345670 123456780 1234567890 12340 12345670 123450 123450 123450 P {Enter}'
keys=$(for i in $(seq 99); do printf '%s Y ' "$reading"; done; printf '%s N' "$reading")
run() {  # run TARGET: the run's wall time in ms
  rm -rf "$work/out" && mkdir "$work/out"
  local start end
  start=$(date +%s%N)
  (cd "$work/out" && "$bin" --headless --date 1991-03-07 --keys "$keys" \
     --printer "$1" >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n 5p; }
pdf=() text=()
for _ in 1 2 3 4 5 6 7 8 9; do
  pdf+=("$(run printout.pdf)")
  text+=("$(run printout.txt)")
done
p=$(printf '%s\n' "${pdf[@]}" | median)
t=$(printf '%s\n' "${text[@]}" | median)
run printout.pdf >/dev/null
files=$(ls "$work/out" | wc -l)
pages=$(pdfinfo "$work/out/printout.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
echo "100 printouts to PDF files ($files files, $pages pages each): $p ms; the same run to a text file: $t ms (the PDF $(awk -v p="$p" -v t="$t" 'BEGIN {printf "%.1f", p / t}') x)"
