#!/usr/bin/env bash
# The Debian package the cpack way: made from the build tree into a
# directory of its own, its metadata and contents checked, then unpacked
# and its program run headless through a whole reading.
# lintian finds no error or warning in it or its -dbgsym package.
# Usage: package_test.sh BUILD_DIR. Skips (77) without the packaging tools.
set -u
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh --package)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/package_checks.sh"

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
  check_lintian "$deb" "$ddeb"
fi
check_package "$deb" "$version"
check_unpacked "$deb" "$version"
exit $fail
