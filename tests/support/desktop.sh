# A desktop of a test's own, for the screen readers it runs. Sourced after
# xvfb.sh and wait.sh, with $work, skip() and the array pids set; every
# process started is added to pids, for the test's exit trap.
#   own_home                HOME, XDG_RUNTIME_DIR and the XDG folders in $work
#   start_session_bus NAME  a session bus at $XDG_RUNTIME_DIR/NAME, exported
#   start_a11y_bus          the accessibility bus on it; skips where none starts
#   start_braille           brltty (its AT-SPI2 screen driver, its text
#                           braille driver) drawing its one line of 80 cells
#                           in a tmux pane, through the test's tm(); returns
#                           once it draws; skips where it cannot
#   braille_line, braille_cursor, shows TEXT: what that line shows
a11y_launcher=/usr/libexec/at-spi-bus-launcher

own_home() {
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
  export XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$HOME" "$work/cwd" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}

start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 \
    --address="unix:path=$XDG_RUNTIME_DIR/$1" 3>"$work/$1-address" \
    >"$work/$1.log" 2>&1 &
  pids+=($!)
  wait_until 10 test -s "$work/$1-address" || skip "the session bus cannot start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/$1-address")
  export DBUS_SESSION_BUS_ADDRESS
}

a11y_bus_answers() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1
}

start_a11y_bus() {
  [[ -x $a11y_launcher ]] ||
    skip "the accessibility bus (at-spi-bus-launcher) is not installed"
  "$a11y_launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
  pids+=($!)
  wait_until 10 a11y_bus_answers ||
    skip "the accessibility bus cannot start: $(tail -n 1 "$work/launcher.log")"
}

braille_line() { tm capture-pane -p -t braille | head -n 1 | sed 's/ *$//'; }
braille_cursor() { tm display-message -p -t braille '#{cursor_x},#{cursor_y}'; }
shows() {  # shows TEXT: the braille line is TEXT, its cursor just past it
  [[ $(braille_line) == "$1" && $(braille_cursor) == "${#1},0" ]]
}
braille_drawn() { [[ -n $(braille_line) ]]; }

start_braille() {
  local driver pane_tty brltty_pid
  driver=$(ls /lib/brltty/libbrlttyxa2.so /usr/lib/brltty/libbrlttyxa2.so \
    /usr/lib/*/brltty/libbrlttyxa2.so 2>/dev/null | head -n 1)
  [[ -n $driver ]] || skip "brltty's AT-SPI2 screen driver (a2) is not installed"
  # The first row of the pane is the line's text, the third its dots.
  tm new-session -d -s braille -x 80 -y 3 "exec sleep 600" ||
    skip "tmux cannot start a session"
  pane_tty=$(tm display-message -p -t braille '#{pane_tty}')
  brltty -n -e -q -N -Z -s no -x a2 -b tt -d "$pane_tty" \
    -B term=xterm,lines=1,columns=80 -f /dev/null -F "$work/brltty.prefs" \
    -P "$work/brltty.pid" -W "$work" -U "$work" -l info >"$work/brltty.log" 2>&1 &
  brltty_pid=$!
  pids+=("$brltty_pid")
  # Up once its screen driver, on the accessibility bus, draws a line: a
  # window started before that may find it not listening.
  wait_until 20 braille_drawn || {
    kill -0 "$brltty_pid" 2>/dev/null || skip "brltty cannot start: $(tail -n 1 "$work/brltty.log")"
    skip "brltty's AT-SPI2 screen driver draws nothing: $(tail -n 1 "$work/brltty.log")"
  }
}
