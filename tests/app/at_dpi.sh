#!/usr/bin/env bash
# Runs a Windows test program in a copy of the test prefix whose screen
# has DPI pixels per inch, with a wineserver of its own:
#
#   tests/app/at_dpi.sh DPI PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dpi=$1
shift
source "$here/scripts/wine-vars.sh"
export WINEPREFIX
WINEPREFIX=$("$here/scripts/wine-prefix.sh" --dpi "$dpi")
# The server and Wine's helpers must not hold the test's output pipes.
wine_server_start
trap wine_server_stop EXIT
wine "$@"
