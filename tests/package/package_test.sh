#!/usr/bin/env bash
# The Debian package: made with cpack from the build tree into a directory
# of its own, its metadata and contents checked, then unpacked and its
# program run headless through a whole reading.
# Usage: package_test.sh BUILD_DIR. Skips (77) without dpkg-deb.
set -u
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check WHAT COMMAND...: runs it, says ok or FAIL
  local what=$1; shift
  if "$@" >"$work/out" 2>&1; then echo "ok: $what"; else
    echo "FAIL: $what"; cat "$work/out"; fail=1; fi
}

cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" \
  >"$work/cpack.log" 2>&1 || { echo "FAIL: cpack"; cat "$work/cpack.log"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")/\1/p' "$build/CPackConfig.cmake")
deb="$work/package/chirovista_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { echo "FAIL: no $deb"; ls "$work/package"; exit 1; }
echo "ok: $(basename "$deb")"

info=$(dpkg-deb -I "$deb")
for field in "Package: chirovista" "Version: $version" "Section: games" \
             "Maintainer: " "Description: read the lines of your left hand"; do
  grep -q "^ *$field" <<<"$info" && echo "ok: $field" || { echo "FAIL: no $field"; fail=1; }
done
# The libraries the program links come from dpkg-shlibdeps.
depends=$(grep '^ *Depends:' <<<"$info")
for library in libc6 libsdl2 libpng16 libcairo2 libfreetype6 libcups2 fonts-dejavu-core; do
  grep -q "$library" <<<"$depends" && echo "ok: depends on $library" ||
    { echo "FAIL: $depends lacks $library"; fail=1; }
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/chirovista ./usr/share/man/man6/chirovista.6 \
            ./usr/share/applications/chirovista.desktop \
            ./usr/share/doc/chirovista/copyright \
            ./usr/share/icons/hicolor/16x16/apps/chirovista.png \
            ./usr/share/icons/hicolor/48x48/apps/chirovista.png \
            ./usr/share/icons/hicolor/256x256/apps/chirovista.png; do
  grep -q " $file\$" <<<"$contents" && echo "ok: holds $file" ||
    { echo "FAIL: lacks $file"; fail=1; }
done
grep -q '/usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents" &&
  echo "ok: holds the metainfo" || { echo "FAIL: no metainfo"; fail=1; }

dpkg-deb -x "$deb" "$work/root"
check "desktop entry" desktop-file-validate "$work/root/usr/share/applications/chirovista.desktop"
check "metainfo" appstreamcli validate --no-net "$work/root"/usr/share/metainfo/*.metainfo.xml

# The unpacked program, through a whole reading with a printout.
mkdir "$work/run"
(cd "$work/run" && "$work/root/usr/bin/chirovista" --headless --date 1991-03-07 \
  --keys '{Enter}1234567012345678012345678901234012345670123450123450123450P{Enter}N' \
  --printer printout.txt >"$work/run/out" 2>&1)
status=$?
[[ $status == 0 ]] && echo "ok: the unpacked program ends with 0" ||
  { echo "FAIL: exit $status"; cat "$work/run/out"; fail=1; }
grep -q "YOUR PALM READING ANALYSIS ON 03-07-1991" "$work/run/printout.txt" 2>/dev/null &&
  echo "ok: it printed the analysis" || { echo "FAIL: no printout"; fail=1; }
"$work/root/usr/bin/chirovista" --version | grep -q "^chirovista $version\$" &&
  echo "ok: --version says $version" || { echo "FAIL: --version"; fail=1; }
exit $fail
