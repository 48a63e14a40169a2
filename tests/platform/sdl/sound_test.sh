#!/usr/bin/env bash
# The speaker through a real sound server: PipeWire, its session manager and
# its pulse server, started for this test alone (its own runtime directory
# and session bus), playing into a null sink whose monitor is recorded. Ten
# runs each sound the refused-key tone, the three closing beeps and the
# not-ready tone; every tone must have its frequency and length, and the
# closing beeps must be three, with their pauses, in every run.
# Usage: sound_test.sh BINARY. Skips (77) only where the server is missing.
set -u
bin=$(realpath "$1")
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi
for tool in pipewire wireplumber pipewire-pulse pactl parecord dbus-run-session; do
  command -v $tool >/dev/null ||
    { echo "SKIP: $tool is not installed (scripts/deps.sh --desktop)"; exit 77; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
# The pulse folder made now: the pulse server and its clients each make it
# when it is missing, and the loser of that race gives up.
mkdir -m 0700 "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/pulse"
unset PULSE_SERVER SDL_AUDIODRIVER
pipewire >"$work/pipewire.log" 2>&1 & pids+=($!)
for ((i = 0; i < 50; i++)); do [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break; sleep 0.1; done
wireplumber >"$work/wireplumber.log" 2>&1 & pids+=($!)
pipewire-pulse >"$work/pipewire-pulse.log" 2>&1 & pids+=($!)
for ((i = 0; i < 50; i++)); do [[ -S $XDG_RUNTIME_DIR/pulse/native ]] && break; sleep 0.1; done
for ((i = 0; i < 50; i++)); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "FAIL: the pulse server did not start"; tail -n 5 "$work"/*.log; exit 1
fi
pactl load-module module-null-sink sink_name=chirovista_test >/dev/null
for ((i = 0; i < 50; i++)); do
  pactl set-default-sink chirovista_test 2>/dev/null &&
    pactl info | grep -q "^Default Sink: chirovista_test$" && break
  sleep 0.1
done
echo "ok: PipeWire with a null sink as the default"

fail=0
failed() { echo "FAIL: $1"; fail=1; }
parecord -d chirovista_test.monitor --raw --format=s16le --rate=44100 \
  --channels=1 "$work/sound.raw" & pids+=($!)
recorder=$!
sleep 0.5
# A refused key, the screen report's end, a printer not ready.
keys="{Enter}x{Space}[00000000]S{Enter}{Enter}{printer:off}P{Esc}"
for run in $(seq 10); do
  mkdir -p "$work/$run"
  (cd "$work/$run" && SDL_VIDEODRIVER=offscreen timeout 30 "$bin" --scale 1 \
    --keys "$keys" >out 2>err)
  status=$?
  [[ $status == 0 && ! -s $work/$run/err ]] ||
    { failed "run $run ended with $status"; cat "$work/$run/err"; }
  sleep 0.3  # apart in the recording
done
# The recorder is a little behind: the last run's tones are still on their
# way to it for a moment. SIGINT lets it write what it has.
sleep 2
kill -INT "$recorder"
wait "$recorder" 2>/dev/null

python3 - "$work/sound.raw" <<'PY' || fail=1
import array, sys

RATE = 44100
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
# Sound is where the wave is far from zero; its own edges pass zero for a
# sample or two, which a gap of 3 ms does not count as silence.
loud = [abs(s) > 800 for s in samples]
tones, start, quiet = [], None, 0
for i, is_loud in enumerate(loud):
    if is_loud:
        if start is None:
            start = i
        quiet = 0
    elif start is not None:
        quiet += 1
        if quiet > RATE * 3 // 1000:
            tones.append((start, i - quiet + 1))
            start, quiet = None, 0
if start is not None:
    tones.append((start, len(loud)))

def frequency(first, end):
    rises = [i for i in range(first + 1, end)
             if samples[i - 1] < 0 <= samples[i]]
    if len(rises) < 2:
        return 0
    return (len(rises) - 1) * RATE / (rises[-1] - rises[0])

ms = lambda n: n * 1000 / RATE
# Each run: the refused key's 2 ticks at 400 Hz, three 1-tick beeps at
# 400 Hz with 53.35 ms between them, one tick at 600 Hz.
expected = [(400, 113.3), (400, 56.65), (400, 56.65), (400, 56.65), (600, 56.65)]
runs = len(tones) // len(expected)
bad = 0
if len(tones) != 10 * len(expected):
    print(f"FAIL: {len(tones)} tones, not {10 * len(expected)}:",
          [(round(ms(a), 1), round(ms(b - a), 1)) for a, b in tones])
    bad += 1
for run in range(runs):
    group = tones[run * 5:run * 5 + 5]
    for (freq, length), (a, b) in zip(expected, group):
        got_f, got_ms = frequency(a, b), ms(b - a)
        if abs(got_f - freq) > 4 or abs(got_ms - length) > 1.5:
            print(f"FAIL: run {run + 1}: a tone of {got_f:.1f} Hz, {got_ms:.2f} ms, "
                  f"not {freq} Hz, {length} ms")
            bad += 1
    for k in (1, 2):
        pause = ms(group[k + 1][0] - group[k][1])
        if not 52.0 <= pause <= 56.5:
            print(f"FAIL: run {run + 1}: closing pause {k} is {pause:.2f} ms, not 53.35")
            bad += 1
if bad == 0:
    print(f"ok: {runs} runs: every tone's frequency and length, three closing "
          "beeps each time, their pauses as designed")
sys.exit(1 if bad else 0)
PY
exit $fail
