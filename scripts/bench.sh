#!/usr/bin/env bash
# The benchmarks and comparisons of docs/performance.md.
#
#   URLLIST_BENCH_CORPUS=path/to/urls.txt scripts/bench.sh
#
# Installs the peer libraries and valgrind (deps.sh bench), builds the
# benchmarks and urlkit natively in Release (the bench preset, in
# build/bench, apart from the test build), times every row of uri_bench
# with interleaved repetitions, counts instructions per item under
# callgrind, and prints the table. Then times urlkit parents against the
# same job in plain Python, counts the instructions per URL of whole
# urlkit parents, get and parse runs, runs urlkit get over a set of
# templates (bench/get_templates.py, which also compares two builds with
# --baseline), times urlkit parents with -j 1, 2, 4, 8 and all cores
# against cat writing the same output, the Python package urllist against
# plain Python, its parse and URL type against urllib.parse.urlsplit
# (times, and instructions under callgrind), and examples/dask_parents.py
# on local clusters of 1, 2, 4, 8 and all cores against urlkit -j of as
# many. Last, the web page's figures: its module's size, its ready time
# from loopback and its worker's listing rate against urlkit's on
# kasztp.txt of the shared URL corpus.
#
# Environment: URLLIST_BENCH_CORPUS (one URL per line; without it a
# generated corpus), URLLIST_BENCH_NONASCII (non-ASCII texts for the
# encode and decode rows), URLLIST_BENCH_REPETITIONS (default 20),
# URLLIST_BENCH_URLS (URLs for the Python and jobs comparisons, default
# 1000000).
# Results stay in build/bench/results.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" bench

build=build/bench
out=$build/results
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
mkdir -p "$out"

exe=$build/bench/uri_bench
echo "== time: $("$exe" --rows | wc -l) rows, ${URLLIST_BENCH_REPETITIONS:-20} interleaved repetitions" >&2
"$exe" --benchmark_enable_random_interleaving=true \
  --benchmark_repetitions="${URLLIST_BENCH_REPETITIONS:-20}" --benchmark_min_time=0.1 \
  --benchmark_format=json --benchmark_out="$out/time.json" >/dev/null
echo "== instructions per item under callgrind" >&2
bench/instructions.sh "$exe" >"$out/instructions.tsv"
# The previous run's counts stand beside this run's, so that a regression shows.
/usr/bin/python3 bench/report.py "$out/time.json" "$out/instructions.tsv" bench/previous-instructions.tsv \
  | tee "$out/table.md"

echo
echo "== urlkit parents against bench/parents.py" >&2
python3 bench/parents_vs_python.py "$build/cli/urlkit" --urls "${URLLIST_BENCH_URLS:-1000000}" \
  | tee "$out/parents.txt"

echo
echo "== urlkit parents, get and parse with -j 1: instructions per URL of the whole process" >&2
corpus=()
[ -n "${URLLIST_BENCH_CORPUS:-}" ] && corpus=(--corpus "$URLLIST_BENCH_CORPUS")
/usr/bin/python3 bench/urlkit_instructions.py "$build/cli/urlkit" --urls "${URLLIST_BENCH_URLS:-1000000}" "${corpus[@]}" \
  | tee "$out/urlkit-instructions.md"

echo
echo "== urlkit get over its templates, -j 1" >&2
/usr/bin/python3 bench/get_templates.py "$build/cli/urlkit" --urls "${URLLIST_BENCH_URLS:-1000000}" \
  | tee "$out/get.md"

echo
echo "== urlkit parents with -j 1, 2, 4, 8 and all cores, against cat" >&2
/usr/bin/python3 bench/jobs.py "$build/cli/urlkit" --urls "${URLLIST_BENCH_URLS:-1000000}" | tee "$out/jobs.md"

# The Python package (built for Debian's python3 in the same tree) against
# plain Python, then the Dask example against urlkit.
if cmake --build "$build" --target help | grep -q urllist_python; then
  cmake --build --preset bench --target urllist_python >/dev/null
  echo
  echo "== the urllist package against bench/parents.py" >&2
  PYTHONPATH=$build/python /usr/bin/python3 bench/module_vs_python.py --urls "${URLLIST_BENCH_URLS:-1000000}" \
    | tee "$out/module.txt"
  echo
  echo "== urllist.parse and urllist.URL against urllib.parse.urlsplit: times, then instructions" >&2
  PYTHONPATH=$build/python /usr/bin/python3 bench/module_fields.py | tee "$out/fields.txt"
  PYTHONPATH=$build/python /usr/bin/python3 bench/module_fields.py --instructions | tee -a "$out/fields.txt"
  echo
  echo "== examples/dask_parents.py on 1, 2, 4, 8 and all-core local clusters against urlkit parents -j" >&2
  PYTHONPATH=$build/python /usr/bin/python3 bench/dask_parents_bench.py "$build/cli/urlkit" \
    --urls "${URLLIST_BENCH_URLS:-1000000}" | tee "$out/dask.txt"
else
  echo "== no Python package (python3-dev, pybind11-dev): its steps are skipped" >&2
fi

echo
echo "== the web page: size, ready time, listing in its worker against urlkit parents -j 1" >&2
scripts/web.sh build >/dev/null
/usr/bin/python3 bench/web.py build/web "$build/cli/urlkit" | tee "$out/web.md"
