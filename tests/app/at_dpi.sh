#!/usr/bin/env bash
# Runs a Windows test program in a copy of the test prefix whose screen
# has DPI pixels per inch, with a wineserver of its own:
#
#   tests/app/at_dpi.sh DPI PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dpi=$1
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
WINEPREFIX=$("$here/scripts/wine-prefix.sh" --dpi "$dpi")
# The server and Wine's helpers must not hold the test's output pipes.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine "$@"
