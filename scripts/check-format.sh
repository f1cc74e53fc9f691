#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project differs from
# what clang-format makes of it under .clang-format. The style is the one
# of Debian 12's clang-format (14); another version may disagree on details.
#
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
