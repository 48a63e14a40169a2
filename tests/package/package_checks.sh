# shellcheck shell=bash disable=SC2034,SC2154  # $work is the caller's, which reads $fail
# The checks both ways of packaging must pass, on the binary package they
# make. Sourced; each says ok or FAIL and sets fail=1 on a failure.
#   check WHAT COMMAND...        runs COMMAND
#   check_lintian FILE...        no error, warning or hardening note
#   check_package DEB VERSION    its fields, dependencies and files
#   check_unpacked DEB VERSION   unpacked: its desktop entry, metainfo, and
#                                the program through a reading and a PDF
# Needs $work, a scratch directory of the caller's.
fail=0

check() {
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then echo "ok: $what"; else
    echo "FAIL: $what"
    cat "$work/out"
    fail=1
  fi
}

# The informational tags are shown, for the log (one is known: the menu
# text "SEPERATED", as the program shows it, is no spelling to correct).
check_lintian() {
  lintian -I --pedantic "$@" 2>/dev/null >"$work/lintian"
  if grep -E "^[EW]: |hardening-" "$work/lintian"; then
    echo "FAIL: lintian's tags above"
    fail=1
  else
    echo "ok: lintian finds no error or warning"
    sed 's/^/  lintian: /' "$work/lintian"
  fi
}

check_package() {
  local deb=$1 version=$2 info depends contents field library file
  info=$(dpkg-deb -I "$deb")
  for field in "Package: chirovista" "Version: $version" "Section: games" \
               "Maintainer: " "Description: read the lines of your left hand"; do
    grep -q "^ *$field" <<<"$info" && echo "ok: $field" ||
      { echo "FAIL: no $field"; fail=1; }
  done
  # The libraries the program links come from dpkg-shlibdeps.
  depends=$(grep '^ *Depends:' <<<"$info")
  for library in libc6 libsdl2 libpng16 zlib1g libfreetype6 libcups2 fonts-dejavu-core; do
    grep -q "$library" <<<"$depends" && echo "ok: depends on $library" ||
      { echo "FAIL: $depends lacks $library"; fail=1; }
  done

  contents=$(dpkg-deb -c "$deb")
  for file in ./usr/games/chirovista ./usr/lib/chirovista/modules/chirovista-print.so \
              ./usr/lib/chirovista/modules/chirovista-pdf.so \
              ./usr/lib/chirovista/modules/chirovista-access.so \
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
}

check_unpacked() {
  local deb=$1 version=$2 root="$work/root" id status
  rm -rf "$root" "$work/catalogue" "$work/run"
  dpkg-deb -x "$deb" "$root"
  check "desktop entry" desktop-file-validate "$root/usr/share/applications/chirovista.desktop"
  check "metainfo" appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
  # A software catalogue made from the package, as a distribution makes one.
  check "the catalogue composed" appstreamcli compose --no-net --origin=chirovista \
    --result-root="$work/catalogue" "$root"
  id=$(basename "$root"/usr/share/metainfo/*.metainfo.xml .metainfo.xml)
  zcat "$work/catalogue"/usr/share/swcatalog/xml/chirovista.xml.gz 2>/dev/null |
    grep -q "<id>$id</id>" && echo "ok: the catalogue has $id" ||
    { echo "FAIL: $id is not in the catalogue"; fail=1; }

  # The unpacked program, through a whole reading with a printout.
  mkdir "$work/run"
  (cd "$work/run" && "$root/usr/games/chirovista" --headless --date 1991-03-07 \
    --keys '{Enter}1234567012345678012345678901234012345670123450123450123450P{Enter}N' \
    --printer printout.txt >"$work/run/out" 2>&1)
  status=$?
  [[ $status == 0 ]] && echo "ok: the unpacked program ends with 0" ||
    { echo "FAIL: exit $status"; cat "$work/run/out"; fail=1; }
  grep -q "YOUR PALM READING ANALYSIS ON 03-07-1991" "$work/run/printout.txt" 2>/dev/null &&
    echo "ok: it printed the analysis" || { echo "FAIL: no printout"; fail=1; }
  # Its printing module found from where the program is installed.
  (cd "$work/run" && "$root/usr/games/chirovista" --headless --date 1991-03-07 \
    --keys '{Enter}00000000P{Enter}N' --printer printout.pdf >"$work/run/pdf-out" 2>&1)
  status=$?
  [[ $status == 0 ]] && head -c 5 "$work/run/printout.pdf" 2>/dev/null | grep -q '%PDF-' &&
    echo "ok: the unpacked program prints a PDF through its module" ||
    { echo "FAIL: no PDF from the unpacked program ($status)"; cat "$work/run/pdf-out"; fail=1; }
  # The program's version is the package's release number, without a
  # distribution's suffix (+b1, ~rc1).
  "$root/usr/games/chirovista" --version | grep -q "^chirovista ${version%%[+~]*}\$" &&
    echo "ok: --version says ${version%%[+~]*}" || { echo "FAIL: --version"; fail=1; }
}
