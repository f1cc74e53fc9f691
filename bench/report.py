#!/usr/bin/env python3
"""The benchmark table, in Markdown, from one run of uri_bench.

    bench/report.py TIME.json [INSTRUCTIONS.tsv [PREVIOUS.tsv]]

TIME.json is uri_bench's --benchmark_format=json output of a run with
repetitions; each row shows its fastest repetition (Google Benchmark's
aggregates give mean, median and deviation, not the minimum).
INSTRUCTIONS.tsv is bench/instructions.sh's output. PREVIOUS.tsv is the
same for the run before, shown beside it so that a regression shows
(bench/previous-instructions.tsv, which scripts/bench.sh passes; copy a
run's instructions.tsv over it once its table is published). The ratio
columns divide each row by the fastest peer of its group (the part of
the name before "/"); groups without peers show none.
"""
import json
import sys


def load_times(path):
    with open(path) as f:
        data = json.load(f)
    best = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        ns = 1e9 / b["items_per_second"]
        if name not in best or ns < best[name]["ns"]:
            best[name] = {"ns": ns, "mbs": b["bytes_per_second"] / 1e6,
                          "allocs": b.get("allocs/item"), "label": b.get("label", ""),
                          "peer": b.get("peer", 0.0) > 0}
    return data.get("context", {}), best


def load_instructions(path):
    """Row name -> instructions per item; lines starting with "#" are notes."""
    counts = {}
    if path:
        with open(path) as f:
            for line in f:
                if line.startswith("#"):
                    continue
                name, _, value = line.rstrip("\n").partition("\t")
                if value:
                    counts[name] = float(value)
    return counts


def fmt(value, digits):
    return "" if value is None else f"{value:,.{digits}f}"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    context, times = load_times(sys.argv[1])
    instructions = load_instructions(sys.argv[2] if len(sys.argv) > 2 else None)
    previous = load_instructions(sys.argv[3] if len(sys.argv) > 3 else None)

    def group(name):
        return name.split("/", 1)[0]

    fastest_ns, fastest_ir = {}, {}
    for name, t in times.items():
        if t["peer"]:
            g = group(name)
            fastest_ns[g] = min(fastest_ns.get(g, t["ns"]), t["ns"])
            if name in instructions:
                fastest_ir[g] = min(fastest_ir.get(g, instructions[name]), instructions[name])

    labels = sorted({t["label"] for t in times.values() if t["label"]})
    print(f"Corpus: {', '.join(labels) or 'generated'}; {context.get('num_cpus', '?')} CPUs "
          f"at {context.get('mhz_per_cpu', '?')} MHz; {context.get('date', '')}")
    print()
    print("| row | ns/item | MB/s | instructions/item | previous instructions/item | allocs/item "
          "| time / fastest peer | instructions / fastest peer |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name in sorted(times, key=lambda n: (group(n), times[n]["peer"], n)):
        t = times[name]
        g = group(name)
        ir = instructions.get(name)
        ratio_ns = t["ns"] / fastest_ns[g] if g in fastest_ns else None
        ratio_ir = ir / fastest_ir[g] if ir is not None and g in fastest_ir else None
        shown = name + (" (peer)" if t["peer"] else "")
        allocs = None if t["peer"] else t["allocs"]  # peers in C allocate with malloc, uncounted
        print(f"| {shown} | {fmt(t['ns'], 1)} | {fmt(t['mbs'], 0)} | {fmt(ir, 0)} | "
              f"{fmt(previous.get(name), 0)} | {fmt(allocs, 2)} | {fmt(ratio_ns, 2)} | {fmt(ratio_ir, 2)} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
