#!/usr/bin/env bash
# Creates (once) and warms the private Wine prefix that the cross tests and
# the screenshot script share. A fresh prefix costs ~15 s, so it is reused
# and re-created only when missing or older than this script.
#
#   scripts/wine-prefix.sh [PREFIX]             default: build/wineprefix
#   scripts/wine-prefix.sh --display [PREFIX]   default: build/wineprefix-x11
#   scripts/wine-prefix.sh --dpi N [PREFIX]     default: build/wineprefix-dpiN
#
# Headless by default (null graphics driver). With --display the prefix
# uses the X11 driver instead, for running the program on a display or
# under Xvfb for screenshots; it is a separate prefix, so that tests and
# screenshots never change each other's settings. --dpi N makes a copy of
# the headless prefix whose screen has N pixels per inch, for the scaling
# tests. Prints the prefix path on stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/wine-vars.sh"
driver=null
default=${WINEPREFIX_URLLIST:-$urllist_test_prefix}
if [ "${1:-}" = --display ]; then
  driver=x11
  default=$here/build/wineprefix-x11
  shift
fi
dpi=
if [ "${1:-}" = --dpi ]; then
  dpi=$2
  default=$here/build/wineprefix-dpi$dpi
  shift 2
fi
prefix=${1:-$default}
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
stamp=$prefix/.urllist-ready

if [ -n "$dpi" ]; then
  base=$("$0")
  if [ ! -f "$stamp" ] || [ "$stamp" -ot "$0" ] || [ "$stamp" -ot "$base/.urllist-ready" ]; then
    rm -rf "$prefix"
    cp -a "$base" "$prefix" # about a second; a new prefix takes fifteen
    rm -f "$stamp"
    export WINEPREFIX=$prefix
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    touch "$stamp"
  fi
  echo "$prefix"
  exit 0
fi

export WINEPREFIX=$prefix

if [ ! -f "$stamp" ] || [ "$stamp" -ot "$0" ]; then
  rm -rf "$prefix"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  reg() { wine reg add "$@" /f >/dev/null 2>&1; }
  # Windows without a display: the null driver still runs message loops,
  # focus, modal boxes and SendInput.
  reg 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d "$driver"
  # Under Xvfb without a window manager, Wine draws the frame itself and
  # window destruction does not stall.
  reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
  # Real Tahoma metrics, and a monospaced stand-in for Courier New.
  reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono'
  # Never start the debugger on a crash: it would hang the test run.
  reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0
  wineserver -w
  fonts=$prefix/drive_c/windows/Fonts
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  for f in LiberationMono-Regular LiberationMono-Bold LiberationSans-Regular; do
    src=$(find /usr/share/fonts -name "$f.ttf" 2>/dev/null | head -n 1)
    [ -n "$src" ] && cp "$src" "$fonts/"
  done
  touch "$stamp"
fi
echo "$prefix"
