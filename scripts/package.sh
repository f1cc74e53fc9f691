#!/usr/bin/env bash
# Builds the release packages into build/dist, each from a build of its own
# (Release, no tests) under build/package/:
#   urllist-<version>-win64.zip   the windows preset: urllist.exe, urlkit.exe,
#                                 README.md, LICENSE.txt, THIRD-PARTY.txt,
#                                 public_suffix_list.dat and its licence
#   urllist_<version>_amd64.deb   the native preset, installed under /usr
#   urllist-web-<version>.zip     the web preset: the page, its WebAssembly
#                                 module and the licences, to serve as it is
# With --test it also builds the package tests and runs them on those
# files (what CI does): lintian, the contents, and each package unpacked
# and used as a user would.
#
#   scripts/package.sh [--test]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
test=OFF
case ${1:-} in
  --test) test=ON ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--test]" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh" package

jobs=$(nproc 2>/dev/null || echo 2)
dist=$root/build/dist
# The package tests are new code built only here, so they get CI's
# warnings-as-errors too.
config=(-DURLLIST_BUILD_TESTS=OFF -DURLLIST_BUILD_BENCH=OFF "-DURLLIST_PACKAGE_TESTS=$test"
        "-DURLLIST_WERROR=$test" -DURLLIST_DIST_DIR="$dist")
mkdir -p "$dist"

echo "== package: Debian package"
native=$root/build/package/native
# Under /usr, so that GNUInstallDirs picks Debian's multiarch library
# directory; position-independent, so that the static libraries link into
# shared libraries too; and with the hardening Debian builds its own
# packages with (fortified libc calls, stack protection, read-only GOT).
cmake --preset native -B "$native" "${config[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
      -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$native" -j"$jobs"
(cd "$native" && cpack -G DEB -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"

echo "== package: Windows zip"
windows=$root/build/package/windows
cmake --preset windows -B "$windows" "${config[@]}" >/dev/null
cmake --build "$windows" -j"$jobs"
(cd "$windows" && cpack -G ZIP -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"

echo "== package: web zip"
web=$root/build/package/web
cmake --preset web -B "$web" -DURLLIST_WEB_TESTS=OFF -DURLLIST_PACKAGE_TESTS=$test -DURLLIST_DIST_DIR="$dist" \
      -DURLLIST_WEB_DIR="$web/page" >/dev/null
cmake --build "$web" -j"$jobs"
(cd "$web" && cpack -G ZIP -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"

ls -l "$dist"

if [ "$test" = ON ]; then
  echo "== package: test the .deb"
  ctest --test-dir "$native" --output-on-failure -j"$jobs"
  echo "== package: test the zip under Wine"
  # What the windows test preset gives its tests; the tests' fixture starts
  # and stops the server.
  source "$root/scripts/wine-vars.sh"
  WINEPREFIX=$urllist_test_prefix ctest --test-dir "$windows" --output-on-failure -j"$jobs"
  echo "== package: test the web zip"
  ctest --test-dir "$web" --output-on-failure -j"$jobs"
fi
