# Waiting for something seen, for the shell tests. Sourced.
#   wait_until SECONDS COMMAND...   whether COMMAND held within the time
# By the clock, not by a count of tries, so that a loaded machine (each try
# slower) waits as long as an idle one.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}
