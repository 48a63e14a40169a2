#!/usr/bin/env bash
# Measures the window backend under Xvfb (not a test): CPU while waiting at
# the info prompt, in a menu and at a report page, time to the first frame,
# peak memory, and key-to-frame latency, each beside a minimal SDL2
# program's. Usage: bench/measure_window.sh [BUILD]
set -eu
build=${1:-build}
bin=$build/chirovista probe=$build/bench/window_probe
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb $app 2>/dev/null; rm -rf "$work"' EXIT
app=
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY

cpu_ns() {  # the process's time on a CPU, all threads, in ns
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s}'
}
waiting_cpu() {  # waiting_cpu SECONDS: the share of one core used
  local a b
  a=$(cpu_ns "$app"); sleep "$1"; b=$(cpu_ns "$app")
  awk -v d=$((b - a)) -v s="$1" 'BEGIN {printf "%.3f %%", d / (s * 1e9) * 100}'
}
type_keys() {
  local w; w=$(xdotool search --pid "$app" --name '^CHIROVISTA$' | head -n 1)
  xdotool type --window "$w" --delay 20 "$1"
}

first_frame() {  # first_frame COMMAND...: ms from start to a picture
  "$probe" first-frame >"$work/first" &
  local probe_pid=$! pid
  "$@" 2>/dev/null &
  pid=$!
  wait "$probe_pid"
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  cat "$work/first"
}
# Seven starts of each, taken in turns; the medians.
: >"$work/ours"; : >"$work/floor"
for _ in 1 2 3 4 5 6 7; do
  first_frame "$bin" --scale 2 --printer "$work/printout" >>"$work/ours"
  first_frame "$build/bench/minimal_sdl" >>"$work/floor"
done
echo "start to first frame (median of 7): $(sort -n "$work/ours" | sed -n 4p) ms; a minimal SDL2 program: $(sort -n "$work/floor" | sed -n 4p) ms"

"$bin" --scale 2 --printer "$work/printout" 2>/dev/null &
app=$!
sleep 1
echo "CPU at the info prompt:      $(waiting_cpu 10)"
type_keys $'\r'
sleep 1
echo "CPU in a menu:               $(waiting_cpu 10)"
echo "key to frame (median, p95):  $("$probe" latency 40) ms"
type_keys "00000000s"
sleep 1
echo "CPU at a report page wait:   $(waiting_cpu 10)"
echo "peak memory:                 $(awk '/VmHWM/ {print $2, $3}' /proc/"$app"/status)"
kill -TERM "$app"; wait "$app" || true

# The same probes against the least an SDL2 program can do at this size:
# the floor of each figure.
"$build/bench/minimal_sdl" &
app=$!
sleep 1
echo "a minimal SDL2 program, key to frame (median, p95): $("$probe" latency 40) ms"
echo "a minimal SDL2 program, peak memory: $(awk '/VmHWM/ {print $2, $3}' /proc/"$app"/status)"
kill -TERM "$app"; wait "$app" || true
