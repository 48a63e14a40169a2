#!/usr/bin/env bash
# The window on the accessibility bus, met as a screen reader meets it
# (pyatspi), under Xvfb with a session bus and an accessibility bus of the
# test's own: the application, the frame named as the window, the screen's
# 25 rows as a terminal's text equal at each wait to the trace's screen,
# the caret at the end of the row that asks; a key a screen reader takes
# never reaches the program; and no accessibility library is loaded where
# no accessibility bus runs.
# Skips (exit 77) where Xvfb, xdotool, the accessibility bus or pyatspi is
# missing.
# Usage: access_test.sh CHIROVISTA
set -u
bin=$(realpath "${1:?usage: access_test.sh CHIROVISTA}")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $1"; exit 77; }
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
for tool in Xvfb xdotool dbus-daemon gdbus; do
  command -v $tool >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
pids=()
app_pid=""
trap 'kill $app_pid "${pids[@]}" 2>/dev/null; wait 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
failures=0
failed() { echo "FAIL: $1"; failures=$((failures + 1)); }
source "$here/../../support/xvfb.sh"
source "$here/../../support/wait.sh"
source "$here/../../support/desktop.sh"
start_xvfb "$work" || skip "$xvfb_reason"
pids+=("$xvfb_pid")

own_home

# The plain line mode loads none of the window's
# libraries, nor speech's.
for edition in --plain; do
  (sleep 3 | TERM=xterm exec "$bin" $edition --date 1991-03-07 >/dev/null 2>&1) &
  run=$!
  sleep 1
  edition_pid=$(pgrep -n -f -- "chirovista $edition --date 1991-03-07")
  if [[ -z $edition_pid ]]; then
    failed "$edition did not run"
  elif grep -qE 'libatk|libglib|libgio|libspeechd|libSDL|chirovista-(access|window)' \
      "/proc/$edition_pid/maps"; then
    failed "$edition loads a library of the window or of speech"
  else
    echo "ok: $edition loads no library of the window, of ATK or of speech"
  fi
  wait "$run"
done

# The window with a session bus but no accessibility bus: no library of it.
start_session_bus bare
(cd "$work/cwd" && exec "$bin" --date 1991-03-07 --no-speech) >"$work/bare.out" 2>&1 &
app_pid=$!
shown() { xdotool search --name '^CHIROVISTA' >/dev/null 2>&1; }
wait_until 20 shown || failed "no window without an accessibility bus"
if grep -qE 'libatk|libglib|chirovista-access' "/proc/$app_pid/maps"; then
  failed "an accessibility library is loaded with no accessibility bus"
else
  echo "ok: no ATK, bridge or GLib library loaded with no accessibility bus"
fi
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""

# Now with one.
start_session_bus bus
start_a11y_bus
echo "ok: Xvfb, a session bus and an accessibility bus of the test's own"

# The trace of the same keys, for the screens' rows.
keys=(- Return 1 x Return)
"$bin" --headless --date 1991-03-07 --keys '{Enter}1x{Enter}{Esc}' \
  --trace "$work/trace" >/dev/null 2>&1 || failed "the headless run failed"

(cd "$work/cwd" && exec "$bin" --date 1991-03-07 --no-speech --trace "$work/live") \
  >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
win=""
find_window() { win=$(xdotool search --name '^CHIROVISTA' 2>/dev/null | head -n 1); [[ -n $win ]]; }
wait_until 20 find_window || failed "no window: $(cat "$work/app.err")"
press() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --window "$win" "$1" 2>/dev/null; }
walk() { "$python" "$here/atspi_walk.py" CHIROVISTA 10 >"$work/walk.json"; }
field() { "$python" -c "import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])" "$work/walk.json" "$1"; }
rows() { "$python" -c "import json,sys; print('\n'.join(json.load(open(sys.argv[1]))['rows']))" "$work/walk.json"; }

for i in "${!keys[@]}"; do
  [[ ${keys[$i]} == - ]] || press "${keys[$i]}"
  screen=$(printf '%s/trace/screen-%04d.txt' "$work" $((i + 1)))
  expected=$("$python" "$here/word_rows.py" "$screen")
  matches() { walk && [[ $(rows) == "$expected" ]]; }
  if wait_until 10 matches; then
    echo "ok: after ${keys[$i]/-/the start}: the text's 25 rows are the trace's screen, the caret on \"$(field line_at_caret)\" (row $(field caret_row), column $(field caret_column))"
  else
    failed "after ${keys[$i]}: the text is not the trace's screen"
    diff <(printf '%s\n' "$expected") <(rows) | head -10
  fi
done
walk
[[ $(field app) == CHIROVISTA && $(field app_role) == application ]] &&
  echo "ok: the application is CHIROVISTA" || failed "the application: $(cat "$work/walk.json")"
[[ $(field frame) == "CHIROVISTA — LIFE-LINE MENU" && $(field frame_role) == frame ]] &&
  echo "ok: its frame is named as the window: $(field frame)" || failed "the frame: $(field frame)"
[[ $(field text_role) == terminal && $(field text_focused) == True && $(field frame_active) == True ]] &&
  echo "ok: the text is a terminal's, focused, in the active frame" ||
  failed "the text's role and states: $(cat "$work/walk.json")"
[[ $(field line_at_caret) == "THEN EXIT!" ]] ||
  failed "the caret is on \"$(field line_at_caret)\", not the menu's last line"

# A screen reader that takes the key x: the program never sees it.
"$python" "$here/take_key.py" x 20 >"$work/taker.out" 2>&1 &
taker=$!
pids+=("$taker")
wait_until 10 grep -q listening "$work/taker.out" || failed "the key taker did not start"
sleep 0.5
press x
if wait_until 5 grep -q 'took x' "$work/taker.out"; then
  echo "ok: the key x was offered to the screen reader, which took it"
else
  failed "the key x did not reach the screen reader"
fi
press 2
sleep 1
walk
if rows | grep -q 'INVALID OPTION'; then
  failed "the key the screen reader took reached the program"
elif [[ $(rows | sed -n 8p) == "SHORT AND STRONG" ]]; then
  echo "ok: the next key, 2, reached the program and the taken x did not"
else
  failed "the key after it did not reach the program: $(rows | sed -n 8p)"
fi
kill "$taker" 2>/dev/null
press Escape
wait "$app_pid"; status=$?
app_pid=""
[[ $status == 0 ]] || failed "the window ended with $status: $(cat "$work/app.err")"
# The x refused before is logged; the taken one is not.
[[ $(grep -c '^key x$' "$work/live/events.log") == 1 ]] &&
  echo "ok: events.log has no taken key" || failed "events.log has the taken key x"
grep -q '^key 2$' "$work/live/events.log" ||
  failed "events.log lacks the key typed live: $(grep '^key' "$work/live/events.log" | tr '\n' ' ')"

((failures == 0)) || exit 1
echo "the window is read on the accessibility bus as a terminal, its keys offered first"
