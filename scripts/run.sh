#!/usr/bin/env bash
# The main job: builds urllist.exe (windows preset) and opens its window
# under Wine. On a display it just runs. With no DISPLAY it runs under
# Xvfb, saves a screenshot of the screen and prints the file's path.
#
#   scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" run
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/window.sh" show
fi
shot=$root/build/screenshots/run.png
"$root/scripts/window.sh" shot "$shot"
echo "$shot"
