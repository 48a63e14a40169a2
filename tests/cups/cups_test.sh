#!/usr/bin/env bash
# Printing through a real print server that this test starts for itself,
# with a PDF printer: whole printouts as PDF pages, the queue's states as
# the printer's, a retry at the not-ready screen in the window, a job
# cancelled in a stopped queue, a server that goes away while the program
# waits for a job, and a server that is gone.
# Usage: cups_test.sh BINARY. Skips (77) only where cupsd cannot start.
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
app_pid="" jam_pid=""
source "$here/cupsd.sh"
source "$here/../support/xvfb.sh"
trap 'kill $app_pid $jam_pid $xvfb_pid 2>/dev/null; stop_cupsd; rm -rf "$work"' EXIT
# The print server's filters run as lp, and reach their spool through here.
chmod 0755 "$work"

if ! start_cupsd "$work/srv"; then
  echo "SKIP: no print server of the test's own: $cupsd_reason"
  exit 77
fi
echo "ok: cupsd runs on $CUPS_SERVER"
# The PDF printer, with text kept as text: the default renderer turns the
# glyphs into outlines, and pdftotext would read nothing.
add_pdf_queue() {
  lpadmin -p "$1" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
    -o pdftops-renderer-default=pdftops "${@:2}" 2>&1 | grep -v deprecated
}
if [[ ! -f /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ]]; then
  echo "FAIL: the PDF printer is not installed (Debian package printer-driver-cups-pdf)"
  exit 1
fi
add_pdf_queue PDF
# Printers whose device cannot be opened: the server stops their jobs.
for queue in STUCK JAMMED; do
  lpadmin -p "$queue" -E -v "file://$work/no-such-dir/out" \
    -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>&1 | grep -v deprecated
done

# A printer that runs out of paper: its filter says so, as a printer's
# driver would, and the state stays with the queue.
mkdir -p "$work/filter"
cat >"$work/filter/paper-out" <<'FILTER'
#!/bin/sh
echo "STATE: +media-empty-error" >&2
cat >/dev/null
FILTER
chmod 0755 "$work/filter" "$work/filter/paper-out"
{ cat /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
  echo "*cupsFilter: \"application/pdf 0 $work/filter/paper-out\""; } >"$work/filter/empty.ppd"
lpadmin -p EMPTY -E -v file:///dev/null -P "$work/filter/empty.ppd" 2>&1 | grep -v deprecated

fail=0
failed() { echo "FAIL: $1"; fail=1; }
marks='{Enter}12345670123456780123456789012340123456701234501234501234500'

# launch NAME QUEUE: a whole reading printed on QUEUE, in the background, in
# a directory of its own; its pid in $launched.
launch() {
  mkdir -p "$work/$1"
  (cd "$work/$1" && exec timeout 60 "$bin" --headless --keys "${marks}P{Enter}N" \
    --printer "cups:$2" >out 2>err) &
  launched=$!
}

# A job that stops in the queue and stays stopped: the program waits its
# 30 s for it, beside the other cases, and then ends with 1.
launch jammed JAMMED; jam_pid=$launched
run() {  # run NAME TARGET SCRIPT [OPTIONS]: headless, in a directory of its own
  mkdir -p "$work/$1"
  (cd "$work/$1" && timeout 60 "$bin" --headless --date 1991-03-07 \
    --keys "$3" --printer "$2" --trace trace "${@:4}" >out 2>err)
  echo $? >"$work/$1/status"
}
status_of() { cat "$work/$1/status"; }
expect() {  # expect NAME STATUS STDERR-PATTERN (empty: nothing on stderr)
  local status; status=$(status_of "$1")
  if [[ $status != "$2" ]]; then
    failed "$1 ended with $status, not $2"; cat "$work/$1/err"; return
  fi
  if [[ -z $3 && -s $work/$1/err ]] || [[ -n $3 ]] && ! grep -Eq -- "$3" "$work/$1/err"; then
    failed "$1: stderr does not say /$3/"; cat "$work/$1/err"; return
  fi
  echo "ok: $1"
}
events_hold() {  # events_hold NAME PATTERN: its events.log has the line
  grep -Eq -- "$2" "$work/$1/trace/events.log" && echo "ok: $1: $2" ||
    { failed "$1: no event /$2/"; cat "$work/$1/trace/events.log"; }
}
completed_jobs() { lpstat -W completed -o "$1" 2>/dev/null | grep -c "^$1-"; }
# Lines as pdftotext gives them and as the printout has them: no line ends,
# no page breaks, no blank lines, runs of blanks between words as one
# (pdftotext closes up a two-blank gap), and ASCII alone.
normalised() {
  tr -d '\r\f' | LC_ALL=C tr -d '\200-\377' |
    awk '{ sub(/ +$/, ""); if ($0 == "") next
           match($0, /^ */); lead = substr($0, 1, RLENGTH)
           rest = substr($0, RLENGTH + 1); gsub(/ +/, " ", rest)
           print lead rest }'
}
# The PDF that job ID made: the PDF printer names its files after the job.
job_pdf() { ls "$work/srv/out/"*-job_"$1".pdf 2>/dev/null | head -n 1; }
job_id() { sed -n "s/.* as job $1-\([0-9]*\)\$/\1/p" "$work/$2/err"; }
wait_for() {  # wait_for WHAT COMMAND...: up to 20 s
  local what=$1 i; shift
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  failed "waited 20 s for $what"
  return 1
}

# The server goes away while the program waits for the stopped job, and
# comes back: the question is asked again, and the job is still seen
# stopped when the wait ends.
if wait_for "the jammed job to stop" grep -q "is stopped in the print queue JAMMED" \
    "$work/jammed/err"; then
  stop_cupsd
  sleep 2
  start_cupsd "$work/srv" || failed "the print server did not start again: $cupsd_reason"
fi

# A whole reading, all fifty marks, on both sheets: five pages whose text is
# the text printout's.
for paper in letter a4; do
  name=fifty-$paper
  run "$name" cups:PDF "${marks}P{Enter}N" --paper "$paper"
  expect "$name" 0 "^chirovista: the printout went to the print queue PDF as job PDF-[0-9]+$"
  run "$name-text" out.txt "${marks}P{Enter}N"
  id=$(job_id PDF "$name")
  pdf=$(job_pdf "$id")
  if [[ -z $pdf ]]; then
    failed "$name: no PDF from job $id"; ls "$work/srv/out"; continue
  fi
  info=$(pdfinfo "$pdf")
  size="612 x 792 pts (letter)"
  [[ $paper == a4 ]] && size="595 x 842 pts (A4)"
  grep -q "^Pages: *5$" <<<"$info" && grep -qF "$size" <<<"$info" &&
    echo "ok: $name: 5 pages, $size" || failed "$name: $info"
  if diff <(pdftotext -layout "$pdf" - | normalised) \
          <(normalised <"$work/$name-text/out.txt") >"$work/diff"; then
    echo "ok: $name: the pages hold every line of the printout"
  else
    failed "$name: the pages' text differs from the printout"
    head -n 20 "$work/diff"
  fi
done

# The default queue, as the server names it.
lpadmin -d PDF
run default cups: "${marks}P{Enter}N"
expect default 0 "went to the print queue PDF as job PDF-"

# A queue that cannot take the printout: the not-ready screen, and a retry
# that fails again. Whatever was tried, nothing is printed.
lp -d EMPTY "$work/fifty-letter-text/out.txt" >/dev/null
for ((i = 0; i < 100; i++)); do
  lpstat -l -p EMPTY | grep -q "Alerts:.*media-empty" && break
  sleep 0.1
done
run paper-out cups:EMPTY "${marks}P{Esc}"
before=$(completed_jobs PDF)
cupsdisable PDF
run disabled cups:PDF "${marks}Px{Esc}"
cupsenable PDF
cupsreject PDF
run rejecting cups:PDF "${marks}P{Esc}"
cupsaccept PDF
run missing cups:NO-SUCH-QUEUE "${marks}P{Esc}"
for name in disabled rejecting missing paper-out; do
  expect "$name" 0 ""
  grep -l "PRINTER NOT READY" "$work/$name"/trace/screen-*.txt >/dev/null &&
    echo "ok: $name: the not-ready screen" || failed "$name: no not-ready screen"
done
events_hold disabled "printer error not-ready"
[[ $(grep -c "printer error not-ready" "$work/disabled/trace/events.log") == 2 ]] &&
  echo "ok: disabled: the retry fails again" || failed "disabled: not two failures"
events_hold rejecting "printer error not-ready"
events_hold missing "printer error unavailable"
events_hold paper-out "printer error out-of-paper"
[[ $(completed_jobs PDF) == "$before" ]] && echo "ok: nothing printed" ||
  failed "a job was printed from a queue that could not print"

# In the window: the queue disabled, the not-ready screen; the queue
# enabled, a key, and the printout comes out, once.
screen_shows() { grep -lF "$1" "$work/window/trace"/screen-*.txt >/dev/null 2>&1; }
key() {
  local win
  win=$(xdotool search --pid "$app_pid" --name '^CHIROVISTA$' 2>/dev/null | tail -n 1)
  [[ -n $win ]] && xdotool key --window "$win" "$1" 2>/dev/null
}
if ! command -v xdotool >/dev/null; then
  echo "note: xdotool is not installed; the retry in the window is not tried"
elif ! start_xvfb "$work"; then
  echo "note: $xvfb_reason; the retry in the window is not tried"
else
  before=$(completed_jobs PDF)
  cupsdisable PDF
  mkdir -p "$work/window"
  (cd "$work/window" && exec "$bin" --mute --scale 1 --date 1991-03-07 \
    --keys "${marks}P" --printer cups:PDF --trace trace >out 2>err) &
  app_pid=$!
  if wait_for "the not-ready screen" screen_shows "PRINTER NOT READY"; then
    echo "ok: window: the not-ready screen for a disabled queue"
    cupsenable PDF
    # The key is sent until the screen changes: the window may not yet
    # take keys when it is first seen.
    wait_for "the ready screen" eval 'key space; sleep 0.2; screen_shows "READY TO PRINTOUT"' &&
      echo "ok: window: a key after enabling, and the ready screen"
    key Return
    wait_for "the printout" grep -q "went to the print queue PDF" "$work/window/err" &&
      echo "ok: window: the printout went out"
    wait_for "the run-again prompt" screen_shows "RUN IT AGAIN" && key n
  fi
  for ((i = 0; i < 200; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$app_pid" 2>/dev/null && failed "window: the program did not end"
  wait "$app_pid"; status=$?; app_pid=""
  [[ $status == 0 ]] && echo "ok: window: ends with 0" ||
    { failed "window: ended with $status"; cat "$work/window/err"; }
  wait_for "the job to print" eval '[[ $(completed_jobs PDF) == $((before + 1)) ]]' &&
    echo "ok: window: one job printed, nothing twice"
  id=$(job_id PDF window)
  pdf=$(job_pdf "$id")
  [[ -n $pdf ]] && pdfinfo "$pdf" | grep -q "^Pages: *5$" &&
    echo "ok: window: its PDF has the 5 pages" || failed "window: no 5-page PDF of job $id"
fi

# A job the server stops: the program waits for it, says so, and when the
# job is cancelled in the stopped queue, says that and ends with 1.
launch stuck STUCK; app_pid=$launched
if wait_for "the job to stop" grep -q "is stopped in the print queue STUCK" "$work/stuck/err"; then
  cupsdisable STUCK
  cancel "STUCK-$(job_id STUCK stuck)"
fi
wait "$app_pid"; echo $? >"$work/stuck/status"; app_pid=""
expect stuck 1 "^chirovista: the printout to the print queue STUCK as job STUCK-[0-9]+ failed: Device fault \(the job was cancelled\)$"

# A signal ends that wait at once, with the signal's status.
cupsenable STUCK
start=$SECONDS
launch stuck-term STUCK; app_pid=$launched
if wait_for "the job to stop" grep -q "is stopped in the print queue STUCK" "$work/stuck-term/err"; then
  start=$SECONDS
  kill -TERM "$app_pid"
fi
wait "$app_pid"; echo $? >"$work/stuck-term/status"; app_pid=""
expect stuck-term 143 "is stopped in the print queue STUCK"
# The same line as a signal says at every other wait.
grep -qx "chirovista: terminated" "$work/stuck-term/err" && echo "ok: stuck-term: said" ||
  { failed "stuck-term: the signal is not said"; cat "$work/stuck-term/err"; }
((SECONDS - start <= 2)) && echo "ok: stuck-term: at once" ||
  failed "stuck-term: the program took $((SECONDS - start)) s to end"
cancel "STUCK-$(job_id STUCK stuck-term)"

wait "$jam_pid"; echo $? >"$work/jammed/status"; jam_pid=""
[[ $(status_of jammed) == 1 ]] || tail -n 30 "$work/srv/log/error_log"
expect jammed 1 "^chirovista: the printout to the print queue JAMMED as job JAMMED-[0-9]+ failed: it is stopped in the queue, where it stays$"
grep -q "^chirovista: job JAMMED-[0-9]* is stopped in the print queue JAMMED.*; waiting up to [0-9]* s for it$" \
  "$work/jammed/err" && echo "ok: jammed: said when it stopped" ||
  { failed "jammed: not said when it stopped"; cat "$work/jammed/err"; }

# The server goes for good while the program waits: it gives the job up
# after 5 s of silence, not at the end of the 30 s.
launch silent STUCK; app_pid=$launched
start=$SECONDS
if wait_for "the job to stop" grep -q "is stopped in the print queue STUCK" "$work/silent/err"; then
  start=$SECONDS
  stop_cupsd
fi
wait "$app_pid"; echo $? >"$work/silent/status"; app_pid=""
expect silent 0 "^chirovista: the print server does not say how job STUCK-[0-9]+ on the print queue STUCK went \(no print server answers\)$"
((SECONDS - start <= 8)) && echo "ok: silent: after the silence" ||
  failed "silent: the program took $((SECONDS - start)) s to end"

# No server at all.
stop_cupsd
run gone cups:PDF "${marks}P{Esc}"
expect gone 0 ""
events_hold gone "printer error unavailable"

exit $fail
