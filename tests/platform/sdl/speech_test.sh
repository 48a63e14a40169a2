#!/usr/bin/env bash
# The window's speech through a real speech-dispatcher of the test's own,
# whose one output module writes each utterance to a file, under Xvfb with
# a window manager, typed at with real X key events (xdotool): a whole
# reading with --speech is said as the plain line mode says it, each change
# once; with the desktop's screen reader on (a stand-in for its
# accessibility bus on a session bus of the test's own) the window speaks
# unasked, and follows the setting while it runs; with it off, or with
# --no-speech, nothing is said and no speech library is loaded.
# Skips (exit 77) where Xvfb, xdotool, dbus-daemon, speech-dispatcher or a
# python3 with its D-Bus module is missing.
set -u
bin=$1 grab=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
app_pid=""
trap 'kill $app_pid "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

for tool in Xvfb xdotool dbus-daemon speech-dispatcher gdbus; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
python=""
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import dbus, gi' 2>/dev/null; then python=$p; break; fi
done
[[ -n $python ]] || { echo "SKIP: no python3 with its dbus and gi modules"; exit 77; }

source "$here/../../support/xvfb.sh"
source "$here/../../support/wait.sh"
start_xvfb "$work" || { echo "SKIP: $xvfb_reason"; exit 77; }
pids+=("$xvfb_pid")
start_openbox "$work" "$grab"
[[ -n $wm_pid ]] && pids+=("$wm_pid")

# A home, runtime folder and session bus of the test's own.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --print-address=3 \
  --address="unix:path=$XDG_RUNTIME_DIR/bus" 3>"$work/bus-address" \
  >"$work/bus.log" 2>&1 &
pids+=($!)
wait_until 10 test -s "$work/bus-address" || { echo "FAIL: no session bus"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# speech-dispatcher with one module, which writes every utterance down as
# it comes; it plays nothing, but an audio output must open, and libao's
# falls back to its null device.
spoken=$work/spoken
: >"$spoken"
# How long each line takes to say, changed where speech is to be cut.
echo 'sleep 0.02' >"$work/pause.sh"
# An utterance is said a line at a time, each line taking that while: a
# cancel cuts it between two lines.
cat >"$work/speak.sh" <<SPEAK
while IFS= read -r line; do
  printf '%s\\n' "\$line" >> $spoken
  . $work/pause.sh
done
SPEAK
mkdir -p "$work/speechd/modules" "$work/speechd-log"
cat >"$work/speechd/speechd.conf" <<CONF
AudioOutputMethod "libao"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
CONF
cat >"$work/speechd/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' | sh $work/speak.sh"
GenericDelimiters "~"
GenericMaxChunkLength 100000
AddVoice "en" "MALE1" "file"
GenericLanguage "en" "en" "utf-8"
CONF
socket=$XDG_RUNTIME_DIR/speechd.sock
speech-dispatcher -C "$work/speechd" -S "$socket" -t 0 -s -L "$work/speechd-log" \
  >"$work/speechd.log" 2>&1 &
pids+=($!)
wait_until 10 test -S "$socket" || { echo "FAIL: speech-dispatcher did not start"; cat "$work/speechd.log"; exit 1; }
export SPEECHD_ADDRESS=unix_socket:$socket
echo "ok: speech-dispatcher of the test's own"

fail=0
failed() { echo "FAIL: $1"; fail=1; }
win=""
current_window() {
  local w
  w=$(xdotool search --pid "$app_pid" --name '^CHIROVISTA' 2>/dev/null | tail -n 1)
  [[ -n $w ]] && win=$w
}
window_shown() { current_window; [[ -n $win ]]; }
start() {  # start [OPTIONS]: the window, in a directory of its own
  rm -rf "$work/cwd" && mkdir -p "$work/cwd"
  started_at=$(stat -c %s "$spoken")
  (cd "$work/cwd" && exec "$bin" --mute --date 1991-03-07 --printer "$work/printout" \
    "$@" >"$work/out" 2>"$work/err") &
  app_pid=$!
  win=""
  wait_until 30 window_shown || { echo "FAIL: no window after 30 s"; cat "$work/err"; exit 1; }
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
stop_app() {
  kill "$app_pid" 2>/dev/null
  wait_until 10 ended
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
press() {  # press KEY: a real X key event to the window
  current_window
  case $1 in
    Return | Escape) xdotool key --window "$win" "$1" ;;
    *) xdotool type --window "$win" --delay 30 "$1" ;;
  esac 2>/dev/null
}
# Speech compared by letters and digits alone, as a synthesiser's module
# may be given the text with its punctuation spoken or left out.
bare() { tr -cd '[:alnum:]\n' | tr '[:lower:]' '[:upper:]'; }
# The window speaks lines in the spoken form: & is "and", # is "number",
# the arrow that points at the picture is unsaid.
spoken_form() { sed -e 's/&/ and /g' -e 's/#/ number /g' -e 's/\xe2\x86\x91 //g'; }
said_from() { tail -c +"$(($1 + 1))" "$spoken"; }
heard() {  # heard FROM WORDS: the words are said after byte FROM
  said_from "$1" | bare | grep -qF -- "$(printf '%s' "$2" | spoken_form | bare)"
}
# Still: nothing more said for a while.
settled() {
  local last=-1 now
  for _ in $(seq 30); do
    now=$(stat -c %s "$spoken")
    [[ $now == "$last" ]] && return 0
    last=$now
    sleep 0.5
  done
}
step() {  # step KEY WORDS: the key, then the words said within 15 s,
  local from  # then all of the news, before the next key would cut it
  from=$(stat -c %s "$spoken")
  # The first screen's words: since the start.
  if [[ $1 == - ]]; then from=$started_at; else press "$1"; fi
  if wait_until 15 heard "$from" "$2"; then
    echo "ok: after ${1/-/the start}: \"$2\""
    settled
  else
    failed "after $1: \"$2\" not said; said: $(said_from "$from" | tr '\n' '|')"
  fi
}

# A whole reading: a pick, the same pick again, a refused key, every menu
# left, a printout, the end. Each key, then what is said after it.
keys=(- Return 1 1 x 0 0 0 0 0 0 0 0 0 P Return N)
answers=("<I> FOR INFO.... <ENTER> TO CONTINUE"
  "The drawn left hand, with the life line highlighted" "LONG AND CLEARLY MARKED"
  "1 already taken" "INVALID OPTION" "CHOOSE OPTION(S)" "HEAD-LINE MENU"
  "HEART-LINE (HL) MENU" "MONEY-LINE MENU" "MARRIAGE-LINE (ML) MENU"
  "TRAVEL-LINE (TL) & BRACELETS" "FAME-LINE (FL) MENU" "HEALTH-LINE MENU"
  "PRINT TO SCREEN OR PRINTER (S/P)"
  "READY TO PRINTOUT YOUR PALM ANALYSIS TO PRINTER" "RUN IT AGAIN?!"
  "The program ended.")

# What the plain line mode says for the same keys, each typed once the
# answer to the last is out: what the window must say, line for line.
mkfifo "$work/plain-in"
(cd "$work" && exec "$bin" --plain --date 1991-03-07 --printer "$work/plain-printout" \
  <"$work/plain-in" >"$work/plain-out" 2>/dev/null) &
plain_pid=$!
exec 4>"$work/plain-in"
plain_heard() { tail -c +"$(($1 + 1))" "$work/plain-out" | bare | grep -qF -- "$(printf '%s' "$2" | bare)"; }
for i in "${!keys[@]}"; do
  [[ ${answers[$i]} == "The program ended." ]] && break
  from=$(stat -c %s "$work/plain-out")
  # The first screen's words: since the start.
  [[ ${keys[$i]} == - ]] && from=0
  case ${keys[$i]} in -) ;; Return) printf '\r' >&4 ;; *) printf '%s' "${keys[$i]}" >&4 ;; esac
  wait_until 15 plain_heard "$from" "${answers[$i]}" ||
    failed "the plain line mode did not say \"${answers[$i]}\""
done
printf N >&4
exec 4>&-
wait "$plain_pid"

title_is() { current_window; [[ $(xdotool getwindowname "$win" 2>/dev/null) == "$1" ]]; }
start --speech
for i in "${!keys[@]}"; do
  step "${keys[$i]}" "${answers[$i]}"
  if [[ ${keys[$i]} == Return && $i == 1 ]]; then
    wait_until 10 title_is "CHIROVISTA — LIFE-LINE MENU" &&
      echo "ok: the window's title names the menu" ||
      failed "the window's title is \"$(xdotool getwindowname "$win")\""
  fi
done
wait_until 20 ended || failed "the program did not end after N"
# Let go of N for the server too, or it repeats into the next window.
xdotool keyup n N Shift_L 2>/dev/null
wait "$app_pid"; status=$?
app_pid=""
[[ $status == 0 ]] || { failed "the reading ended with $status"; cat "$work/err"; }
settled
heard 0 "the printout went to $work/printout" &&
  echo "ok: the printout's line is said" || failed "the printout's line is not said"
# Every line the plain line mode says, said once and in its order, in the
# spoken form (& is "and", # is "number", the arrow at the picture unsaid);
# besides them only the printout's line.
said_lines=$(bare <"$spoken" | grep -v -e '^THEPRINTOUTWENTTO')
plain_lines=$(spoken_form <"$work/plain-out" | bare)
if [[ $said_lines == "$plain_lines" ]]; then
  echo "ok: the window said what the plain line mode says, each line once ($(wc -l <"$work/plain-out") lines)"
else
  failed "the window's speech is not the plain line mode's:"
  diff <(printf '%s\n' "$plain_lines") <(printf '%s\n' "$said_lines") | head -20
fi
[[ $(grep -c 'The program ended' "$spoken") == 1 ]] || failed "the end not said once"

# The desktop's accessibility bus, saying whether a screen reader runs.
a11y_pid=""
a11y() {  # a11y true|false: a stand-in for it, on the session bus
  [[ -n $a11y_pid ]] && { kill "$a11y_pid"; wait "$a11y_pid" 2>/dev/null; }
  : >"$work/a11y.out"
  "$python" "$here/a11y_status.py" "$1" >"$work/a11y.out" 2>"$work/a11y.err" &
  a11y_pid=$!
  pids+=("$a11y_pid")
  wait_until 10 grep -q ready "$work/a11y.out" || { echo "FAIL: the accessibility bus stand-in"; cat "$work/a11y.err"; exit 1; }
}
screen_reader() {  # screen_reader true|false: the desktop changes it
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status \
    ScreenReaderEnabled "<$1>" >/dev/null
}
speech_loaded() { grep -q libspeechd "/proc/$app_pid/maps"; }
silent_after() {  # silent_after KEY WHAT: the key, and nothing said
  local from
  from=$(stat -c %s "$spoken")
  press "$1"
  sleep 1.5
  if [[ $(stat -c %s "$spoken") == "$from" ]]; then echo "ok: $2: nothing said"; else
    failed "$2: said $(said_from "$from" | tr '\n' '|')"; fi
}

# The screen reader on: the window speaks with no option.
a11y true
: >"$spoken"
start
step - "<I> FOR INFO.... <ENTER> TO CONTINUE"
# A key while the menu is being said stops it: its last lines are never
# said, the pick's words come next.
echo 'sleep 0.4' >"$work/pause.sh"
from=$(stat -c %s "$spoken")
press Return
wait_until 15 heard "$from" "The drawn left hand, with the life line highlighted"
press 1
wait_until 15 heard "$from" "LONG AND CLEARLY MARKED"
echo 'sleep 0.02' >"$work/pause.sh"
settled
if said_from "$from" | bare | grep -q '^THENEXIT$'; then
  failed "the menu was said to its end after a key: $(said_from "$from" | tr '\n' '|')"
else
  echo "ok: a key stops the speech in progress ($(said_from "$from" | wc -l) lines said)"
fi
# The screen reader turned off while the program runs: silence, at once.
screen_reader false
sleep 0.5
silent_after 2 "after the screen reader is turned off"
# And on again: the screen as it is now is said, with no key.
from=$(stat -c %s "$spoken")
screen_reader true
if wait_until 15 heard "$from" "LIFE-LINE MENU"; then
  echo "ok: the screen reader on again: the screen is said"
else
  failed "the screen reader on again: said $(said_from "$from" | tr '\n' '|')"
fi
settled
step 3 "DOUBLE OR TRIPLE LIFE LINE"
stop_app

# The screen reader off, no option: nothing said, no speech library.
a11y false
: >"$spoken"
start
silent_after Return "the screen reader off"
speech_loaded && failed "the speech library is loaded with the screen reader off" ||
  echo "ok: no speech library loaded with the screen reader off"
stop_app
# --no-speech, with the screen reader on: the same.
a11y true
start --no-speech
silent_after Return "--no-speech"
# The title names the screen without speech too.
wait_until 10 title_is "CHIROVISTA — LIFE-LINE MENU" &&
  echo "ok: the title names the menu with --no-speech" ||
  failed "with --no-speech the title is \"$(xdotool getwindowname "$win")\""
speech_loaded && failed "the speech library is loaded with --no-speech" ||
  echo "ok: no speech library loaded with --no-speech"
stop_app

# The desktop's own accessibility bus, where it is installed: its launcher
# serves ScreenReaderEnabled from the desktop's setting, which its screen
# reader switch turns.
launcher=/usr/libexec/at-spi-bus-launcher
setting=(org.gnome.desktop.a11y.applications screen-reader-enabled)
if [[ -x $launcher ]] && command -v gsettings >/dev/null &&
  gsettings get "${setting[@]}" >/dev/null 2>&1; then
  kill "$a11y_pid"; wait "$a11y_pid" 2>/dev/null; a11y_pid=""
  gsettings set "${setting[@]}" true
  "$launcher" >"$work/launcher.log" 2>&1 &
  pids+=($!)
  enabled() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.freedesktop.DBus.Properties.Get org.a11y.Status \
      ScreenReaderEnabled 2>/dev/null | grep -q "<$1>"
  }
  if wait_until 15 enabled true; then
    : >"$spoken"
    start
    step - "<I> FOR INFO.... <ENTER> TO CONTINUE"
    step Return "The drawn left hand, with the life line highlighted"
    gsettings set "${setting[@]}" false
    wait_until 10 enabled false
    sleep 0.5
    silent_after 1 "the desktop's screen reader setting turned off"
    stop_app
  else
    failed "the desktop's accessibility bus does not follow its setting: $(cat "$work/launcher.log")"
  fi
else
  echo "note: no at-spi-bus-launcher and gsettings: the desktop's own bus is not tried"
fi

# Speech asked for where speech-dispatcher cannot be had: one line says
# why and names the plain line mode; the window runs on.
SPEECHD_ADDRESS=unix_socket:$work/nobody.sock start --speech
wait_until 10 grep -q 'no speech' "$work/err"
lines=$(grep -c 'no speech' "$work/err")
if [[ $lines == 1 ]] && grep 'no speech' "$work/err" | grep -q -e '--plain'; then
  echo "ok: $(grep 'no speech' "$work/err")"
else
  failed "no speech: $(cat "$work/err")"
fi
press Return
sleep 0.5
kill -0 "$app_pid" 2>/dev/null && echo "ok: the window runs on without speech" ||
  failed "the program ended without speech"
stop_app

# Another client's message while the window says a whole menu, each line
# taking 0.3 s: the window says a screen as one utterance at text
# priority, so the message is said within the line being said, not after
# every line of the menu (speech-dispatcher cuts the utterance and drops
# the rest of it; the note says how much of the menu was said). Timed from
# the other client's request to its words said, and the same with the
# window silent.
other_said() {  # other_said: the seconds from another client's request to its words
  local from t0 now say_pid
  from=$(stat -c %s "$spoken")
  t0=$EPOCHREALTIME
  spd-say -N other -P message -w "SECOND CLIENT" >/dev/null 2>&1 &
  say_pid=$!
  until heard "$from" "SECOND CLIENT"; do
    now=$EPOCHREALTIME
    if ((${now%.*} - ${t0%.*} > 15)); then kill "$say_pid"; wait "$say_pid"; return 1; fi
    sleep 0.01
  done
  now=$EPOCHREALTIME
  wait "$say_pid"
  awk -v a="$t0" -v b="$now" 'BEGIN { printf "%.2f", b - a }'
}
line_time=0.3
echo "sleep $line_time" >"$work/pause.sh"
: >"$spoken"
start --speech
step - "<I> FOR INFO.... <ENTER> TO CONTINUE"
quiet=$(other_said) || failed "another client's message not said with the window silent"
settled
from=$(stat -c %s "$spoken")
press Return
wait_until 15 heard "$from" "The drawn left hand, with the life line highlighted"
busy=$(other_said) || failed "another client's message not said while the window speaks"
settled
echo 'sleep 0.02' >"$work/pause.sh"
before=$(said_from "$from" | bare | sed '/^SECONDCLIENT$/q' | grep -vc '^SECONDCLIENT$')
after=$(said_from "$from" | bare | sed '1,/^SECONDCLIENT$/d' | grep -c .)
stop_app
echo "note: another client's message said ${busy:-never} s after its request while the window says the menu, ${quiet:-never} s with the window silent ($line_time s a line; of the menu $before lines said before it, $after after)"
# Within the line being said and a margin for a loaded machine; queued
# behind the whole menu it would be some 12 lines' time.
if [[ -n $busy && -n $quiet ]]; then
  if awk -v b="$busy" -v q="$quiet" -v l="$line_time" 'BEGIN { exit !(b <= q + l + 0.5) }'; then
    echo "ok: another client's message is not held up behind the menu"
  else
    failed "another client's message waited $busy s behind the window's menu (silent: $quiet s)"
  fi
fi

exit $fail
