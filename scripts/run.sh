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
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target urllist >/dev/null
exe=$root/build/windows/app/urllist.exe

source "$root/scripts/wine-vars.sh"
export WINEPREFIX
WINEPREFIX=$("$root/scripts/wine-prefix.sh" --display)

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe"
fi

shot=$root/build/screenshots/run.png
mkdir -p "$(dirname "$shot")"
rm -f "$shot"
export exe shot
# Inside the X server: start the program, wait for its window to be
# mapped, take the picture, close the program.
export root
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$root/scripts/wine-vars.sh"
  wine_server_start
  wine "$exe" >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"Form1\"" && break
    sleep 0.2
  done
  sleep 1
  import -window root "$shot"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wine_server_stop
'
[ -s "$shot" ] || { echo "run.sh: no screenshot taken" >&2; exit 1; }
echo "$shot"
