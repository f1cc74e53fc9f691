#!/usr/bin/python3
"""examples/dask_parents.py on a local cluster of 1, 2 and 4 worker
processes, against `urlkit parents -j 1` alone, in URLs per second.

    PYTHONPATH=build/bench/python bench/dask_parents_bench.py path/to/urlkit [--urls N] [--files F]

Generates N URLs (default 1,000,000) as bench/parents_vs_python.py does,
split into F files (default 8), the partitions. urlkit lists the whole
set from one file (the fastest of three runs). Each cluster is started
first and warmed up with one small file (so that every worker has imported
the package); the time is that of list_files over all partitions, from
the client's call until every output file is written. Exits 1 when the
outputs are not urlkit's.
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
import parents_vs_python  # noqa: E402

WORKERS = (1, 2, 4)


def urlkit_time(urlkit, source, target):
    """The fastest of three runs of urlkit parents on one core."""
    return min(parents_vs_python.wall([urlkit, "parents", "-j", "1"], source, target) for _ in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    parser.add_argument("--files", type=int, default=8)
    args = parser.parse_args()

    from distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as tmp:
        whole = os.path.join(tmp, "urls.txt")
        parents_vs_python.generate(whole, args.urls)
        with open(whole, "rb") as f:
            lines = f.read().split(b"\n")[:-1]
        step = -(-len(lines) // args.files)
        inputs = []
        for i in range(args.files):
            path = os.path.join(tmp, f"part-{i:03}.txt")
            with open(path, "wb") as f:
                f.write(b"".join(line + b"\n" for line in lines[i * step:(i + 1) * step]))
            inputs.append(path)
        warm = os.path.join(tmp, "warm", "warm.txt")
        os.makedirs(os.path.dirname(warm))
        with open(warm, "wb") as f:
            f.write(b"".join(line + b"\n" for line in lines[:1000]))

        expected = os.path.join(tmp, "urlkit.out")
        kit = urlkit_time(args.urlkit, whole, expected)
        with open(expected, "rb") as f:
            expected_bytes = f.read()
        print(f"urls: {len(lines)} in {args.files} files; {os.cpu_count()} CPUs")
        print(f"urlkit parents -j 1 (one process, one file): {kit:.3f} s, {len(lines) / kit / 1e6:.2f} M URLs/s")

        identical = True
        for n in WORKERS:
            out = os.path.join(tmp, f"out-{n}")
            os.makedirs(out)
            with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None) as cluster, Client(cluster) as client:
                dask_parents.list_files(client, [warm], os.path.join(tmp, "warm"))
                start = time.perf_counter()
                urls, errors = dask_parents.list_files(client, inputs, out)
                wall = time.perf_counter() - start
            pieces = []
            for path in inputs:
                with open(os.path.join(out, os.path.basename(path)), "rb") as f:
                    pieces.append(f.read())
            same = not errors and urls == len(lines) and b"\n".join(pieces) == expected_bytes
            identical &= same
            print(f"dask, {n} worker{'s' if n > 1 else ' '}: {wall:.3f} s, {urls / wall / 1e6:.2f} M URLs/s, "
                  f"{kit / wall:.2f} of urlkit's rate, outputs identical: {same}")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
