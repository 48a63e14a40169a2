#!/usr/bin/env bash
# The program in a real window under Xvfb, typed at with xdotool: each
# checkpoint's window picture must equal the headless trace of the same keys.
# Skips (exit 77) only where Xvfb cannot start.
set -u
bin=$1 grab=$2
work=$(mktemp -d)
trap 'kill $xvfb_pid $app_pid 2>/dev/null; rm -rf "$work"' EXIT

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: Xvfb or xdotool is not installed"; exit 77
fi
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
if [[ ! -s $work/display ]]; then
  echo "SKIP: Xvfb cannot start: $(tail -n 1 "$work/xvfb.log")"; exit 77
fi
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY

fail=0
check() {  # check NAME TRACE.png: waits up to 5 s for the window to match
  for _ in $(seq 100); do
    if "$grab" compare "$2" 2>/dev/null; then echo "ok: $1"; return; fi
    sleep 0.05
  done
  "$grab" compare "$2"; echo "FAIL: $1"; fail=1
}
start() {  # start ASPECT SCALE
  # In a directory of its own: screenshots land there.
  mkdir -p "$work/cwd"
  (cd "$work/cwd" && exec "$bin" --aspect "$1" --scale "$2" \
    --printer "$work/printout" >"$work/out" 2>"$work/err") &
  app_pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --pid "$app_pid" --name '^CHIROVISTA$' 2>/dev/null | head -n 1)
    [[ -n $win ]] && { export WINDOW_ID=$win; return; }
    sleep 0.05
  done
  echo "FAIL: no window"; cat "$work/err"; exit 1
}
wait_exit() {  # the program's exit status, or a failure after 10 s
  for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid"; echo "FAIL: the program did not end"; fail=1
  fi
  wait "$app_pid"
}
type_keys() { xdotool type --window "$win" --delay 30 "$1"; }
key() { xdotool key --window "$win" "$@"; }

# The headless trace of the same keys: title, life menu, a pick, a refused
# key, its dismissal, the eight menus left, the output choice.
"$bin" --headless --trace "$work/trace" \
  --keys '{Enter} 3 x 1 0 0000000 {Esc}' >/dev/null 2>&1

export CHIROVISTA_ASPECT=square
start square 1
check "title" "$work/trace/screen-0001.png"
key Return;            check "life menu" "$work/trace/screen-0002.png"
type_keys 3;           check "option 3 taken" "$work/trace/screen-0003.png"
type_keys x;           check "refused key" "$work/trace/screen-0004.png"
type_keys 1;           check "message dismissed" "$work/trace/screen-0005.png"
type_keys 00000000;    check "output choice" "$work/trace/screen-0013.png"
# PrintScreen saves the screen as the trace would, and the program never
# sees the key.
key Print
for _ in $(seq 100); do [[ -s $work/cwd/chirovista-screen-0001.png ]] && break; sleep 0.05; done
if cmp -s "$work/cwd/chirovista-screen-0001.png" "$work/trace/screen-0013.png"; then
  echo "ok: PrintScreen saved the screen as the trace has it"
else
  echo "FAIL: the PrintScreen picture is not the trace's"; cat "$work/err"; fail=1
fi
grep -q "the screen went to chirovista-screen-0001.png" "$work/err" &&
  echo "ok: its name on stderr" || { echo "FAIL: no name on stderr"; cat "$work/err"; fail=1; }
check "output choice after PrintScreen" "$work/trace/screen-0013.png"
key Escape 2>/dev/null  # the window is gone before the key is let go
wait_exit; status=$?
[[ $status == 0 ]] && echo "ok: Esc ends with 0" || { echo "FAIL: exit $status"; cat "$work/err"; fail=1; }

# 4:3 at twice the size: sharp scaling keeps every pixel's centre exact.
export CHIROVISTA_ASPECT=4:3
start 4:3 2
check "title at 4:3" "$work/trace/screen-0001.png"
key Return;            check "life menu at 4:3" "$work/trace/screen-0002.png"
"$grab" close - || { echo "FAIL: could not close the window"; fail=1; }
wait_exit; status=$?
[[ $status == 0 ]] && echo "ok: closing the window ends with 0" || { echo "FAIL: exit $status"; cat "$work/err"; fail=1; }

export CHIROVISTA_ASPECT=square
start square 1
check "title again" "$work/trace/screen-0001.png"
kill -TERM "$app_pid"
wait_exit; status=$?
[[ $status == 143 ]] && echo "ok: SIGTERM ends with 143" || { echo "FAIL: exit $status"; cat "$work/err"; fail=1; }

exit $fail
