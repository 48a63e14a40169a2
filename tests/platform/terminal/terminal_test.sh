#!/usr/bin/env bash
# The terminal edition in a real terminal: tmux panes of 80 x 25. A whole
# reading typed key by key, each screen compared cell by cell with the
# headless run's; colours sent, the picture drawn, no CPU while waiting;
# and after Esc, SIGTERM, Ctrl+C and a hang-up the terminal is as it was.
# A terminal too small says so, and a resize brings the screen.
# Usage: terminal_test.sh CHIROVISTA
set -u
program=$(realpath "${1:?usage: terminal_test.sh CHIROVISTA}")
here=$(cd "$(dirname "$0")" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
work=$(mktemp -d)
sock="chirovista-test-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}

# A session running the program in DIR with ARGS, between two markers, the
# terminal's settings written before and after.
start() {  # NAME COLUMNS ROWS ARGS...
  local name=$1 cols=$2 rows=$3
  shift 3
  mkdir -p "$work/$name"
  cat >"$work/$name/run.sh" <<RUN
cd "$work/$name"
stty -g >before
echo MARK-BEFORE
"$program" --terminal --date 1991-03-07 --trace trace --printer out.txt $*
echo \$? >status
stty -g >after
echo MARK-AFTER
exec sleep 600
RUN
  tm new-session -d -s "$name" -x "$cols" -y "$rows" "TERM=xterm-256color bash $work/$name/run.sh"
}
pid_of() { pgrep -P "$(tm display -p -t "$1" '#{pane_pid}')" -f "trace --printer out.txt"; }
pane() { tm capture-pane -p -t "$1"; }

# The terminal is as before: settings, main screen, cursor shown.
given_back() {  # NAME STATUS
  local name=$1 want=$2
  wait_for "[[ -s $work/$name/status ]]" 10 || { fail "$name: the program did not end"; return; }
  [[ $(cat "$work/$name/status") == "$want" ]] ||
    fail "$name: exit status $(cat "$work/$name/status"), not $want"
  wait_for "[[ -s $work/$name/after ]]" 5
  cmp -s "$work/$name/before" "$work/$name/after" ||
    fail "$name: the terminal's settings changed: $(cat "$work/$name/before") / $(cat "$work/$name/after")"
  wait_for "pane $name | grep -q MARK-AFTER" 5 || fail "$name: the shell's screen is not back"
  [[ $(tm display -p -t "$name" '#{alternate_on}') == 0 ]] || fail "$name: still on the alternate screen"
  [[ $(tm display -p -t "$name" '#{cursor_flag}') == 1 ]] || fail "$name: the cursor is hidden"
  pane "$name" | grep -q 'LIFE-LINE\|FOR INFO' && fail "$name: the program's screen is left"
}

# The whole reading: the info pages, the menus with picks and a refused
# key, the screen report, the printer, run again, the end.
keys=(i Enter Enter Enter Enter Enter 1 x 0 2 4 0 1 5 0 2 0 0 1 0 3 0 1 0 0 S)
for _ in 1 2 3 4 5 6 7 8 9 10; do keys+=(Enter); done
keys+=(P Enter Y Enter 0 0 0 0 0 0 0 0 Escape)
script=""
for k in "${keys[@]}"; do
  case $k in Enter) script+="{Enter}" ;; Escape) script+="{Esc}" ;; *) script+=$k ;; esac
done
mkdir -p "$work/headless"
(cd "$work/headless" && "$program" --headless --date 1991-03-07 --keys "$script" \
  --trace trace --printer out.txt >/dev/null 2>&1)
screens=$(ls "$work/headless/trace" | grep -c 'txt$')
((screens == ${#keys[@]} + 1)) || fail "the headless run has $screens screens for ${#keys[@]} keys"

start reading 80 25
for ((n = 1; n <= ${#keys[@]}; n++)); do
  name=$(printf 'screen-%04d.txt' "$n")
  wait_for "[[ -s $work/reading/trace/$name ]]" 10 || { fail "idle point $n never came"; break; }
  if ! wait_for "pane reading >$work/pane.txt; python3 $here/pane_matches.py $work/headless/trace/$name $work/pane.txt >$work/why" 5; then
    fail "at idle point $n the pane is not the screen: $(cat "$work/why")"
    cat "$work/pane.txt"
    break
  fi
  if ((n == 7)); then  # the life-line menu: colours, the picture, no CPU
    colours=$(tm capture-pane -e -p -t reading | grep -oE $'\e\\[(3[0-7]|9[0-7]|4[0-7]|10[0-7])m' | sort -u | wc -l)
    ((colours >= 4)) ||
      fail "no colours are sent"
    pane reading | python3 -c "import sys; sys.exit(not any('\u2801' <= c <= '\u28ff' for c in sys.stdin.read()))" ||
      fail "the picture is not drawn"
    pid=$(pid_of reading)
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 10
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    ((after - before <= 1)) || fail "waiting at a menu took $((after - before)) ticks of CPU in 10 s"
    echo "CPU while waiting at a menu for 10 s: $((after - before)) ticks"
  fi
  case ${keys[n-1]} in
    Enter | Escape) tm send-keys -t reading "${keys[n-1]}" ;;
    *) tm send-keys -t reading -l "${keys[n-1]}" ;;
  esac
done
given_back reading 0
cmp -s "$work/headless/out.txt" "$work/reading/out.txt" || fail "the printout differs from the headless run's"

# Ways out from outside: SIGTERM, Ctrl+C, a hang-up.
start term 80 25
wait_for "[[ -s $work/term/trace/screen-0001.txt ]]" 10 || fail "term: no title"
kill -TERM "$(pid_of term)"
given_back term 143
start ctrlc 80 25
wait_for "[[ -s $work/ctrlc/trace/screen-0001.txt ]]" 10 || fail "ctrlc: no title"
tm send-keys -t ctrlc C-c
given_back ctrlc 130
start hangup 80 25
wait_for "[[ -s $work/hangup/trace/screen-0001.txt ]]" 10 || fail "hangup: no title"
pid=$(pid_of hangup)
tm kill-session -t hangup
wait_for "! kill -0 $pid 2>/dev/null" 10 || fail "hangup: the program still runs"
wait_for "grep -q '^exit 129$' $work/hangup/trace/events.log" 5 ||
  fail "hangup: not ended by the hang-up: $(tail -n 1 "$work/hangup/trace/events.log")"

# Too small, then large enough; Esc at the size screen quits.
start small 60 20
wait_for "pane small | grep -q 'needs a terminal of 80 x 25'" 10 ||
  fail "small: the size needed is not said: $(pane small)"
pane small | grep -q 'this one is 60 x 20' || fail "small: its size is not said"
tm resize-window -t small -x 80 -y 25
wait_for "pane small | grep -q 'FOR INFO'" 10 || fail "small: no title after the resize"
start tiny 40 10
wait_for "pane tiny | grep -q 'needs a terminal'" 10 || fail "tiny: the size needed is not said"
tm send-keys -t tiny Escape
given_back tiny 0

((faults == 0)) && echo "the terminal edition behaves in a real terminal"
exit $((faults > 0))
