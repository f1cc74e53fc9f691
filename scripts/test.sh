#!/usr/bin/env bash
# Builds everything and runs every test: the native preset, then the
# windows preset with its tests under Wine, the release packages and their
# tests, then the sanitizer suite and a minute of each fuzz target. Exits
# non-zero when any fails.
#
#   scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" test

jobs=$(nproc 2>/dev/null || echo 2)
# Tests are asked for explicitly, whatever an earlier configure cached.
werror="-DURLLIST_WERROR=ON -DURLLIST_BUILD_TESTS=ON"

echo "== native: build and test"
cmake --preset native $werror >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== windows: build"
cmake --preset windows $werror >/dev/null
cmake --build --preset windows -j"$jobs"

echo "== windows: test under Wine"
source "$root/scripts/wine-env.sh"
ctest --preset windows -j"$jobs"

# -- release packages: the zip and the .deb from builds of their own, then
# tested as users get them (the zip unpacked and run under Wine, the .deb
# linted and unpacked). About a minute.
echo "== packages: build and test"
"$root/scripts/package.sh" --test

# -- reliability: the native suite (benchmarks aside) under ASan + UBSan,
# then 60 s of each fuzz target (clang libFuzzer). About ten minutes.
echo "== asan: build and test"
cmake --preset asan $werror >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "== fuzz: 60 s per target"
"$root/scripts/fuzz.sh" 60
