#!/usr/bin/env bash
# The source's layers point one way: each directory under src/ includes only
# its own headers and those of the layers below it; the backends are
# included by main alone. Usage: layers_test.sh SRC_DIR
set -u
src=${1:?usage: layers_test.sh SRC_DIR}
cd "$src" || exit 1

# What each directory may include, besides its own headers.
declare -A allowed=(
  [platform]="platform"
  [platform/headless]="platform"
  [platform/sdl]="platform"
  [platform/web]="platform"
  [reading]="platform"
  [screen]="platform reading"
  [picture]="platform reading screen"
  [menus]="platform reading screen"
  [report]="platform reading screen"
  [flow]="platform reading screen picture menus report"
)
backends="platform/headless platform/sdl platform/web"

faults=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  [[ $dir == . ]] && continue  # main and its options sit on top
  if [[ -z ${allowed[$dir]+set} ]]; then
    echo "$file: the directory $dir has no place among the layers"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r included; do
    inc_dir=$(dirname "$included")
    [[ $inc_dir == . || $inc_dir == "$dir" ]] && continue
    ok=0
    for a in ${allowed[$dir]}; do
      if [[ $inc_dir == "$a" ]]; then ok=1; fi
    done
    for b in $backends; do
      if [[ $inc_dir == "$b" ]]; then ok=0; fi
    done
    if ((!ok)); then
      echo "$file includes $included, a layer it must not use"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

if ((faults)); then
  echo "$faults includes point the wrong way"
  exit 1
fi
echo "every include points down"
