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
raw=$root/build/screenshots/after-press.png
"$root/scripts/window.sh" shot --press "$raw"
# The screen is black around the window: trim to it, keep a small margin.
mkdir -p "$(dirname "$out")"
convert "$raw" -trim +repage -bordercolor black -border 8 -strip "$out"
echo "$out"
