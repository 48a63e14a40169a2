#!/usr/bin/env bash
# The terminal edition in a real terminal: tmux panes of 80 x 25. A whole
# reading typed key by key, each screen compared cell by cell with the
# headless run's; colours sent, the picture drawn, no CPU while waiting;
# what a key paints equals what a whole repaint paints; with TERM set to
# entries of other terminals, only what each entry has is sent; and after
# Esc, SIGTERM (also with output stopped), SIGQUIT, Ctrl+C, a hang-up and
# while stopped (SIGTSTP) the terminal is as it was, and taken again after
# SIGCONT. A terminal too small says so, and a resize brings the screen.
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
# terminal's settings written before and after. $AS is the TERM (default
# xterm-256color), $EDITION the edition (default --terminal); the bytes the
# pane receives go to DIR/bytes. With
# JOBS=1 the shell runs it under job control: a stop writes DIR/stopped
# and the settings then (DIR/during), and touching DIR/go brings it back.
start() {  # NAME COLUMNS ROWS ARGS...
  local name=$1 cols=$2 rows=$3
  shift 3
  mkdir -p "$work/$name"
  local run="\"$program\" ${EDITION:---terminal} --date 1991-03-07 --trace trace --printer out.txt $*"
  if [[ ${JOBS:-0} == 1 ]]; then
    run="set -m; $run; echo \$? >stopped; stty -g >during
until [[ -e go ]]; do sleep 0.05; done; fg"
  fi
  cat >"$work/$name/run.sh" <<RUN
cd "$work/$name"
until [[ -e gate ]]; do sleep 0.05; done
stty -g >before
echo MARK-BEFORE
$run
echo \$? >status
stty -g >after
echo MARK-AFTER
exec sleep 600
RUN
  tm new-session -d -s "$name" -x "$cols" -y "$rows" \
    "TERM=${AS:-xterm-256color} LC_ALL=C.UTF-8 bash $work/$name/run.sh"
  tm pipe-pane -o -t "$name" "cat >>$work/$name/bytes"
  touch "$work/$name/gate"
}
pid_of() { pgrep -P "$(tm display -p -t "$1" '#{pane_pid}')" -f "trace --printer out.txt"; }
# Waits until the pane shows screen N of the headless run of Enter, Esc
# (the title, the life-line menu), the picture as braille or (with --blanks)
# blanks.
shows() {  # NAME N [--blanks]
  local file
  file=$(printf '%s/menu/trace/screen-%04d.txt' "$work" "$2")
  wait_for "pane $1 >$work/pane.txt; python3 $here/pane_matches.py ${3:-} $file $work/pane.txt >$work/why" 5
}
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
mkdir -p "$work/menu"
(cd "$work/menu" && "$program" --headless --date 1991-03-07 --keys "{Enter}{Esc}" \
  --trace trace >/dev/null 2>&1)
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

# What a key paints equals what a whole repaint paints: the title's black
# banner leaves no stale cells in the menu (whose background is blue), in
# colours of 16 and of 8. A resize repaints everything.
for as in xterm-256color linux; do
  name=stale-$as
  AS=$as start "$name" 80 25
  wait_for "[[ -s $work/$name/trace/screen-0001.txt ]]" 10 || fail "$name: no title"
  tm send-keys -t "$name" Enter
  wait_for "[[ -s $work/$name/trace/screen-0002.txt ]]" 10 || fail "$name: no menu"
  blanks=""
  [[ $as == linux ]] && blanks=--blanks
  shows "$name" 2 $blanks || fail "$name: the menu is not shown: $(cat "$work/why")"
  sleep 0.2
  tm capture-pane -e -p -t "$name" >"$work/$name/by-keys"
  tm resize-window -t "$name" -x 81 -y 25
  sleep 0.5
  tm resize-window -t "$name" -x 80 -y 25
  wait_for "tm capture-pane -e -p -t $name | cmp -s - $work/$name/by-keys" 5 ||
    fail "$name: the menu painted after the title differs from the menu painted whole: $(tm capture-pane -e -p -t "$name" | diff "$work/$name/by-keys" - | head -n 4 | cat -v)"
  tm send-keys -t "$name" Escape
  given_back "$name" 0
done

# Other terminals: the title and the life-line menu with each cell at its
# place, only what the entry has in the bytes, and the terminal given back.
for as in screen tmux linux vt100 xterm-mono; do
  name=as-$as
  blanks=""
  [[ $as == linux ]] && blanks=--blanks
  AS=$as start "$name" 80 25
  wait_for "[[ -s $work/$name/trace/screen-0001.txt ]]" 10 || fail "$name: no title"
  shows "$name" 1 || fail "$name: the title is not shown: $(cat "$work/why")"
  tm send-keys -t "$name" Enter
  shows "$name" 2 $blanks || fail "$name: the menu is not shown: $(cat "$work/why")"
  if [[ $as == xterm-mono ]]; then
    # The highlighted line (green) reversed, the others (white) not.
    tm capture-pane -e -p -t "$name" | python3 -c 'import re, sys
reverse, seen = False, set()
for params, text in re.findall(r"\x1b\[([0-9;]*)m([^\x1b]*)", sys.stdin.read()):
    for p in params.split(";"):
        reverse = (reverse or p == "7") and p not in ("", "0", "27")
    if re.search("[\u2801-\u28ff]", text):
        seen.add(reverse)
sys.exit(seen != {True, False})' ||
      fail "$name: the highlighted line is not set apart"
  fi
  tm send-keys -t "$name" Escape
  given_back "$name" 0
  python3 "$here/term_bytes.py" "$as" "$work/$name/bytes" || fail "$name: the bytes sent"
done

# Inside GNU screen (its own TERM, screen.xterm-256color; its default of no
# alternate screen): the title, the menu, and after Esc a clean screen.
if command -v screen >/dev/null; then
  mkdir -p "$work/gnu/sock" && chmod 700 "$work/gnu/sock"
  printf 'startup_message off\ndefutf8 on\n' >"$work/gnu/rc"
  cat >"$work/gnu/run.sh" <<RUN
cd "$work/gnu"
echo "\$TERM" >term
"$program" --terminal --date 1991-03-07 --trace trace
echo \$? >status
exec sleep 600
RUN
  tm new-session -d -s gnu -x 80 -y 25 \
    "SCREENDIR=$work/gnu/sock LC_ALL=C.UTF-8 TERM=xterm-256color screen -S gnu-$$ -c $work/gnu/rc -U bash $work/gnu/run.sh"
  wait_for "[[ -s $work/gnu/trace/screen-0001.txt ]]" 10 || fail "gnu screen: no title"
  shows gnu 1 || fail "gnu screen: the title is not shown: $(cat "$work/why")"
  tm send-keys -t gnu Enter
  shows gnu 2 || fail "gnu screen: the menu is not shown: $(cat "$work/why")"
  tm send-keys -t gnu Escape
  wait_for "[[ -s $work/gnu/status ]]" 10 || fail "gnu screen: the program did not end"
  [[ $(cat "$work/gnu/status" 2>/dev/null) == 0 ]] || fail "gnu screen: exit status $(cat "$work/gnu/status")"
  wait_for "! pane gnu | grep -q 'LIFE-LINE'" 5 || fail "gnu screen: the program's screen is left"
  echo "inside GNU screen with TERM=$(cat "$work/gnu/term")"
  SCREENDIR=$work/gnu/sock screen -S "gnu-$$" -X quit >/dev/null 2>&1
else
  echo "GNU screen is not installed: not tried inside it"
fi

# An Esc typed with a pick is the pick's look-ahead's, as in every other
# edition: dropped, the program goes on; an Esc at the prompt then quits.
start ahead 80 25
wait_for "pane ahead | grep -q 'FOR INFO'" 10 || fail "ahead: no title"
tm send-keys -t ahead Enter
wait_for "pane ahead | grep -q 'LIFE-LINE MENU'" 10 || fail "ahead: no menu"
tm send-keys -t ahead 1 Escape
sleep 1
if [[ -s $work/ahead/status ]]; then
  fail "ahead: an Esc typed with a pick ended the program"
else
  echo "ok: an Esc typed with a pick is dropped"
fi
tm send-keys -t ahead Escape
given_back ahead 0

# Ways out from outside: SIGTERM, Ctrl+C, a hang-up.
start term 80 25
wait_for "[[ -s $work/term/trace/screen-0001.txt ]]" 10 || fail "term: no title"
kill -TERM "$(pid_of term)"
given_back term 143
start quit 80 25
wait_for "[[ -s $work/quit/trace/screen-0001.txt ]]" 10 || fail "quit: no title"
kill -QUIT "$(pid_of quit)"
given_back quit 131
# Output stopped (as Ctrl+S or a stalled link stops it) while the menu is
# painted, then SIGTERM: the terminal is given back all the same.
start stopped 80 25
wait_for "[[ -s $work/stopped/trace/screen-0001.txt ]]" 10 || fail "stopped: no title"
python3 -c 'import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
termios.tcflow(fd, termios.TCOOFF)' "$(tm display -p -t stopped '#{pane_tty}')"
tm send-keys -t stopped Enter
sleep 0.5
kill -TERM "$(pid_of stopped)"
given_back stopped 143
# A stop gives the terminal back to the shell; the continue takes it again,
# the screen drawn anew, and keys work.
JOBS=1 start tstp 80 25
wait_for "[[ -s $work/tstp/trace/screen-0001.txt ]]" 10 || fail "tstp: no title"
pid=$(pid_of tstp)
kill -TSTP "$pid"
wait_for "[[ -s $work/tstp/during ]]" 10 || fail "tstp: the program did not stop"
[[ $(cat "$work/tstp/stopped") == 148 ]] || fail "tstp: not stopped by SIGTSTP: $(cat "$work/tstp/stopped")"
[[ $(awk '{print $3}' "/proc/$pid/stat") == T ]] || fail "tstp: the program is not stopped"
cmp -s "$work/tstp/before" "$work/tstp/during" || fail "tstp: the settings are not given back while stopped"
[[ $(tm display -p -t tstp '#{alternate_on}') == 0 ]] || fail "tstp: the alternate screen is kept while stopped"
[[ $(tm display -p -t tstp '#{cursor_flag}') == 1 ]] || fail "tstp: the cursor is hidden while stopped"
touch "$work/tstp/go"
wait_for "[[ \$(tm display -p -t tstp '#{alternate_on}') == 1 ]]" 10 || fail "tstp: the terminal is not taken again"
shows tstp 1 || fail "tstp: the title is not drawn again: $(cat "$work/why")"
tm send-keys -t tstp Enter
shows tstp 2 || fail "tstp: no menu after the continue: $(cat "$work/why")"
tm send-keys -t tstp Escape
given_back tstp 0
# So does the plain line mode, whose keys' mode a stop gives back too.
EDITION=--plain JOBS=1 start tstp-plain 80 25
wait_for "pane tstp-plain | grep -q 'FOR INFO'" 10 || fail "tstp-plain: no title"
kill -TSTP "$(pid_of tstp-plain)"
wait_for "[[ -s $work/tstp-plain/during ]]" 10 || fail "tstp-plain: the program did not stop"
cmp -s "$work/tstp-plain/before" "$work/tstp-plain/during" ||
  fail "tstp-plain: the settings are not given back while stopped"
touch "$work/tstp-plain/go"
sleep 0.5
tm send-keys -t tstp-plain Enter
wait_for "pane tstp-plain | grep -q 'LIFE-LINE MENU'" 10 || fail "tstp-plain: no menu after the continue"
tm send-keys -t tstp-plain Escape
wait_for "[[ -s $work/tstp-plain/status ]]" 10 || fail "tstp-plain: the program did not end"
[[ $(cat "$work/tstp-plain/status") == 0 ]] || fail "tstp-plain: exit status $(cat "$work/tstp-plain/status")"
wait_for "[[ -s $work/tstp-plain/after ]]" 5
cmp -s "$work/tstp-plain/before" "$work/tstp-plain/after" || fail "tstp-plain: the settings changed"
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
# Narrower than its sentences: each is wrapped between words, none cut.
start narrow 24 10
wait_for "pane narrow | grep -q 'of 80 x 25'" 10 ||
  fail "narrow: the size needed is cut: $(pane narrow | tr '\n' '|')"
[[ $(pane narrow | tr -s ' \n' ' ') == *"CHIROVISTA needs a terminal of 80 x 25 this one is 24 x 10: make it larger (Esc quits)"* ]] ||
  fail "narrow: the message is not whole: $(pane narrow | tr '\n' '|')"
tm send-keys -t narrow Escape
given_back narrow 0
tm send-keys -t tiny Escape
given_back tiny 0

((faults == 0)) && echo "the terminal edition behaves in a real terminal"
exit $((faults > 0))
