#!/usr/bin/env bash
# The main job: builds urlkit and lists the parents of the example URL.
#
#   scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" run
cmake --preset native -DURLLIST_BUILD_TESTS=OFF -DURLLIST_BUILD_BENCH=OFF >/dev/null
cmake --build --preset native -j"$(nproc 2>/dev/null || echo 2)" --target urlkit >/dev/null
"$root/build/native/cli/urlkit" parents "http://www.example.com/docs/guide/index.html"
