# shellcheck shell=bash
# Sourced: sets up the tests' Wine prefix for this shell, to run the
# Windows programs by hand (`wine build/windows/cli/urlkit.exe ...`);
# ctest --preset windows needs none of this. The server is started here,
# persistent, and stopped when the sourcing shell exits.
source "$(dirname "${BASH_SOURCE[0]}")/wine-vars.sh"
export WINEPREFIX=$urllist_test_prefix
"$(dirname "${BASH_SOURCE[0]}")/wine-fixture.sh" start
trap wine_server_stop EXIT
