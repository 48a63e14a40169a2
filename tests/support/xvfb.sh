# A private X server for a test. Sourced.
#   start_xvfb DIR   starts Xvfb, exports DISPLAY; returns 1 with the reason
#                    in $xvfb_reason when it cannot
#   xvfb_pid         its process, for the test's exit trap
xvfb_pid=""
xvfb_reason=""

start_xvfb() {
  local dir=$1
  if ! command -v Xvfb >/dev/null; then
    xvfb_reason="Xvfb is not installed"
    return 1
  fi
  exec {xvfb_fd}>"$dir/display"
  Xvfb -displayfd "$xvfb_fd" -screen 0 1600x1200x24 -nolisten tcp \
    >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec {xvfb_fd}>&-
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -s $dir/display ]] && break
    sleep 0.1
  done
  if [[ ! -s $dir/display ]]; then
    xvfb_reason="Xvfb cannot start: $(tail -n 1 "$dir/xvfb.log")"
    return 1
  fi
  export DISPLAY=:$(head -n 1 "$dir/display")
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# A window manager on that display, as on a desktop: it decorates, resizes
# and closes. Its own keys and mouse bindings are none (Debian's default
# configuration takes PrintScreen for a screenshot tool of its own).
#   start_openbox DIR PROBE  starts it, and returns once it takes a window
#                            (PROBE is x11_grab), saying so; where it is not
#                            installed says there is none and returns; where
#                            it takes none, fails the test
#   wm_pid                   its process, for the test's exit trap
wm_pid=""

start_openbox() {
  local dir=$1 probe=$2
  if ! command -v openbox >/dev/null; then
    echo "note: openbox is not installed; no window manager"
    return 0
  fi
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard></keyboard><mouse></mouse></openbox_config>' \
    >"$dir/rc.xml"
  openbox --sm-disable --config-file "$dir/rc.xml" >"$dir/wm.log" 2>&1 &
  wm_pid=$!
  # It marks the root as managed before it reads its events: a window
  # mapped in between stays unmapped for good.
  if ! "$probe" wm-ready 30; then
    echo "FAIL: openbox took no window in 30 s: $(tail -n 1 "$dir/wm.log")"
    kill "$wm_pid" 2>/dev/null
    exit 1
  fi
  echo "ok: openbox manages the windows"
}
