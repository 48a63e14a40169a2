#!/usr/bin/env bash
# The plain line mode at a braille display: a real screen reader for
# braille (brltty, its AT-SPI2 screen driver and its text terminal braille
# driver) reads a VTE terminal (xfce4-terminal) running --plain, under Xvfb,
# on a session bus and accessibility bus of the test's own. The braille
# driver draws its one line of 80 cells in a tmux pane, read back as text.
# At each wait the braille window, following the cursor, shows the line
# that asks for a key, its cursor just past that line's end.
# Skips (exit 77) where brltty or its AT-SPI2 driver, xfce4-terminal, Xvfb,
# xdotool, tmux, dbus-daemon or the accessibility bus is missing.
# Usage: braille_test.sh CHIROVISTA
set -u
bin=$(realpath "${1:?usage: braille_test.sh CHIROVISTA}")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $1"; exit 77; }
for tool in brltty xfce4-terminal Xvfb xdotool tmux dbus-daemon gdbus; do
  command -v $tool >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
pids=()
sock="chirovista-braille-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'kill "${pids[@]}" 2>/dev/null; tm kill-server 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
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

# The terminal, running the plain line mode.
xfce4-terminal --disable-server --geometry 80x25 --working-directory="$work/cwd" \
  -x "$bin" --plain --date 1991-03-07 >"$work/terminal.log" 2>&1 &
pids+=($!)
win=""
terminal_shown() {
  win=$(xdotool search --onlyvisible --class xfce4-terminal 2>/dev/null | tail -n 1)
  [[ -n $win ]]
}
wait_until 30 terminal_shown || skip "xfce4-terminal cannot start: $(tail -n 1 "$work/terminal.log")"

# The braille display.
start_braille

fail=0
press() {  # press KEY: a real key event to the terminal, focused
  xdotool windowfocus --sync "$win" 2>/dev/null
  case $1 in
    -) ;;
    Return) xdotool key Return ;;
    *) xdotool type --delay 30 "$1" ;;
  esac 2>/dev/null
}
# Each key, then the line that waits for the next.
keys=(- Return 1 x Return)
waits=("<I> FOR INFO.... <ENTER> TO CONTINUE" "THEN EXIT!"
  "LONG AND CLEARLY MARKED" "<PRESS ANY KEY>" "THEN EXIT!")
for i in "${!keys[@]}"; do
  # Each line differs from the one before: a match is the key's answer.
  press "${keys[$i]}"
  if wait_until 20 shows "${waits[$i]}"; then
    echo "ok: after ${keys[$i]/-/the start} the braille line is \"$(braille_line)\", its cursor at column ${#waits[$i]}"
  else
    echo "FAIL: after ${keys[$i]/-/the start} the braille line is \"$(braille_line)\" (cursor $(braille_cursor)), not \"${waits[$i]}\""
    grep -E 'Screen Driver|failure|error' "$work/brltty.log" | tail -n 5
    fail=1
    break
  fi
done
exit $fail
