#!/usr/bin/env bash
# The Debian package: made with cpack from the build tree into a directory
# of its own, its metadata and contents checked, then unpacked and its
# program run headless through a whole reading.
# lintian finds no error or warning in it or its -dbgsym package.
# Usage: package_test.sh BUILD_DIR. Skips (77) without dpkg-deb.
set -u
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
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
ddeb="$work/package/chirovista-dbgsym_${version}_$(dpkg --print-architecture).ddeb"
[[ -f $ddeb ]] && echo "ok: $(basename "$ddeb")" || { echo "FAIL: no $ddeb"; fail=1; }

# No error or warning, and none of the hardening's notes either: for a
# release build, not for a sanitizer's (its own runtime, no fortified
# calls, debug's -O0).
if grep -q "^CHIROVISTA_SANITIZE:BOOL=ON$" "$build/CMakeCache.txt"; then
  echo "note: lintian is not asked about a sanitizer's build"
else
  lintian -I --pedantic "$deb" "$ddeb" 2>/dev/null >"$work/lintian"
  if grep -E "^[EW]: |hardening-" "$work/lintian"; then
    echo "FAIL: lintian's tags above"; fail=1
  else
    echo "ok: lintian finds no error or warning"
  fi
fi

info=$(dpkg-deb -I "$deb")
for field in "Package: chirovista" "Version: $version" "Section: games" \
             "Maintainer: " "Description: read the lines of your left hand"; do
  grep -q "^ *$field" <<<"$info" && echo "ok: $field" || { echo "FAIL: no $field"; fail=1; }
done
# The libraries the program links come from dpkg-shlibdeps.
depends=$(grep '^ *Depends:' <<<"$info")
for library in libc6 libsdl2 libpng16 zlib1g libfreetype6 libcups2 fonts-dejavu-core; do
  grep -q "$library" <<<"$depends" && echo "ok: depends on $library" ||
    { echo "FAIL: $depends lacks $library"; fail=1; }
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/games/chirovista ./usr/lib/chirovista/modules/chirovista-print.so \
            ./usr/lib/chirovista/modules/chirovista-window.so \
            ./usr/share/man/man6/chirovista.6.gz \
            ./usr/share/doc/chirovista/changelog.gz \
            ./usr/share/applications/chirovista.desktop \
            ./usr/share/doc/chirovista/copyright \
            ./usr/share/icons/hicolor/16x16/apps/chirovista.png \
            ./usr/share/icons/hicolor/48x48/apps/chirovista.png \
            ./usr/share/icons/hicolor/256x256/apps/chirovista.png; do
  grep -q " $file\$" <<<"$contents" && echo "ok: holds $file" ||
    { echo "FAIL: lacks $file"; fail=1; }
done
# Its AppStream ID a reverse domain name in lowercase.
grep -Eq '/usr/share/metainfo/[a-z0-9]+(\.[a-z0-9_-]+){2,}\.metainfo\.xml$' <<<"$contents" &&
  echo "ok: holds the metainfo, named by a lowercase reverse-DNS ID" ||
  { echo "FAIL: no metainfo of a lowercase reverse-DNS ID"; fail=1; }

dpkg-deb -x "$deb" "$work/root"
check "desktop entry" desktop-file-validate "$work/root/usr/share/applications/chirovista.desktop"
check "metainfo" appstreamcli validate --no-net "$work/root"/usr/share/metainfo/*.metainfo.xml
# A software catalogue made from the package, as a distribution makes one.
check "the catalogue composed" appstreamcli compose --no-net --origin=chirovista \
  --result-root="$work/catalogue" "$work/root"
id=$(basename "$work/root"/usr/share/metainfo/*.metainfo.xml .metainfo.xml)
zcat "$work/catalogue"/usr/share/swcatalog/xml/chirovista.xml.gz 2>/dev/null |
  grep -q "<id>$id</id>" && echo "ok: the catalogue has $id" ||
  { echo "FAIL: $id is not in the catalogue"; fail=1; }

# The unpacked program, through a whole reading with a printout.
mkdir "$work/run"
(cd "$work/run" && "$work/root/usr/games/chirovista" --headless --date 1991-03-07 \
  --keys '{Enter}1234567012345678012345678901234012345670123450123450123450P{Enter}N' \
  --printer printout.txt >"$work/run/out" 2>&1)
status=$?
[[ $status == 0 ]] && echo "ok: the unpacked program ends with 0" ||
  { echo "FAIL: exit $status"; cat "$work/run/out"; fail=1; }
grep -q "YOUR PALM READING ANALYSIS ON 03-07-1991" "$work/run/printout.txt" 2>/dev/null &&
  echo "ok: it printed the analysis" || { echo "FAIL: no printout"; fail=1; }
# Its printing module found from where the program is installed.
(cd "$work/run" && "$work/root/usr/games/chirovista" --headless --date 1991-03-07 \
  --keys '{Enter}00000000P{Enter}N' --printer printout.pdf >"$work/run/pdf-out" 2>&1)
status=$?
[[ $status == 0 ]] && head -c 5 "$work/run/printout.pdf" 2>/dev/null | grep -q '%PDF-' &&
  echo "ok: the unpacked program prints a PDF through its module" ||
  { echo "FAIL: no PDF from the unpacked program ($status)"; cat "$work/run/pdf-out"; fail=1; }
"$work/root/usr/games/chirovista" --version | grep -q "^chirovista $version\$" &&
  echo "ok: --version says $version" || { echo "FAIL: --version"; fail=1; }
exit $fail
