#!/usr/bin/env bash
# The program in a real window under Xvfb with a window manager, typed at
# with xdotool: each checkpoint's window picture must equal the headless
# trace of the same keys. Every wait is for something seen (a window, a
# picture, an exit), with a limit, and says what it waited for when it fails.
# Skips (exit 77) only where Xvfb cannot start.
set -u
bin=$1 grab=$2
work=$(mktemp -d)
app_pid="" xvfb_pid="" wm_pid=""
trap 'kill $app_pid $wm_pid $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/../../support/xvfb.sh"
start_xvfb "$work" || { echo "SKIP: $xvfb_reason"; exit 77; }
start_openbox "$work" "$grab"

fail=0
failed() { echo "FAIL: $1"; fail=1; }
# Every process the program starts, and every one those start, is known by
# a mark in its environment.
mark="CHIROVISTA_TEST_MARK=$$-$RANDOM"
# The program's window as it is now: found again each time, as a slow
# start (a sanitizer's build on a busy machine) may replace the first.
current_window() {
  local w
  w=$(xdotool search --pid "$app_pid" --name '^CHIROVISTA( |$)' 2>/dev/null | tail -n 1)
  if [[ -n $w ]]; then win=$w; export WINDOW_ID=$w; fi
}
source "$(dirname "$0")/../../support/wait.sh"
grab_matches() { current_window; timeout 10 "$grab" compare "$1" 2>/dev/null; }
check() {  # check NAME TRACE.png: waits up to 20 s for the window to match
  if wait_until 20 grab_matches "$2"; then echo "ok: $1"; return; fi
  "$grab" compare "$2"; failed "$1 (waited 20 s for the picture)"
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"; echo "(the program ended with $?)"; cat "$work/err"
  fi
}
window_shown() {
  current_window
  [[ -n $win ]] && xdotool getwindowgeometry "$win" >/dev/null 2>&1
}
start() {  # start ASPECT SCALE [OPTIONS]: in a directory of its own
  mkdir -p "$work/cwd"
  (cd "$work/cwd" && HOME="$work/home" exec env "$mark" "$bin" --aspect "$1" --scale "$2" "${@:3}" \
    --printer "$work/printout" >"$work/out" 2>"$work/err") &
  app_pid=$!
  export CHIROVISTA_ASPECT=$1
  win=""
  if wait_until 30 window_shown; then return; fi
  echo "FAIL: no window after 30 s"
  if kill -0 "$app_pid" 2>/dev/null; then echo "(the program is running)"; else
    wait "$app_pid"; echo "(the program ended with $?)"; fi
  cat "$work/err"; exit 1
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_exit() {  # the program's exit status, or a failure after 20 s
  wait_until 20 ended
  if kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid"; failed "the program did not end within 20 s"
  fi
  wait "$app_pid"
}
expect_exit() {  # expect_exit STATUS WHAT
  wait_exit; local status=$?
  if [[ $status == "$1" ]]; then echo "ok: $2 ends with $1"; else
    failed "$2 ended with $status"; cat "$work/err"; fi
}
type_keys() { current_window; xdotool type --window "$win" --delay 30 "$1"; }
# Keys with Alt go through the server's own keyboard (XTEST) to the
# focused window: a synthetic event's Alt is not in the keyboard state that
# SDL reads back, and on a busy machine it would read Alt as let go.
key() {
  current_window
  if [[ $1 == alt+* ]]; then
    timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key "$@"
  else
    xdotool key --window "$win" "$@"
  fi
}
size_of() { current_window; xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }

# The headless trace of the same keys, one key at each idle point, so that
# screen N+1 follows the Nth key: the title, the five help pages, the life
# menu with a pick, refusals of a letter, of Alt+1 and of the keypad's Up,
# the menus left, a report page and a printout.
keys=(i Return Return Return Return Return 3 x 1 alt+1 1 KP_Up 1
      0 0 0 0 0 0 0 0 s)
script='i{Enter}{Enter}{Enter}{Enter}{Enter}3x1{Scan:120}1{Up}10000000 0s'
"$bin" --headless --trace "$work/trace" --keys "$script" >/dev/null 2>&1
screen() { printf '%s/trace/screen-%04d.png' "$work" "$1"; }

start square 1
check "title" "$(screen 1)"
n=1
for k in "${keys[@]}"; do
  n=$((n + 1))
  if [[ $k == Return || $k == alt+1 || $k == KP_Up ]]; then key "$k"; else type_keys "$k"; fi
  check "after $k (screen $n)" "$(screen "$n")"
done
# PrintScreen saves the screen as the trace would, in the pictures folder
# (made, when missing); the program never sees the key.
key Print
shot="$work/home/Pictures/chirovista-screen-0001.png"
wait_until 10 test -s "$shot"
if cmp -s "$shot" "$(screen "$n")"; then
  echo "ok: PrintScreen saved the screen as the trace has it"
else
  failed "the PrintScreen picture is not the trace's"; cat "$work/err"
fi
grep -q "the screen went to $shot\$" "$work/err" &&
  echo "ok: its name on stderr" || { failed "no name on stderr"; cat "$work/err"; }
check "the report page after PrintScreen" "$(screen "$n")"
# Full screen and back with Alt+Enter: the picture at whole pixels, centred.
sized() { [[ $(size_of) == "$1" ]]; }
not_sized() { [[ $(size_of) != "$1" ]]; }
key alt+Return
wait_until 20 sized 1600x1200 && echo "ok: Alt+Enter fills the screen" ||
  failed "Alt+Enter: the window is $(size_of)"
check "the report page in full screen" "$(screen "$n")"
key alt+Return
wait_until 20 not_sized 1600x1200 && echo "ok: Alt+Enter again leaves full screen" ||
  failed "still full screen"
check "the report page in the window again" "$(screen "$n")"
key Escape 2>/dev/null  # the window is gone before the key is let go
expect_exit 0 "Esc at a report page"
# Let go of it for the server too: a key still down is pressed again, as
# the keyboard's state, in the next window that takes the focus.
xdotool keyup Escape 2>/dev/null || true

# The printout, from the output choice, at 4:3 twice the size: sharp
# scaling keeps every pixel's centre exact.
: >"$work/printout"
"$bin" --headless --trace "$work/trace2" --keys '{Enter}00000000P{Enter}' >/dev/null 2>&1
start 4:3 2
check "title at 4:3" "$work/trace2/screen-0001.png"
key Return;            check "life menu at 4:3" "$work/trace2/screen-0002.png"
type_keys 00000000;    check "output choice at 4:3" "$work/trace2/screen-0010.png"
type_keys p;           check "ready to print" "$work/trace2/screen-0011.png"
key Return;            check "run-again prompt" "$work/trace2/screen-0012.png"
grep -q "YOUR PALM READING ANALYSIS ON" "$work/printout" && echo "ok: printed" ||
  failed "nothing printed"
"$grab" close - || failed "could not close the window"
expect_exit 0 "closing the window"

# Resized again and again, then closed: every exit is 0, and stderr has
# no X error.
for round in $(seq 8); do
  start 4:3 1
  for size in 700x500 1200x900 500x700 900x480; do
    xdotool windowsize "$win" "${size%x*}" "${size#*x}"
    wait_until 10 sized "$size"
  done
  "$grab" close - || failed "could not close"
  wait_exit; status=$?
  if [[ $status != 0 ]] || grep -q "X Error" "$work/err"; then
    failed "round $round after resizes ended with $status"; cat "$work/err"
  fi
done
((fail)) || echo "ok: eight rounds of resizes, each closed with 0"

# Larger than the desktop: the window is clamped, and stderr says so.
start square 3
[[ $(size_of) == 1280x700 ]] && echo "ok: --scale 3 clamped to 1280x700" ||
  failed "--scale 3 on a 1600x1200 desktop gave $(size_of)"
grep -q "larger than the desktop" "$work/err" && echo "ok: the clamp is said" ||
  { failed "the clamp is not said"; cat "$work/err"; }
kill -TERM "$app_pid"
expect_exit 143 "SIGTERM"

# Without a session bus: nothing the window's libraries start (the bus
# library would start dbus-launch and a dbus-daemon of its own for the
# display) outlives the program, in this run or the ones before.
mkdir -m 0700 "$work/run"
(cd "$work/cwd" && exec env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/run" \
  HOME="$work/home" "$mark" "$bin" --printer "$work/printout" >"$work/out" 2>"$work/err") &
app_pid=$!
win=""
wait_until 30 window_shown || failed "no window without a session bus"
sleep 1  # the libraries' own start-up, bus and all
kill -TERM "$app_pid"
expect_exit 143 "SIGTERM without a session bus"
marked() {
  local p
  for p in /proc/[0-9]*; do
    grep -qsz -x "$mark" "$p/environ" && echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"
  done
}
left=$(marked)
if [[ -z $left ]]; then
  command -v dbus-launch >/dev/null && echo "ok: nothing left running without a session bus" ||
    echo "ok: nothing left running without a session bus (dbus-launch not installed: nothing could be)"
else
  failed "left running without a session bus: $left"
  for p in $(marked | cut -d' ' -f1); do kill -KILL "$p" 2>/dev/null; done
fi

exit $fail
