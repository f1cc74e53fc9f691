#!/usr/bin/env bash
# Remakes docs/window.png: urllist under Xvfb after one press of Button1
# on the example URL, cut to the window.
#
#   scripts/screenshot.sh [OUT.png]     default: docs/window.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" test
out=$(realpath -m "${1:-$root/docs/window.png}")
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target urllist urllist_press >/dev/null

source "$root/scripts/wine-vars.sh"
export WINEPREFIX
WINEPREFIX=$("$root/scripts/wine-prefix.sh" --display)
export exe=$root/build/windows/app/urllist.exe press=$root/build/windows/tests/app/urllist_press.exe
export raw=$root/build/screenshots/after-press.png
mkdir -p "$(dirname "$raw")" "$(dirname "$out")"
rm -f "$raw"
export root
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$root/scripts/wine-vars.sh"
  wine_server_start
  wine "$exe" >/dev/null 2>&1 </dev/null &
  pid=$!
  wine "$press" press </dev/null
  import -window root "$raw"
  wine "$press" close </dev/null || true
  wait "$pid" || true
  wine_server_stop
'
# The screen is black around the window: trim to it, keep a small margin.
convert "$raw" -trim +repage -bordercolor black -border 8 -strip "$out"
echo "$out"
