#!/usr/bin/env bash
# The window at a braille display: a real screen reader for braille
# (brltty, its AT-SPI2 screen driver and its text terminal braille driver)
# reads the window itself on the accessibility bus, under Xvfb, on a
# session bus and accessibility bus of the test's own. The braille driver
# draws its one line of 80 cells in a tmux pane, read back as text.
# At each wait the braille window, following the caret, shows the line
# that asks for a key, its cursor just past that line's end.
# Skips (exit 77) where brltty or its AT-SPI2 driver, Xvfb, xdotool, tmux,
# dbus-daemon or the accessibility bus is missing or cannot start.
# Usage: braille_window_test.sh CHIROVISTA
set -u
bin=$(realpath "${1:?usage: braille_window_test.sh CHIROVISTA}")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $1"; exit 77; }
for tool in brltty Xvfb xdotool tmux dbus-daemon gdbus; do
  command -v $tool >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
pids=()
app_pid=""
sock="chirovista-braille-window-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'kill $app_pid "${pids[@]}" 2>/dev/null; tm kill-server 2>/dev/null; wait 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

source "$here/../../support/xvfb.sh"
source "$here/../../support/wait.sh"
source "$here/../../support/desktop.sh"
start_xvfb "$work" || skip "$xvfb_reason"
pids+=("$xvfb_pid")

# A home, runtime folder, session bus and accessibility bus of the test's own.
own_home
start_session_bus bus
start_a11y_bus
echo "ok: Xvfb, a session bus and an accessibility bus of the test's own"

# The braille display, before the window: it must be listening first.
start_braille

# The window itself.
(cd "$work/cwd" && exec "$bin" --date 1991-03-07 --no-speech --trace "$work/live") \
  >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
win=""
find_window() { win=$(xdotool search --name '^CHIROVISTA' 2>/dev/null | head -n 1); [[ -n $win ]]; }
fail=0
wait_until 20 find_window || { echo "FAIL: no window: $(tail -n 3 "$work/app.err")"; exit 1; }

press() {  # press KEY: a real key event to the window, focused
  xdotool windowfocus --sync "$win" 2>/dev/null
  [[ $1 == - ]] || xdotool key --window "$win" "$1" 2>/dev/null
}
# Each key, then the line that waits for the next: the line of the caret.
# After 1 the picked row changes but the caret stays on the menu's last
# line, so each wait is first met in the window's own trace (its screen of
# that wait written), then at the braille display.
keys=(- Return 1 x Return)
waits=("<I> FOR INFO.... <ENTER> TO CONTINUE" "THEN EXIT!"
  "THEN EXIT!" "<PRESS ANY KEY>" "THEN EXIT!")
for i in "${!keys[@]}"; do
  press "${keys[$i]}"
  screen=$(printf '%s/live/screen-%04d.txt' "$work" $((i + 1)))
  if ! wait_until 20 test -s "$screen"; then
    echo "FAIL: after ${keys[$i]/-/the start} the window drew no screen of that wait"
    fail=1
    break
  fi
  if wait_until 20 shows "${waits[$i]}"; then
    echo "ok: after ${keys[$i]/-/the start} the braille line is \"$(braille_line)\", its cursor at column ${#waits[$i]}"
  else
    echo "FAIL: after ${keys[$i]/-/the start} the braille line is \"$(braille_line)\" (cursor $(braille_cursor)), not \"${waits[$i]}\""
    grep -E 'Screen Driver|failure|error' "$work/brltty.log" | tail -n 5
    fail=1
    break
  fi
done
press Escape
((fail == 0)) && echo "the window is read at a braille display, line by line at its caret"
exit $fail
