# shellcheck shell=bash
# Sourced by every script that runs Wine: the settings they share. The
# windows test preset (CMakePresets.json) sets the same for ctest, and the
# native test wine_settings_agree checks that the two agree.
#
#   urllist_test_prefix   the tests' headless prefix (scripts/wine-prefix.sh
#                         makes it; the other prefixes are its siblings)
#   WINEDEBUG             no Wine messages in the programs' output
#   WINEDLLOVERRIDES      no debugger on a crash (it would never return),
#                         and no .NET or HTML engine installers in a new prefix
# shellcheck disable=SC2034 # read by the scripts that source this file
urllist_test_prefix=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"

# Starts the server of $WINEPREFIX persistent and warms it, with every
# standard stream away from the caller's: Wine's helper processes inherit
# the streams of whoever starts them, and a ctest that reads a test's pipe
# waits until they are gone, which for a persistent server is never.
wine_server_start() {
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# Stops the server of $WINEPREFIX and every Windows process in it.
wine_server_stop() {
  wineserver -k >/dev/null 2>&1 </dev/null || true
}
