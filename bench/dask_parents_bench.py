#!/usr/bin/python3
"""examples/dask_parents.py on local clusters of 1, 2, 4, 8 and one worker
process per core over one file, against `urlkit parents -j N` with the
same N on the same file, and what the cluster costs per URL.

    PYTHONPATH=build/bench/python bench/dask_parents_bench.py path/to/urlkit [--urls N] [--repetitions R]

Generates N URLs (default 1,000,000) as bench/parents_vs_python.py does,
into one file. Each cluster is started (the time given apart) and warmed
up with one small file, so that every worker has imported the package;
then R times in turn (default 3; the fastest counts) urlkit reads the file
as its stdin with -j N, and list_files lists it in the example's default
blocks, from the client's call until the output file is written. Beside
the one-worker runs, the same blocks are listed one after the other in
this process, without a cluster: the Python work of a worker. Core time
per URL is wall x N / URLs; the client's CPU time (this process, where
LocalCluster's scheduler runs too) is the part that does not spread.
Exits 1 when an output is not urlkit's.
"""
import argparse
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "examples"))

import dask_parents  # noqa: E402  (examples/dask_parents.py)
from parents_vs_python import generate, same_file, wall  # noqa: E402


def in_process(path, blocksize):
    """Wall seconds of the example's blocks of path listed in this process
    in turn, the listing joined and written as the client would."""
    size = os.path.getsize(path)
    start = time.perf_counter()
    with open(path, "rb") as f, open(os.devnull, "wb") as out:
        for begin in range(0, size, blocksize):
            listing, _, _ = dask_parents.list_lines(dask_parents.read_block(f, begin, min(begin + blocksize, size),
                                                                            size))
            out.write(listing)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    cores = os.cpu_count() or 1
    counts = sorted({n for n in (1, 2, 4, 8) if n <= cores} | {cores})

    from distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as tmp:
        urls = os.path.join(tmp, "urls.txt")
        generate(urls, args.urls)
        expected, sink = os.path.join(tmp, "urlkit.out"), os.path.join(tmp, "kit.out")
        wall([args.urlkit, "parents", "-j", "1"], urls, expected)  # and warms the page cache
        warm_dir = os.path.join(tmp, "warm")
        os.makedirs(warm_dir)
        warm = os.path.join(warm_dir, "warm.txt")
        with open(urls, "rb") as f, open(warm, "wb") as w:
            w.writelines(line for _, line in zip(range(1000), f))
        in_bytes, out_bytes = os.path.getsize(urls), os.path.getsize(expected)

        identical = True
        rows = []  # workers, urlkit s, dask s, client CPU s, cluster start s, block size, in-process s
        for n in counts:
            out = os.path.join(tmp, f"out-{n}")
            os.makedirs(out)
            size = dask_parents.default_blocksize(in_bytes, n)
            began = time.perf_counter()
            with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None) as cluster, Client(cluster) as client:
                dask_parents.list_files(client, [warm], warm_dir)
                started = time.perf_counter() - began
                kit = dask = cpu = alone = float("inf")
                # Interleaved, so that a change in the machine's load hits all three alike.
                for _ in range(args.repetitions):
                    kit = min(kit, wall([args.urlkit, "parents", "-j", str(n)], urls, sink))
                    identical &= same_file(sink, expected)
                    start, start_cpu = time.perf_counter(), time.process_time()
                    listed, errors = dask_parents.list_files(client, [urls], out)
                    seconds = time.perf_counter() - start
                    if seconds < dask:
                        dask, cpu = seconds, time.process_time() - start_cpu
                    identical &= not errors and listed == args.urls and same_file(
                        os.path.join(out, "urls.txt"), expected)
                    if n == 1:
                        alone = min(alone, in_process(urls, size))
            rows.append((n, kit, dask, cpu, started, size, alone))

    per_url = 1e9 / args.urls
    print(f"urls: {args.urls} in one file, {in_bytes / 1e6:.1f} MB in, {out_bytes / 1e6:.1f} MB out; "
          f"{cores} CPUs; fastest of {args.repetitions} interleaved runs; outputs identical to urlkit's: {identical}")
    print()
    print("| N = workers = jobs | urlkit -j N s | dask s | dask / urlkit | dask M URLs/s | blocks "
          "| cluster start s | core ns/URL urlkit | core ns/URL dask | client CPU ns/URL |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n, kit, dask, cpu, started, size, _ in rows:
        print(f"| {n} | {kit:.3f} | {dask:.3f} | {dask / kit:.1f} | {args.urls / dask / 1e6:.2f} "
              f"| {-(-in_bytes // size)} x {size / (1 << 20):.1f} MiB | {started:.1f} | {kit * n * per_url:.0f} "
              f"| {dask * n * per_url:.0f} | {cpu * per_url:.0f} |")
    print()
    _, kit, dask, _, _, _, alone = rows[0]
    print(f"one worker: {dask * per_url:.0f} ns per URL, of which {alone * per_url:.0f} the same blocks listed in "
          f"this process without a cluster, so {(dask - alone) * per_url:.0f} the cluster's (tasks, part files, "
          f"the client's appending); urlkit -j 1: {kit * per_url:.0f} ns")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
