#!/usr/bin/env bash
# The program as a native Wayland client: sway with its headless output,
# run as an unprivileged user, keys typed by wtype, the window's pixels
# taken by grim and compared with the headless trace of the same keys, at
# the output's scale 1 and at scale 2 (the window in the output's own
# pixels). SIGTERM ends it with 143.
# Usage: wayland_test.sh BINARY PNG_COMPARE. Skips (77) only where the
# compositor or its clients are missing or cannot start.
set -u
bin=$1 compare=$2
for tool in sway swaymsg grim wtype python3; do
  command -v $tool >/dev/null ||
    { echo "SKIP: $tool is not installed (scripts/deps.sh --desktop)"; exit 77; }
done
work=$(mktemp -d)
chmod 755 "$work"
sway_pid="" app_pid=""
trap 'kill $app_pid $keyboard_pid $sway_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# The compositor and its clients as a user without privileges, as on a
# desktop; the binary copied where that user can run it.
as_user=(env -i)
if [[ $(id -u) == 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -i)
fi
cp "$bin" "$(dirname "$bin")/chirovista-window.so" "$work/"
mkdir -m 0700 "$work/run" "$work/home"
[[ $(id -u) == 0 ]] && chown nobody:nogroup "$work/run" "$work/home"
user_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home"
          XDG_RUNTIME_DIR="$work/run")
# A sanitizer's build keeps its settings, but not the leak check: SDL's
# Wayland driver and the libraries under it (xkbcommon, libwayland, the GL
# driver) leave what they allocated at exit, in stacks too shallow to
# suppress by name; the program's own memory is checked by the other tests.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
  user_env+=("ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0")
fi
[[ -n ${UBSAN_OPTIONS:-} ]] && user_env+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")

cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024
default_border none
default_floating_border none
CONF
"${as_user[@]}" "${user_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!

source "$(dirname "$0")/../../support/wait.sh"
sway_ready() {
  display=$(cd "$work/run" && ls wayland-? 2>/dev/null | head -n 1)
  ipc=$(ls "$work/run"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [[ -n $display && -n $ipc ]]
}
if ! wait_until 20 sway_ready; then
  echo "SKIP: sway's headless output did not start"; tail -n 5 "$work/sway.log"; exit 77
fi
user_env+=(WAYLAND_DISPLAY="$display" SWAYSOCK="$ipc")
as() { "${as_user[@]}" "${user_env[@]}" "$@"; }
echo "ok: sway on $display"

fail=0
failed() { echo "FAIL: $1"; fail=1; }
# The window's rectangle on the output, in the output's logical pixels.
rect() {
  as swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def find(node):
    if (node.get("name") or "").startswith("CHIROVISTA") and node.get("pid"):
        r = node["rect"]
        return "%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
print(find(json.load(sys.stdin)) or "")'
}
matches() {  # matches TRACE.png: the window's pixels now are that screen
  local where
  where=$(rect)
  [[ -n $where ]] || return 1
  as grim -g "$where" "$work/home/shot.png" 2>/dev/null || return 1
  "$compare" "$work/home/shot.png" "$1" 2>/dev/null
}
check() {  # check NAME TRACE.png: waits up to 20 s for the window to match
  if wait_until 20 matches "$2"; then echo "ok: $1"; return; fi
  "$compare" "$work/home/shot.png" "$2"; failed "$1 (waited 20 s for the picture)"
  cat "$work/err"
}
window_shown() { [[ -n $(rect) ]]; }
start() {  # start [OPTIONS]: the program as a Wayland client
  (cd "$work/home" && exec "${as_user[@]}" "${user_env[@]}" SDL_VIDEODRIVER=wayland \
    "$work/chirovista" --printer /dev/null "$@" >"$work/out" 2>"$work/err") &
  app_pid=$!
  if ! wait_until 30 window_shown; then
    failed "no window after 30 s"; cat "$work/err"; exit 1
  fi
}
# Each wtype is a new keyboard, which types at once, as on-screen keyboards
# and remote desktops do. Where it is the seat's only keyboard, the window
# asks for the keyboard only once it hears that there is one, and by then
# the key may be down: the protocol gives it to the window as held, not
# pressed, and a slow window (a sanitizer's build on a busy machine) lost
# the key each time it was typed again. A keyboard that is there from
# before the window's start to the end (a wtype that only waits) keeps the
# window's keyboard, so that each key comes to it as pressed.
keyboard_pid=""
keyboard() {
  "${as_user[@]}" "${user_env[@]}" wtype -s 86400000 &
  keyboard_pid=$!
}
typed() { as wtype "$@"; }
press() {  # press NAME AFTER.png WTYPE-ARGS...
  local name=$1 after=$2
  shift 2
  typed "$@"
  check "$name" "$after"
}
expect_exit() {  # expect_exit STATUS WHAT
  wait_until 20 eval '! kill -0 $app_pid 2>/dev/null' ||
    { kill -KILL "$app_pid"; failed "$2: the program did not end"; }
  wait "$app_pid"
  local status=$?
  app_pid=""
  if [[ $status == "$1" ]]; then echo "ok: $2 ends with $1"; else
    failed "$2 ended with $status"; cat "$work/err"; fi
}

# The title, the life menu, a pick and a refused letter.
"$bin" --headless --trace "$work/trace" --keys '{Enter}3x' >/dev/null 2>&1
screen() { printf '%s/trace/screen-%04d.png' "$work" "$1"; }

export CHIROVISTA_ASPECT=4:3
keyboard
for scale in 1 2; do
  if [[ $scale == 2 ]]; then
    as swaymsg output HEADLESS-1 scale 2 >/dev/null ||
      { failed "sway would not scale its output"; continue; }
  fi
  start --aspect 4:3
  check "title at output scale $scale" "$(screen 1)"
  press "life menu at output scale $scale" "$(screen 2)" -k Return
  press "a pick at output scale $scale" "$(screen 3)" 3
  press "a refused letter at output scale $scale" "$(screen 4)" x
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$work/home/shot.png")
  [[ $size == 1280x1024 ]] && echo "ok: the window is 1280x1024 of the output's pixels" ||
    failed "the window's picture is $size at output scale $scale"
  kill -TERM "$app_pid"
  expect_exit 143 "SIGTERM at output scale $scale"
  # The renderer said once, at most, and no library's own lines.
  if grep -v -e "its picture goes through SDL's .* renderer" -e "^chirovista: terminated$" \
       -e "^chirovista: no sound: " "$work/err" | grep -q .; then
    failed "stderr has more than the renderer line:"; cat "$work/err"
  fi
done

# A new keyboard typing at once, ten starts, with no other keyboard: the
# window never crashes (SDL's driver looked up such a key's symbols by a
# layout the keymap does not have; the window module's guard keeps the
# lookup in range).
kill "$keyboard_pid"
wait "$keyboard_pid" 2>/dev/null
keyboard_pid=""
as swaymsg output HEADLESS-1 scale 1 >/dev/null
crashes=0
for run in $(seq 10); do
  start --aspect 4:3
  typed -k Return
  typed 3
  typed x
  sleep 0.3
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"; echo "run $run: the program ended with $?"; app_pid=""
    crashes=$((crashes + 1)); continue
  fi
  kill -TERM "$app_pid"
  expect_exit 143 "run $run of a keyboard typing at once"
done
((crashes == 0)) && echo "ok: ten starts typed at once, no crash" ||
  failed "$crashes of ten starts typed at once crashed"

# The compositor ends under the window: the run ends as a device failure,
# saying so, as the X11 window does when its server goes.
start --aspect 4:3
kill -KILL "$sway_pid"
wait "$sway_pid" 2>/dev/null
sway_pid=""
expect_exit 1 "the compositor gone"
grep -q "^chirovista: the display was lost: $display\$" "$work/err" &&
  echo "ok: the lost display is said" ||
  { failed "the lost display is not said:"; cat "$work/err"; }
exit $fail
