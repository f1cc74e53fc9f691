#!/usr/bin/env bash
# Instructions per item of each benchmark row, counted by callgrind over
# one pass of the row (after a warm-up pass that is not collected). These
# counts hold still where wall time on a shared machine drifts.
#
#   bench/instructions.sh path/to/uri_bench [ROW...]   (default: every row)
#
# Prints one "ROW<TAB>instructions per item" line per row. The corpus is
# the one the environment names (URLLIST_BENCH_CORPUS), as for the timing.
set -euo pipefail
exe=$1
shift
rows=("$@")
if [ ${#rows[@]} -eq 0 ]; then
  mapfile -t rows < <("$exe" --rows)
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for row in "${rows[@]}"; do
  file="$out/cg.out"
  items=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
            "$exe" --instructions="$row" 2>/dev/null | sed -n 's/.* items=\([0-9]*\)$/\1/p')
  ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$file" | head -n1)
  [ -n "$ir" ] || ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$file" | head -n1)
  printf '%s\t%s\n' "$row" "$(awk -v ir="$ir" -v n="$items" 'BEGIN { printf "%.0f", ir / n }')"
  rm -f "$file"
done
