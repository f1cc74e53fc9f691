#!/usr/bin/env bash
# The Wine server of a test run (ctest's fixture of every test of the
# windows build), in the prefix that $WINEPREFIX names (the windows test
# preset sets it and the other Wine variables):
#
#   scripts/wine-fixture.sh start          create or refresh the prefix
#                                          (scripts/wine-prefix.sh), start its
#                                          server persistent and warm it
#   scripts/wine-fixture.sh stop           stop the server
#   scripts/wine-fixture.sh run PROGRAM [ARGS...]
#                                          run a Windows program under Wine,
#                                          starting as above first when no
#                                          server runs
#
# run is the emulator of the unit test programs: ctest lists their tests
# before it runs any test, the fixture included, and a server that the
# listing started would hold ctest's pipes. A server started there stays up
# until the run's stop (or the next run's start replaces it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-vars.sh"
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-fixture.sh: WINEPREFIX is not set: run ctest --preset windows, or source scripts/wine-env.sh" >&2
  exit 2
fi

start() {
  # Whatever server the prefix has is replaced: one left by a run that was
  # stopped, or one that Wine started by itself and that ends when idle.
  wine_server_stop
  "$root/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
  wine_server_start
}

case ${1:-} in
  start) start ;;
  stop) wine_server_stop ;;
  run)
    shift
    if [ ! -f "$WINEPREFIX/.urllist-ready" ]; then
      start
    elif wineserver -p >/dev/null 2>&1 </dev/null; then
      # No server was running, and that call started one: warm it here too.
      wine_server_start
    fi
    exec wine "$@"
    ;;
  *) echo "usage: scripts/wine-fixture.sh start|stop|run PROGRAM [ARGS...]" >&2; exit 2 ;;
esac
