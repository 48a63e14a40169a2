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
