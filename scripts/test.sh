#!/usr/bin/env bash
# Builds everything and runs every test: the native preset, then the
# windows preset with its tests under Wine. Exits non-zero when any fails.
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
