#!/usr/bin/env bash
# Checks the style of every language and builds the API reference, then
# builds everything and runs every test: the native preset (the
# documented examples among its tests), the web page, then the windows
# preset with its tests under Wine, the release packages and their tests,
# then the sanitizer suite and a minute of each fuzz target. Exits
# non-zero when any fails.
#
#   scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" test

# Each suite is a workflow preset: configure, build, test, with CI's
# warnings-as-errors and tests on. A workflow takes no -j: ctest reads its
# parallel level from here, and so does the build.
jobs=$(nproc 2>/dev/null || echo 2)
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

# One style for every language, checked first: a C++ source that
# clang-format would change, or a finding of shellcheck or flake8, fails
# at once.
echo "== style"
"$root/scripts/check-format.sh"
"$root/scripts/lint.sh"

# The API reference from the library's headers: a comment Doxygen cannot
# read fails here.
echo "== apidoc"
"$root/scripts/apidoc.sh"

echo "== native: build and test"
cmake --workflow --preset native

# The page: its module under node against the urlkit just built, the page
# in headless Chromium, and its JavaScript's lint. Under a minute.
echo "== web: build and test"
cmake --workflow --preset web

# The tests under Wine; their fixture starts and stops the Wine server.
echo "== windows: build and test under Wine"
cmake --workflow --preset windows

# -- release packages: the zip and the .deb from builds of their own, then
# tested as users get them (the zip unpacked and run under Wine, the .deb
# linted and unpacked). About a minute.
echo "== packages: build and test"
"$root/scripts/package.sh" --test

# -- reliability: the native suite (benchmarks aside) under ASan + UBSan,
# then 60 s of each fuzz target (clang libFuzzer). About ten minutes.
echo "== asan: build and test"
cmake --workflow --preset asan

echo "== fuzz: 60 s per target"
"$root/scripts/fuzz.sh" 60
