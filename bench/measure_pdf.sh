#!/usr/bin/env bash
# Measures PDF paper against its floor (not a test): one run of 100 whole
# readings, each printed, to NAME.pdf (100 PDF files) and, the floor, to a
# text file, median of nine; one process printing one reading, its time and
# peak memory, median of nine; and 100 such processes in a row, median of
# three; each taken in turns with text, printed side by side.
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

# One reading a process: one process's time and peak memory, then 100
# processes one after another, each to PDF and to text, in turns.
one() {  # one TARGET: "MS KB", the wall time and peak memory of one process
  rm -rf "$work/one" && mkdir "$work/one"
  local start end kb
  start=$(date +%s%N)
  kb=$(cd "$work/one" && /usr/bin/time -f %M "$bin" --headless --date 1991-03-07 \
       --keys "$reading N" --printer "$1" 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $kb"
}
hundred() {  # hundred TARGET: the wall time in ms of 100 processes in a row
  rm -rf "$work/many" && mkdir "$work/many"
  local start end i
  start=$(date +%s%N)
  for i in $(seq 100); do
    (cd "$work/many" && "$bin" --headless --date 1991-03-07 --keys "$reading N" \
       --printer "$1" >/dev/null 2>&1)
  done
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
p1=() t1=() pm=() tm=() p100=() t100=()
for _ in 1 2 3 4 5 6 7 8 9; do
  read -r us kb <<<"$(one printout.pdf)"; p1+=("$us"); pm+=("$kb")
  read -r us kb <<<"$(one printout.txt)"; t1+=("$us"); tm+=("$kb")
done
for _ in 1 2 3; do
  p100+=("$(hundred printout.pdf)")
  t100+=("$(hundred printout.txt)")
done
med() { sort -n | sed -n "$1p"; }
p1m=$(printf '%s\n' "${p1[@]}" | med 5); t1m=$(printf '%s\n' "${t1[@]}" | med 5)
pmm=$(printf '%s\n' "${pm[@]}" | med 5); tmm=$(printf '%s\n' "${tm[@]}" | med 5)
p100m=$(printf '%s\n' "${p100[@]}" | med 2); t100m=$(printf '%s\n' "${t100[@]}" | med 2)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "one process printing one reading: to PDF $(awk -v u="$p1m" 'BEGIN {printf "%.2f", u / 1000}') ms and $pmm kB at most; to text $(awk -v u="$t1m" 'BEGIN {printf "%.2f", u / 1000}') ms and $tmm kB (the PDF $(ratio "$p1m" "$t1m") x in time, $(ratio "$pmm" "$tmm") x in memory)"
echo "100 processes, one reading each: to PDF files $p100m ms; to a text file $t100m ms (the PDF $(ratio "$p100m" "$t100m") x)"
