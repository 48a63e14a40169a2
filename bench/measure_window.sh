#!/usr/bin/env bash
# Measures the window backend under Xvfb (not a test): time to the first
# frame, CPU while waiting at the info prompt, in a menu and at a report
# page, key-to-frame latency and peak memory, each printed beside a minimal
# SDL2 program's, its floor, from the same run: the starts and the key
# presses taken in turns, the CPU over the same seconds. Each program has an
# X server of its own, so that neither window covers the other.
# Usage: bench/measure_window.sh [BUILD]
set -eu
build=${1:-build}
bin=$build/chirovista probe=$build/bench/window_probe
minimal=$build/bench/minimal_sdl
work=$(mktemp -d)
servers=() app= floor=
trap 'kill $app $floor "${servers[@]}" 2>/dev/null; rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY

start_xvfb() {  # start_xvfb NAME: an X server of its own, its display in $NAME
  exec 3>"$work/$1"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  servers+=("$!")
  exec 3>&-
  for _ in $(seq 50); do [[ -s $work/$1 ]] && break; sleep 0.1; done
  printf -v "$1" ':%s' "$(head -n 1 "$work/$1")"
}
start_xvfb ours_x
start_xvfb floor_x

cpu_ns() {  # the process's time on a CPU, all threads, in ns
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s}'
}
waiting_cpu() {  # waiting_cpu SECONDS: each one's share of a core, together
  local a b c d
  a=$(cpu_ns "$app"); c=$(cpu_ns "$floor")
  sleep "$1"
  b=$(cpu_ns "$app"); d=$(cpu_ns "$floor")
  awk -v p=$((b - a)) -v q=$((d - c)) -v s="$1" 'BEGIN {
    printf "%.3f %%; the minimal SDL2 program: %.3f %%", p / (s * 1e9) * 100,
           q / (s * 1e9) * 100 }'
}
type_keys() {
  local w; w=$(DISPLAY=$ours_x xdotool search --pid "$app" --name '^CHIROVISTA$' | head -n 1)
  DISPLAY=$ours_x xdotool type --window "$w" --delay 20 "$1"
}
median_p95() {  # of the numbers on stdin
  sort -n | awk '{v[NR - 1] = $1} END {
    printf "%.2f ms, %.2f ms", v[int(NR / 2)], v[int(NR * 95 / 100)] }'
}
peak() { awk '/VmHWM/ {print $2, $3}' /proc/"$1"/status; }

first_frame() {  # first_frame COMMAND...: ms from start to a picture
  DISPLAY=$ours_x "$probe" first-frame >"$work/first" &
  local probe_pid=$! pid
  DISPLAY=$ours_x "$@" 2>/dev/null &
  pid=$!
  wait "$probe_pid"
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  cat "$work/first"
}
# Seven starts of each, taken in turns; the medians.
: >"$work/ours"; : >"$work/floor"
for _ in 1 2 3 4 5 6 7; do
  first_frame "$bin" --scale 2 --printer "$work/printout" >>"$work/ours"
  first_frame "$minimal" >>"$work/floor"
done
echo "start to first frame (median of 7): $(sort -n "$work/ours" | sed -n 4p) ms; the minimal SDL2 program: $(sort -n "$work/floor" | sed -n 4p) ms"

DISPLAY=$ours_x "$bin" --scale 2 --printer "$work/printout" 2>/dev/null &
app=$!
DISPLAY=$floor_x "$minimal" &
floor=$!
sleep 1
echo "CPU at the info prompt: $(waiting_cpu 10)"
type_keys $'\r'
sleep 1
echo "CPU in a menu: $(waiting_cpu 10)"
# Four rounds of ten presses each, the two in turns.
: >"$work/ours"; : >"$work/floor"
for _ in 1 2 3 4; do
  DISPLAY=$ours_x "$probe" latency 10 each >>"$work/ours"
  DISPLAY=$floor_x "$probe" latency 10 each >>"$work/floor"
done
echo "key to frame (median, p95 of 40): $(median_p95 <"$work/ours"); the minimal SDL2 program: $(median_p95 <"$work/floor")"
type_keys "00000000s"
sleep 1
echo "CPU at a report page wait: $(waiting_cpu 10)"
echo "peak memory: $(peak "$app"); the minimal SDL2 program: $(peak "$floor")"
kill -TERM "$app" "$floor"; wait "$app" "$floor" || true
app= floor=
