#!/usr/bin/env bash
# Sets up what is missing, builds, and runs chirovista with the given options.
#   ./run.sh [OPTIONS]           the program in its window (or --headless)
#   ./run.sh --web [--port N]    the web edition, served on 127.0.0.1:N
set -euo pipefail
cd "$(dirname "$0")"
if [[ ${1:-} == --web ]]; then
  shift
  port=8080
  while (($#)); do
    case $1 in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      --port=*) port=${1#--port=}; shift ;;
      *) echo "run.sh --web: unknown option $1 (only --port N)" >&2; exit 2 ;;
    esac
  done
  [[ $port =~ ^[0-9]+$ ]] || { echo "run.sh --web: --port $port is not a number" >&2; exit 2; }
  site=$(scripts/build-web.sh)
  command -v python3 >/dev/null || scripts/deps.sh --serve >&2
  # A static folder: any web server serves it; this one, compressing as a
  # static host does, until Ctrl+C.
  exec python3 scripts/serve-web.py "$site" "$port"
fi
scripts/deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target chirovista -j"$(nproc)" >/dev/null
exec build/chirovista "$@"
