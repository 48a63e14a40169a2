#!/usr/bin/env bash
# The window read by a real Orca with its default settings, under Xvfb with
# a session bus, an accessibility bus and a speech-dispatcher of the test's
# own, whose one module writes every utterance to a file. The window gets a
# speech-dispatcher of its own, writing to another file, which must stay
# empty: Orca alone speaks. A whole reading: the title heard on focus, each
# screen's change once, a pick taken again ("1 already taken", from the
# status line), a refused key, Orca's where-am-I and read-line (its keys
# never reach the program), the printout's line, and the end.
# Skips (exit 77) where Orca, speech-dispatcher, Xvfb, xdotool or the
# accessibility bus is missing or cannot start.
# Usage: orca_test.sh CHIROVISTA
set -u
bin=$(realpath "${1:?usage: orca_test.sh CHIROVISTA}")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $1"; exit 77; }
for tool in orca speech-dispatcher Xvfb xdotool dbus-daemon gdbus; do
  command -v $tool >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
pids=()
app_pid=""
trap 'kill $app_pid "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
failures=0
failed() { echo "FAIL: $1"; failures=$((failures + 1)); }
source "$here/../../support/xvfb.sh"
source "$here/../../support/wait.sh"
source "$here/../../support/desktop.sh"
start_xvfb "$work" || skip "$xvfb_reason"
pids+=("$xvfb_pid")

own_home
start_session_bus bus
start_a11y_bus

speech() {  # speech NAME: a speech-dispatcher writing what it says to NAME.said
  local dir=$work/$1
  mkdir -p "$dir/modules" "$dir/log"
  : >"$work/$1.said"
  cat >"$dir/speechd.conf" <<CONF
AudioOutputMethod "libao"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
SymbolsPreproc "char"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
CONF
  cat >"$dir/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $work/$1.said"
GenericMaxChunkLength 100000
AddVoice "en" "MALE1" "file"
GenericLanguage "en" "en" "utf-8"
CONF
  speech-dispatcher -C "$dir" -S "$XDG_RUNTIME_DIR/$1.sock" -P "$dir/pid" -t 0 -s -L "$dir/log" \
    >"$dir/out.log" 2>&1 &
  pids+=($!)
  wait_until 10 test -S "$XDG_RUNTIME_DIR/$1.sock" || skip "speech-dispatcher cannot start"
}
speech orca
speech window

# Orca will not start beside another of the same user (it asks pgrep), and
# --replace would end a developer's own: this one is told of none.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/pgrep"
chmod +x "$work/bin/pgrep"
SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/orca.sock PATH=$work/bin:$PATH \
  orca >"$work/orca.log" 2>&1 &
pids+=($!)
spoken=$work/orca.said
wait_until 30 grep -q 'Screen reader on' "$spoken" || skip "Orca cannot start: $(tail -n 2 "$work/orca.log")"
echo "ok: Orca runs with its default settings"

(cd "$work/cwd" && SPEECHD_ADDRESS=unix_socket:$XDG_RUNTIME_DIR/window.sock \
  exec "$bin" --date 1991-03-07 --printer "$work/printout.txt" --trace "$work/trace") \
  >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
win=""
find_window() { win=$(xdotool search --name '^CHIROVISTA' 2>/dev/null | head -n 1); [[ -n $win ]]; }
wait_until 20 find_window || failed "no window: $(cat "$work/app.err")"

# Speech compared by its letters and digits: Orca says signs as words.
bare() { tr -cd '[:alnum:]\n' | tr '[:lower:]' '[:upper:]'; }
said_from() { tail -c +"$(($1 + 1))" "$spoken"; }
heard() { said_from "$1" | bare | tr -d '\n' | grep -qF -- "$(printf '%s' "$2" | bare)"; }
count() { said_from "$1" | bare | tr -d '\n' | grep -oF -- "$(printf '%s' "$2" | bare)" | wc -l; }
settled() {
  local last=-1 now
  for _ in $(seq 20); do
    now=$(stat -c %s "$spoken")
    [[ $now == "$last" ]] && return 0
    last=$now
    sleep 0.4
  done
}
# step KEY WORDS...: the key, then each of the words heard once after it.
step() {
  local key=$1 from words
  shift
  from=$(stat -c %s "$spoken")
  if [[ $key == focus ]]; then
    xdotool windowfocus --sync "$win" 2>/dev/null
  else
    xdotool key --window "$win" "$key" 2>/dev/null
  fi
  for words in "$@"; do
    if wait_until 10 heard "$from" "$words"; then :; else
      failed "after $key: \"$words\" not heard: $(said_from "$from" | tr '\n' '|')"
      return
    fi
  done
  settled
  for words in "$@"; do
    local n
    n=$(count "$from" "$words")
    ((n == 1)) || failed "after $key: \"$words\" heard $n times: $(said_from "$from" | tr '\n' '|')"
  done
  echo "ok: after $key: $(printf '"%s" ' "$@")"
}

step focus "CHIROVISTA frame"
step Return "LIFE-LINE MENU" "THEN EXIT!"
step 1 "LONG AND CLEARLY MARKED"
step 1 "1 already taken"
step x "INVALID OPTION"
step space "CHOOSE OPTION"
# Orca's own keys, which the program never sees: where am I, read the line.
step KP_Enter "terminal" "THEN EXIT!"
step KP_Up "THEN EXIT!"
for key in 0 0 0 0 0 0 0; do
  xdotool key --window "$win" "$key" 2>/dev/null
  settled
done
step 0 "PRINT TO SCREEN OR PRINTER"
step p "READY TO PRINTOUT"
step Return "the printout went to"
xdotool key --window "$win" n 2>/dev/null
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 20 ended || failed "the program did not end after N"
wait "$app_pid"; status=$?
app_pid=""
[[ $status == 0 ]] || failed "the reading ended with $status: $(cat "$work/app.err")"
[[ -s $work/printout.txt ]] || failed "nothing was printed"
if [[ -s $work/window.said ]]; then
  failed "the window spoke beside Orca: $(head -c 300 "$work/window.said" | tr '\n' '|')"
else
  echo "ok: the window's own voice stayed silent; Orca alone spoke"
fi
keys=$(grep '^key' "$work/trace/events.log" | tr '\n' ' ')
[[ $keys == "key {Enter} key 1 key 1 key x key {Space} key 0 key 0 key 0 key 0 key 0 key 0 key 0 key 0 key p key {Enter} key n " ]] &&
  echo "ok: Orca's keys never reached the program" ||
  failed "the program read: $keys"

((failures == 0)) || exit 1
echo "a whole reading at the window, read by Orca alone"
