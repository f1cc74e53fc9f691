#!/usr/bin/env bash
# The web page: builds it into build/web (the web preset: the library
# compiled to WebAssembly beside the page's files) and serves that folder
# on loopback, as any static file server would.
#
#   scripts/web.sh build          build only
#   scripts/web.sh screenshot [OUT.png]
#                                 build, then remake docs/web.png (or OUT):
#                                 the page in headless Chromium after one
#                                 press on the example URL
#   scripts/web.sh [--port N]     build, then serve on 127.0.0.1 (port 8000
#                                 by default) until interrupted
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_only=false
shot=
port=8000
while [ $# -gt 0 ]; do
  case $1 in
    build) build_only=true ;;
    screenshot) shot=$(realpath -m "${2:-$root/docs/web.png}"); [ $# -gt 1 ] && shift ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "usage: scripts/web.sh [build | screenshot [OUT.png]] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
"$root/scripts/deps.sh" web

cmake --preset web >/dev/null
cmake --build --preset web
$build_only && exit 0
if [ -n "$shot" ]; then
  mkdir -p "$(dirname "$shot")"
  exec /usr/bin/python3 "$root/tests/web/screenshot.py" "$root/build/web" "$shot"
fi

echo "urllist: http://127.0.0.1:$port/ (Ctrl+C ends)"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$root/build/web" "$port"
