#!/usr/bin/env python3
"""`urlkit parents` over 1,000,000 URLs with -j 1, 2, 4, 8 and all cores,
against `cat` writing the same output bytes to the same sink.

    bench/jobs.py path/to/urlkit [--urls N] [--repetitions R]

The URLs are those of bench/parents_vs_python.py, in a temporary file, read
from stdin; the output goes to a file beside it, the sink of every row.
Each row is the fastest of R interleaved runs (default 5). The limit rows:
`cat` copying the output file to the sink (writing), `cat` reading the
input to /dev/null (reading), all cores with stdout on /dev/null (the
listing without the write), and one `-j 1` process per core, each on its
own share of the lines and writing its own file, all at once: what the
machine gives for the same work split with nothing shared, the most that
threads of one process can reach; and the same processes with stdout on
/dev/null, the like of the all-core row without the write, since one
output file takes the bytes no faster than `cat` writes them. Exits 1
when an output differs from -j 1.

On Linux each row also gives the share of CPU time that the host took
from this machine's virtual CPUs during its fastest run (steal time): on
a shared host, time that no design of the program can win back.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from parents_vs_python import generate, same_file, wall  # noqa: E402


def cpu_ticks():
    """(busy, steal) clock ticks of all CPUs so far, or None off Linux."""
    try:
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:9]]
    except (OSError, ValueError):
        return None
    user, nice, system, _idle, _iowait, irq, softirq, steal = fields
    return user + nice + system + irq + softirq, steal


def stolen(before, after):
    """The share of the CPU time between two cpu_ticks() that the host took."""
    if before is None or after is None:
        return None
    busy, steal = after[0] - before[0], after[1] - before[1]
    return steal / (busy + steal) if busy + steal else 0.0


def split(path, parts, directory):
    """The lines of path in parts consecutive files of nearly equal size."""
    with open(path, "rb") as f:
        lines = f.readlines()
    names = []
    for k in range(parts):
        names.append(os.path.join(directory, f"part{k}.txt"))
        with open(names[-1], "wb") as out:
            out.writelines(lines[k * len(lines) // parts:(k + 1) * len(lines) // parts])
    return names


def wall_separate(command, inputs, sinks):
    """Wall seconds of one process per input, all started at once, each
    writing its sink; exits when one fails."""
    streams = [(open(i, "rb"), open(o, "wb")) for i, o in zip(inputs, sinks)]
    try:
        start = time.perf_counter()
        processes = [subprocess.Popen(command, stdin=i, stdout=o) for i, o in streams]
        statuses = [p.wait() for p in processes]
        seconds = time.perf_counter() - start
    finally:
        for i, o in streams:
            i.close()
            o.close()
    if any(statuses):
        sys.exit(f"{os.path.basename(sys.argv[0])}: {' '.join(command)} failed")
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    cores = os.cpu_count() or 1

    with tempfile.TemporaryDirectory() as tmp:
        urls, sink = os.path.join(tmp, "urls.txt"), os.path.join(tmp, "out.txt")
        reference = os.path.join(tmp, "reference.txt")
        generate(urls, args.urls)
        wall([args.urlkit, "parents", "-j", "1"], urls, reference)  # and warms the page cache
        out_bytes, in_bytes = os.path.getsize(reference), os.path.getsize(urls)

        rows = [(f"urlkit parents -j {j}", [args.urlkit, "parents", "-j", str(j)], urls, sink)
                for j in sorted({1, 2, 4, 8, cores})]
        rows += [(f"urlkit parents -j {cores}, stdout /dev/null (no write)",
                  [args.urlkit, "parents", "-j", str(cores)], urls, os.devnull),
                 ("cat of the output to the sink (write limit)", ["cat"], reference, sink),
                 ("cat of the input to /dev/null (read limit)", ["cat"], urls, os.devnull)]
        parts = split(urls, cores, tmp)
        part_sinks = [p + ".out" for p in parts]
        separate = f"{cores} separate urlkit parents -j 1, a share each (parallel limit)"
        rows.append((separate, [args.urlkit, "parents", "-j", "1"], None, None))
        # The same without the write: one output file takes the bytes no
        # faster than cat writes them, while separate processes write a file
        # each at once, so only this row compares the threads' own sharing.
        separate_null = f"{cores} separate urlkit parents -j 1, stdout /dev/null (parallel limit, no write)"
        rows.append((separate_null, [args.urlkit, "parents", "-j", "1"], None, None))
        best = {name: float("inf") for name, *_ in rows}
        steal = {name: None for name, *_ in rows}
        identical = True
        for _ in range(args.repetitions):
            for name, command, stdin_path, stdout_path in rows:
                before = cpu_ticks()
                if name == separate:
                    seconds = wall_separate(command, parts, part_sinks)
                elif name == separate_null:
                    seconds = wall_separate(command, parts, [os.devnull] * len(parts))
                else:
                    seconds = wall(command, stdin_path, stdout_path)
                if seconds < best[name]:
                    best[name], steal[name] = seconds, stolen(before, cpu_ticks())
                if stdout_path == sink and command[0] == args.urlkit:
                    identical = identical and same_file(sink, reference)

    one = best["urlkit parents -j 1"]
    print(f"urls: {args.urls}, input {in_bytes / 1e6:.1f} MB, output {out_bytes / 1e6:.1f} MB, "
          f"{cores} cores; outputs identical to -j 1: {identical}")
    print()
    print("| row | seconds | M URLs/s | MB/s | x -j 1 | host took |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, command, stdin_path, _ in rows:
        s = best[name]
        took = "" if steal[name] is None else f"{100 * steal[name]:.0f} %"
        if command[0] == args.urlkit:  # MB/s of output
            print(f"| {name} | {s:.3f} | {args.urls / s / 1e6:.2f} | {out_bytes / s / 1e6:,.0f} | "
                  f"{one / s:.2f} | {took} |")
        else:  # MB/s of what cat copies
            copied = out_bytes if "output" in name else in_bytes
            print(f"| {name} | {s:.3f} |  | {copied / s / 1e6:,.0f} |  | {took} |")
    print()
    every = best[f"urlkit parents -j {cores}"]
    write = best["cat of the output to the sink (write limit)"]
    null = best[f"urlkit parents -j {cores}, stdout /dev/null (no write)"]
    print(f"all cores: {one / every:.2f}x -j 1 (target 8x), where separate processes reach "
          f"{one / best[separate]:.2f}x; output at {every / write:.2f}x the time of cat writing it (target 3x)")
    print(f"without the write: {best[separate_null] / null:.2f} of the separate processes' rate (target 0.95); "
          f"with it: {best[separate] / every:.2f}, where cat writing the output alone takes "
          f"{write / best[separate]:.2f}x the separate processes' time")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
