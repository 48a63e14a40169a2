#!/usr/bin/env bash
# Printing through a real print server that this test starts for itself,
# with a PDF printer and a line printer: whole printouts as PDF pages, each
# in a file of its own, the text printout to the line printer, the queue's
# states as the printer's and said on stderr, a retry at the not-ready
# screen in the window, a job cancelled in a stopped queue, a server that
# goes away while the program waits for a job, a server that is gone, and
# the spooler's own command cut short.
# Usage: cups_test.sh BINARY. Skips (77) only where cupsd cannot start.
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
app_pid="" jam_pid="" listen_pid=""
source "$here/cupsd.sh"
source "$here/../../support/xvfb.sh"
trap 'kill $app_pid $jam_pid $listen_pid $xvfb_pid 2>/dev/null; stop_cupsd; rm -rf "$work"' EXIT
# The printer's waits, shortened: 2 s for a queue to answer, 7 s for a job
# at the end of the run.
export CHIROVISTA_TEST_PRINTER_WAITS=2000,7000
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

# A line printer on a socket of the test's own: a raw queue, whose device
# gets the job's bytes as they are.
python3 -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
print(server.getsockname()[1], flush=True)
with open(sys.argv[1], "ab") as out:
    while True:
        client, _ = server.accept()
        while data := client.recv(65536):
            out.write(data)
            out.flush()
        client.close()
' "$work/line-printer" >"$work/line-printer-port" &
listen_pid=$!
for ((i = 0; i < 50; i++)); do [[ -s $work/line-printer-port ]] && break; sleep 0.1; done
lpadmin -p LINE -E -v "socket://127.0.0.1:$(cat "$work/line-printer-port")" -m raw 2>&1 |
  grep -v deprecated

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
  (cd "$work/$1" && HOME="$work/$1/home" timeout 60 "$bin" --headless --date 1991-03-07 \
    --keys "$3" --printer "$2" --trace trace "${@:4}" >out 2>err)
  echo $? >"$work/$1/status"
}
status_of() { cat "$work/$1/status"; }
expect() {  # expect NAME STATUS STDERR-PATTERN (empty: nothing on stderr)
  local status; status=$(status_of "$1")
  if [[ $status != "$2" ]]; then
    failed "$1 ended with $status, not $2"; cat "$work/$1/err"; return
  fi
  if { [[ -z $3 && -s $work/$1/err ]]; } ||
     { [[ -n $3 ]] && ! grep -Eq -- "$3" "$work/$1/err"; }; then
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
# The PDF files made since `pdfs_before`: the PDF printer names them after
# their jobs' titles.
pdfs_before() { ls "$work/srv/out" >"$work/pdfs-before"; }
new_pdfs() { ls "$work/srv/out" | grep -vxFf "$work/pdfs-before" | sed "s|^|$work/srv/out/|"; }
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

# In the window, beside the other cases, on a queue of its own: the queue
# disabled, the not-ready screen; the queue enabled, a key, and the
# printout comes out, once.
screen_shows() { grep -lF "$1" "$work/window/trace"/screen-*.txt >/dev/null 2>&1; }
key() {
  local win
  win=$(xdotool search --pid "$app_pid" --name '^CHIROVISTA( |$)' 2>/dev/null | tail -n 1)
  [[ -n $win ]] && xdotool key --window "$win" "$1" 2>/dev/null
}
window=""
if ! command -v xdotool >/dev/null; then
  echo "note: xdotool is not installed; the retry in the window is not tried"
elif ! start_xvfb "$work"; then
  echo "note: $xvfb_reason; the retry in the window is not tried"
else
  window=yes
  add_pdf_queue WINDOW
  cupsdisable WINDOW
  mkdir -p "$work/window"
  (cd "$work/window" && exec "$bin" --mute --scale 1 --date 1991-03-07 \
    --keys "{Enter}00000000P" --printer cups:WINDOW --trace trace >out 2>err) &
  app_pid=$!
fi

# The server goes away while the program waits for the stopped job, and
# comes back within the 2 s a question is given: the question is asked
# again, and the job is still seen stopped when the wait ends.
if wait_for "the jammed job to stop" grep -q "is stopped in the print queue JAMMED" \
    "$work/jammed/err"; then
  stop_cupsd
  start_cupsd "$work/srv" || failed "the print server did not start again: $cupsd_reason"
fi

# A whole reading, all fifty marks, on both sheets: five pages whose text is
# the text printout's.
run text out.txt "${marks}P{Enter}N"
for paper in letter a4; do
  name=fifty-$paper
  pdfs_before
  run "$name" cups:PDF "${marks}P{Enter}N" --paper "$paper"
  expect "$name" 0 "^chirovista: the printout went to the print queue PDF as job PDF-[0-9]+$"
  pdf=$(new_pdfs)
  if [[ -z $pdf || $pdf == *$'\n'* ]]; then
    failed "$name: not one new PDF: ${pdf:-none}"; continue
  fi
  info=$(pdfinfo "$pdf")
  size="612 x 792 pts (letter)"
  [[ $paper == a4 ]] && size="595 x 842 pts (A4)"
  grep -q "^Pages: *5$" <<<"$info" && grep -qF "$size" <<<"$info" &&
    echo "ok: $name: 5 pages, $size" || failed "$name: $info"
  if diff <(pdftotext -layout "$pdf" - | normalised) \
          <(normalised <"$work/text/out.txt") >"$work/diff"; then
    echo "ok: $name: the pages hold every line of the printout"
  else
    failed "$name: the pages' text differs from the printout"
    head -n 20 "$work/diff"
  fi
done

# Two printouts in one run, the PDF printer as it comes: two files, as
# each job has a title of its own.
pdfs_before
run twice cups:PDF "${marks}P{Enter}Y${marks}P{Enter}N"
expect twice 0 "as job PDF-"
[[ $(new_pdfs | wc -l) == 2 ]] && echo "ok: twice: two files" ||
  { failed "twice: not two new files"; new_pdfs; }

# The line printer gets the text printout itself, byte for byte.
run line cups:LINE "${marks}P{Enter}N"
expect line 0 "^chirovista: the printout went to the print queue LINE as job LINE-[0-9]+$"
wait_for "the line printer's bytes" eval \
  '[[ $(stat -c %s "$work/line-printer" 2>/dev/null) == $(stat -c %s "$work/text/out.txt") ]]'
cmp -s "$work/line-printer" "$work/text/out.txt" &&
  echo "ok: line: the printout's bytes" || failed "line: other bytes than the printout's"

# No default queue yet: said, and nothing printed.
run no-default cups: "${marks}P{Esc}"
expect no-default 0 "^chirovista: the default print queue is unavailable: no default queue$"

# As the desktop's menu entry prints: PDFs in the documents folder while
# there is no default queue, then the default queue.
run desktop-alone desktop: "${marks}P{Enter}N"
expect desktop-alone 0 "went to $work/desktop-alone/home/Documents/chirovista-printout.pdf$"

# The default queue, as the server names it.
lpadmin -d PDF
run default cups: "${marks}P{Enter}N"
expect default 0 "went to the print queue PDF as job PDF-"
run desktop desktop: "${marks}P{Enter}N"
expect desktop 0 "went to the print queue PDF as job PDF-"
[[ ! -e $work/desktop/home/Documents ]] && echo "ok: desktop: no documents folder" ||
  failed "desktop: a documents folder while a default queue prints"

# A queue that cannot take the printout: the not-ready screen, and a retry
# that fails again, each with its reason on stderr. Whatever was tried,
# nothing is printed.
lp -d EMPTY "$work/text/out.txt" >/dev/null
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
expect paper-out 0 "^chirovista: the print queue EMPTY is not ready: out of paper"
expect disabled 0 "^chirovista: the print queue PDF is not ready: stopped"
expect rejecting 0 "^chirovista: the print queue PDF is not ready: not accepting jobs"
expect missing 0 "^chirovista: the print queue NO-SUCH-QUEUE is unavailable: no such queue$"
for name in disabled rejecting missing paper-out; do
  grep -l "PRINTER NOT READY" "$work/$name"/trace/screen-*.txt >/dev/null &&
    echo "ok: $name: the not-ready screen" || failed "$name: no not-ready screen"
done
events_hold disabled "printer error not-ready"
[[ $(grep -c "printer error not-ready" "$work/disabled/trace/events.log") == 2 &&
   $(grep -c "is not ready: stopped" "$work/disabled/err") == 2 ]] &&
  echo "ok: disabled: the retry fails again, and says so" ||
  failed "disabled: not two failures"
events_hold rejecting "printer error not-ready"
events_hold missing "printer error unavailable"
events_hold paper-out "printer error out-of-paper"
[[ $(completed_jobs PDF) == "$before" ]] && echo "ok: nothing printed" ||
  failed "a job was printed from a queue that could not print"

# The spooler's own command, given up at the ready screen and cut short by
# a fault: it is ended before its input ends, and submits nothing.
before=$(completed_jobs PDF)
pdfs_before
run lp-given-up "|lp -d PDF" "${marks}P{Esc}"
run lp-cut-short "|lp -d PDF" "${marks}P{printer:fail-after:3000}{Enter}"
expect lp-given-up 0 ""
expect lp-cut-short 1 "^chirovista: Device timeout in printer output after byte [0-9]+$"
sleep 1
[[ $(completed_jobs PDF) == "$before" && -z $(new_pdfs) ]] &&
  echo "ok: lp: nothing printed" || failed "lp: a job printed after all"
# What lp had begun stays incoming, without a document; it goes.
cancel -a PDF 2>/dev/null

if [[ -n $window ]]; then
  if wait_for "the not-ready screen" screen_shows "PRINTER NOT READY"; then
    echo "ok: window: the not-ready screen for a disabled queue"
    cupsenable WINDOW
    # The key is sent until the screen changes: the window may not yet
    # take keys when it is first seen.
    wait_for "the ready screen" eval 'key space; sleep 0.2; screen_shows "READY TO PRINTOUT"' &&
      echo "ok: window: a key after enabling, and the ready screen"
    pdfs_before
    key Return
    wait_for "the printout" grep -q "went to the print queue WINDOW" "$work/window/err" &&
      echo "ok: window: the printout went out"
    wait_for "the run-again prompt" screen_shows "RUN IT AGAIN" && key n
  fi
  for ((i = 0; i < 200; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$app_pid" 2>/dev/null && failed "window: the program did not end"
  wait "$app_pid"; status=$?; app_pid=""
  grep -q "is not ready: stopped" "$work/window/err" && [[ $status == 0 ]] &&
    echo "ok: window: ends with 0" ||
    { failed "window: ended with $status"; cat "$work/window/err"; }
  [[ $(completed_jobs WINDOW) == 1 ]] && echo "ok: window: one job printed, nothing twice" ||
    failed "window: $(completed_jobs WINDOW) jobs printed"
  # Passing each menu with 0 makes a printout of 2 pages.
  wait_for "the window's PDF" eval '[[ -n $(new_pdfs) ]]'
  pdf=$(new_pdfs)
  [[ -n $pdf && $pdf != *$'\n'* ]] && pdfinfo "$pdf" | grep -q "^Pages: *2$" &&
    echo "ok: window: its PDF has the 2 pages" || failed "window: no 2-page PDF: $pdf"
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
((SECONDS - start <= 1)) && echo "ok: stuck-term: at once" ||
  failed "stuck-term: the program took $((SECONDS - start)) s to end"
cancel "STUCK-$(job_id STUCK stuck-term)"

wait "$jam_pid"; echo $? >"$work/jammed/status"; jam_pid=""
[[ $(status_of jammed) == 1 ]] || tail -n 30 "$work/srv/log/error_log"
expect jammed 1 "^chirovista: the printout to the print queue JAMMED as job JAMMED-[0-9]+ failed: it is stopped in the queue, where it stays$"
grep -q "^chirovista: job JAMMED-[0-9]* is stopped in the print queue JAMMED.*; waiting up to [0-9]* s for it$" \
  "$work/jammed/err" && echo "ok: jammed: said when it stopped" ||
  { failed "jammed: not said when it stopped"; cat "$work/jammed/err"; }

# The server goes for good while the program waits: it gives the job up
# after the 2 s of silence, not at the end of the 7 s.
launch silent STUCK; app_pid=$launched
start=$SECONDS
if wait_for "the job to stop" grep -q "is stopped in the print queue STUCK" "$work/silent/err"; then
  start=$SECONDS
  stop_cupsd
fi
wait "$app_pid"; echo $? >"$work/silent/status"; app_pid=""
expect silent 0 "^chirovista: the print server does not say how job STUCK-[0-9]+ on the print queue STUCK went \(no print server answers\)$"
((SECONDS - start <= 4)) && echo "ok: silent: after the silence" ||
  failed "silent: the program took $((SECONDS - start)) s to end"

# No server at all.
stop_cupsd
run gone cups:PDF "${marks}P{Esc}"
expect gone 0 "^chirovista: the print queue PDF is unavailable: no print server at $work/srv/cups.sock$"
events_hold gone "printer error unavailable"

echo "took ${SECONDS} s"
# A bound for the release build; a sanitizer's runs several times slower.
if readelf -d "$bin" 2>/dev/null | grep -q 'libasan'; then
  echo "note: no time bound for a sanitizer's build"
else
  ((SECONDS < 15)) || failed "the test took ${SECONDS} s, not under 15"
fi
exit $fail
