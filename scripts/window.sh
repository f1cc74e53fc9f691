#!/usr/bin/env bash
# urllist.exe under Wine with a real display driver, for the scripts that
# show its window (run.sh, screenshot.sh): builds it (windows preset),
# uses the X11 prefix (build/wineprefix-x11, which scripts/wine-prefix.sh
# keeps apart from the tests' headless one) and either opens the window or
# takes a picture of it.
#
#   scripts/window.sh show                   on $DISPLAY, until it is closed
#   scripts/window.sh shot OUT.png           on a screen of its own (Xvfb,
#                                            1280x1024), once the window is up
#   scripts/window.sh shot --press OUT.png   the same after one press of
#                                            Button1 (tests/app/Press.cpp)
#
# The Debian packages are the caller's (scripts/deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-vars.sh"
usage="usage: scripts/window.sh show | shot [--press] OUT.png"
exe=$root/build/windows/app/urllist.exe
press=$root/build/windows/tests/app/urllist_press.exe

mode=${1:-}
pressed=()
case $mode in
  show) [ $# -eq 1 ] || { echo "$usage" >&2; exit 2; } ;;
  shot)
    [ "${2:-}" = --press ] && pressed=(--press)
    [ $# -eq $((2 + ${#pressed[@]})) ] || { echo "$usage" >&2; exit 2; }
    out=$(realpath -m "${!#}")
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

# On the screen of its own (this script again, under xvfb-run): start the
# program, wait for its window to be mapped, press if asked, take the
# picture, close the program.
if [ -n "${URLLIST_WINDOW_XVFB:-}" ]; then
  wine_server_start
  trap wine_server_stop EXIT
  wine "$exe" >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Form1"' && break
    sleep 0.2
  done
  if [ ${#pressed[@]} -gt 0 ]; then
    wine "$press" press </dev/null # returns once the memo has changed and painted
  else
    sleep 1 # let it paint
  fi
  import -window root "$out"
  if [ ${#pressed[@]} -gt 0 ]; then
    wine "$press" close </dev/null || true
  else
    kill "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  exit 0
fi

targets=(urllist)
[ ${#pressed[@]} -gt 0 ] && targets+=(urllist_press)
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" >/dev/null
export WINEPREFIX
WINEPREFIX=$("$root/scripts/wine-prefix.sh" --display)

if [ "$mode" = show ]; then
  exec wine "$exe"
fi
mkdir -p "$(dirname "$out")"
rm -f "$out"
URLLIST_WINDOW_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/window.sh" shot "${pressed[@]}" "$out"
[ -s "$out" ] || { echo "window.sh: no screenshot taken" >&2; exit 1; }
