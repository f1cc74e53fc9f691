#!/usr/bin/env bash
# Fails, naming each finding, when a shell script or a Python file of the
# project does not pass its checker: shellcheck (settings in .shellcheckrc)
# for every script in sh or bash, flake8 of Debian's python3 (settings in
# .flake8) for every Python file and stub. The C++ sources are
# scripts/check-format.sh's.
#
#   scripts/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

shell=()
python=()
while IFS= read -r -d '' entry; do
  mode=${entry%% *}
  f=${entry#*$'\t'}
  case $f in
    *.sh | *.bash) shell+=("$f") ;;
    *.py | *.pyi) python+=("$f") ;;
    *)
      # Any other executable is a script by its first line (.ci/run).
      [ "$mode" = 100755 ] || continue
      case $(head -n 1 "$f") in
        '#!'*[/\ ]sh | '#!'*bash) shell+=("$f") ;;
        '#!'*python3) python+=("$f") ;;
      esac
      ;;
  esac
done < <(git ls-files -s -z)

status=0
shellcheck "${shell[@]}" || status=1
/usr/bin/python3 -m flake8 "${python[@]}" || status=1
[ "$status" -eq 0 ] && echo "lint: ${#shell[@]} shell scripts, ${#python[@]} Python files clean"
exit "$status"
