#!/usr/bin/env bash
# Builds the API reference of the library from its public headers with
# Doxygen (docs/Doxyfile) into build/apidoc/html, and fails on any
# warning: a comment whose markup Doxygen cannot read, or a header that
# does not parse.
#
#   scripts/apidoc.sh        then open build/apidoc/html/index.html
set -euo pipefail
cd "$(dirname "$0")/.."
# The version is project(VERSION) in CMakeLists.txt, like every artefact's.
version=$(sed -n 's/^project(urllist VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -rf build/apidoc
mkdir -p build/apidoc
# Doxygen goes on after a warning and exits non-zero at the end
# (FAIL_ON_WARNINGS); every warning is on stderr.
{ cat docs/Doxyfile; echo "PROJECT_NUMBER = $version"; } | doxygen -
echo "build/apidoc/html/index.html"
