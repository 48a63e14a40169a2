#!/usr/bin/env bash
# The Debian package the distribution's way: the source tree as a clean
# clone has it (the files git tracks, with their edits, and new ones not
# ignored), built with dpkg-buildpackage -us -uc into a source package and
# binary packages; its tests run in the build, those that need servers skip
# saying why. lintian finds no error or warning in the .changes; the binary
# package holds what cpack's holds, with the same fields, and runs.
# Usage: source_package_test.sh SOURCE_DIR BUILD_DIR. Skips (77) without
# the packaging tools or the build dependencies.
set -u
source_dir=$1 build=$2
for tool in git dpkg-buildpackage dpkg-parsechangelog dh cpack dpkg-deb lintian \
            desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is not installed (scripts/deps.sh --package)"; exit 77; }
done
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "SKIP: $source_dir is no git work tree: no clean clone to take"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/package_checks.sh"

tree="$work/chirovista"
mkdir "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
   while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
   tar --null -cf - -T -) | tar -xf - -C "$tree" ||
  { echo "FAIL: the source tree could not be copied"; exit 1; }
(cd "$tree" && dpkg-checkbuilddeps) >"$work/builddeps" 2>&1 ||
  { echo "SKIP: $(cat "$work/builddeps")"; exit 77; }

# Eight jobs at most, on a machine shared with other builds (by default
# dpkg-buildpackage takes one a processor).
(cd "$tree" && dpkg-buildpackage -us -uc -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))") \
  >"$work/build.log" 2>&1 ||
  { echo "FAIL: dpkg-buildpackage"; tail -n 60 "$work/build.log"; exit 1; }
echo "ok: dpkg-buildpackage -us -uc"

version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
for file in "chirovista_$version.dsc" "chirovista_$version.tar.xz" \
            "chirovista_${version}_$arch.deb" "chirovista-dbgsym_${version}_$arch.deb" \
            "chirovista_${version}_$arch.changes" "chirovista_${version}_$arch.buildinfo"; do
  [[ -f $work/$file ]] && echo "ok: $file" || { echo "FAIL: no $file"; fail=1; }
done
deb="$work/chirovista_${version}_$arch.deb"
[[ -f $deb ]] || exit 1
grep -q "^Format: 3.0 (native)$" "$work/chirovista_$version.dsc" &&
  echo "ok: a native source package" || { echo "FAIL: not 3.0 (native)"; fail=1; }
# The version is the changelog's alone: CMake's and cpack's are read from it.
cpack_version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")/\1/p' "$build/CPackConfig.cmake")
[[ $cpack_version == "$version" ]] && echo "ok: cpack's version is the changelog's, $version" ||
  { echo "FAIL: cpack says $cpack_version, debian/changelog $version"; fail=1; }

# The tests ran in the build; those that start servers or make packages
# skipped with their reason, and nothing else skipped unseen.
grep -q "tests passed, 0 tests failed" "$work/build.log" &&
  echo "ok: the tests passed in the build" || { echo "FAIL: no test run in the build"; fail=1; }
for test in WindowUnderXvfb WindowSpeechThroughSpeechDispatcher WindowUnderWayland \
            SoundThroughPipeWire PrintingThroughCups \
            DebianPackage; do
  grep -q "Test *#[0-9]*: $test .*Skipped" "$work/build.log" &&
    echo "ok: $test skipped in the build" || { echo "FAIL: $test did not skip"; fail=1; }
done
grep -E "^[0-9]+: SKIP: in a package build" "$work/build.log" |
  sed 's/^[0-9]*: /  build log: /' | sort -u
# The compiler's, CMake's and the packaging tools' warnings. CMake's one
# of every debhelper build is left: debhelper's standard settings that this
# project does not use (the rules' own are used).
awk '/^CMake Warning/ {block = 1; next} block && /^[^ ]/ {block = 0}
     block && /^    [A-Z]/ {print $1}' "$work/build.log" >"$work/unused"
if grep -E "^[^ :]+:[0-9]+:([0-9]+:)? warning: |^(dpkg-[a-z]+|dh[a-z_]*): warning: " \
     "$work/build.log" || grep -v -E "_PACKAGE_REGISTRY$|^FETCHCONTENT_" "$work/unused" ||
   [[ $(grep -c "^CMake Warning" "$work/build.log") -gt 1 ]]; then
  echo "FAIL: the build's warnings above"; fail=1
else
  echo "ok: the build gives no warning"
fi

check_lintian "$work/chirovista_${version}_$arch.changes"
check_package "$deb" "$version"
check_unpacked "$deb" "$version"

# What cpack makes from the build tree: the same files, the same fields.
if cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cpack_deb="$work/cpack/chirovista_${version}_$arch.deb"
  files() { dpkg-deb -c "$1" | awk '$6 != "./" {print $1, $6}' | sort; }
  if diff <(files "$cpack_deb") <(files "$deb") >"$work/files.diff"; then
    echo "ok: the same files as cpack's package"
  else
    echo "FAIL: the files differ from cpack's (< cpack, > dpkg-buildpackage)"
    cat "$work/files.diff"; fail=1
  fi
  for field in Package Version Architecture Maintainer Depends Recommends Section Priority \
               Homepage Description; do
    [[ $(dpkg-deb -f "$cpack_deb" "$field") == "$(dpkg-deb -f "$deb" "$field")" ]] &&
      echo "ok: $field as cpack's" || { echo "FAIL: $field differs from cpack's"; fail=1; }
  done
  debug_files() { dpkg-deb -c "$1" | grep -c '/usr/lib/debug/\.build-id/.*\.debug$'; }
  [[ $(debug_files "$work/cpack/chirovista-dbgsym_${version}_$arch.ddeb") == \
     "$(debug_files "$work/chirovista-dbgsym_${version}_$arch.deb")" ]] &&
    echo "ok: as many debugging files as cpack's -dbgsym" ||
    { echo "FAIL: the -dbgsym packages hold different files"; fail=1; }
else
  echo "FAIL: cpack"; cat "$work/cpack.log"; fail=1
fi
exit $fail
