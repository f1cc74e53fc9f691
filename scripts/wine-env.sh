# Sourced: sets up the shared Wine prefix for this shell and warms it.
#
# Wine's helper processes inherit the pipes of whoever starts the
# wineserver; if that is ctest, ctest waits for them forever. So the
# server is started here, persistent, before any test, and stopped when
# the sourcing shell exits.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX
WINEPREFIX=$("$root/scripts/wine-prefix.sh")
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
