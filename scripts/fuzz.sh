#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer + ASan + UBSan) and runs each fuzz
# target for SECONDS (default 60), as many at a time as there are cores, on
# a copy of its seed corpus in the build tree. What a run adds to that copy is kept for the next
# run; the seeds in fuzz/corpus stay as committed. Exits non-zero when any
# target finds a fault; the input is saved as build/fuzz/artifacts/<target>-*.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      TARGET: parse, listing, ...
#
# Replay one saved input:  build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" fuzz

seconds=${1:-60}
shift || true
case $seconds in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a number" >&2; exit 2 ;; esac

build=$root/build/fuzz
cmake --workflow --preset fuzz >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

mkdir -p "$build/artifacts" "$build/logs"
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target '$t'" >&2; exit 2; }
done

# One target, its result left in logs/<target>.status for the report below.
run_target() {
  local t=$1 bin=$build/fuzz/fuzz_$1 work=$build/corpus/$1 log=$build/logs/$1.log max_len
  mkdir -p "$work"
  cp -p "$root/fuzz/corpus/$t"/* "$work/"
  # The listing of n code units takes up to n steps of n each; longer inputs
  # only slow it down without reaching new code.
  case $t in listing) max_len=1024 ;; *) max_len=4096 ;; esac
  # -timeout: one input running 10 s is a hang. -rss_limit_mb: a leak or a
  # blow-up shows as a failure, not as a stalled machine.
  if "$bin" "$work" -dict="$root/fuzz/url.dict" -max_total_time="$seconds" \
       -max_len=$max_len -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1; then
    echo clean >"$build/logs/$t.status"
  else
    echo failed >"$build/logs/$t.status"
  fi
}

# The targets share nothing, so they run side by side, a core each.
cores=$(nproc 2>/dev/null || echo 1)
echo "== fuzz ${targets[*]}: ${seconds}s each, $cores at a time"
running=0
for t in "${targets[@]}"; do
  rm -f "$build/logs/$t.status"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$cores" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  log=$build/logs/$t.log
  if [ "$(cat "$build/logs/$t.status" 2>/dev/null)" = clean ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "   $t clean: $runs runs, $rate exec/s, corpus $(find "$build/corpus/$t" -type f | wc -l) inputs"
  else
    status=1
    echo "   $t FAILED; log $log"
    grep -E 'invariant broken|input:|ERROR: |SUMMARY: |Test unit written' "$log" | head -20 || true
  fi
done
exit $status
