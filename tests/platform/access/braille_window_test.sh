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
a2=$(ls /lib/brltty/libbrlttyxa2.so /usr/lib/brltty/libbrlttyxa2.so \
  /usr/lib/*/brltty/libbrlttyxa2.so 2>/dev/null | head -n 1)
[[ -n $a2 ]] || skip "brltty's AT-SPI2 screen driver (a2) is not installed"
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || skip "the accessibility bus (at-spi-bus-launcher) is not installed"

work=$(mktemp -d)
pids=()
app_pid=""
sock="chirovista-braille-window-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'kill $app_pid "${pids[@]}" 2>/dev/null; tm kill-server 2>/dev/null; wait 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

source "$here/../../support/xvfb.sh"
source "$here/../../support/wait.sh"
start_xvfb "$work" || skip "$xvfb_reason"
pids+=("$xvfb_pid")

# A home, runtime folder, session bus and accessibility bus of the test's own.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$work/cwd" && mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --print-address=3 \
  --address="unix:path=$XDG_RUNTIME_DIR/bus" 3>"$work/bus-address" \
  >"$work/bus.log" 2>&1 &
pids+=($!)
wait_until 10 test -s "$work/bus-address" || skip "the session bus cannot start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
a11y_bus() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_until 10 a11y_bus || skip "the accessibility bus cannot start: $(tail -n 1 "$work/launcher.log")"
echo "ok: Xvfb, a session bus and an accessibility bus of the test's own"

# The braille display: a tmux pane whose terminal the braille driver draws
# on, 80 cells of text (the first row) and the same in dots (the third).
tm new-session -d -s braille -x 80 -y 3 "exec sleep 600" ||
  skip "tmux cannot start a session"
pane_tty=$(tm display-message -p -t braille '#{pane_tty}')
brltty -n -e -q -N -Z -s no -x a2 -b tt -d "$pane_tty" \
  -B term=xterm,lines=1,columns=80 -f /dev/null -F "$work/brltty.prefs" \
  -P "$work/brltty.pid" -W "$work" -U "$work" -l info >"$work/brltty.log" 2>&1 &
pids+=($!)
brltty_pid=$!
braille_line() { tm capture-pane -p -t braille | head -n 1 | sed 's/ *$//'; }
braille_cursor() { tm display-message -p -t braille '#{cursor_x},#{cursor_y}'; }
# It is up once its screen driver, on the accessibility bus, draws a line
# (no text focused yet): a window started before may find it not listening.
drawn() { [[ -n $(braille_line) ]]; }
wait_until 20 drawn || {
  kill -0 $brltty_pid 2>/dev/null || skip "brltty cannot start: $(tail -n 1 "$work/brltty.log")"
  skip "brltty's AT-SPI2 screen driver draws nothing: $(tail -n 1 "$work/brltty.log")"
}

# The window itself.
(cd "$work/cwd" && exec "$bin" --date 1991-03-07 --no-speech --trace "$work/live") \
  >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
win=""
find_window() { win=$(xdotool search --name '^CHIROVISTA' 2>/dev/null | head -n 1); [[ -n $win ]]; }
fail=0
wait_until 20 find_window || { echo "FAIL: no window: $(tail -n 3 "$work/app.err")"; exit 1; }

shows() {  # shows TEXT: the braille line is TEXT, its cursor just past it
  [[ $(braille_line) == "$1" && $(braille_cursor) == "${#1},0" ]]
}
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
