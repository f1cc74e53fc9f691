#!/usr/bin/env python3
"""`urlkit normalize`, `resolve` and `edit --drop-query` against `get`, in
URLs per second, with -j 1, 2, 4, 8 and all cores.

    bench/commands.py path/to/urlkit [--urls N] [--repetitions R] [--instructions N]

The URLs are those of bench/parents_vs_python.py (default 1,000,000), in a
temporary file read from stdin; each command writes to a file beside it.
resolve reads references made from the same URLs, a fifth each of five
kinds (a path, a relative path with "..", a protocol-relative URL, a query
and the URL itself), against one base. Each row is the fastest of R
interleaved runs (default 5). Every command's output with more jobs must
be the bytes of its -j 1 output; exits 1 otherwise.

The table gives each command's URLs per second, its share of get's at the
same number of jobs (the aim: at least 0.5), and its speed-up over its own
-j 1 beside get's. With --instructions N, callgrind also counts the
instructions per URL of each command at -j 1 over the first N URLs: a
figure that holds still where wall time on a shared machine drifts.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from parents_vs_python import GET_TEMPLATE, generate, same_file, wall  # noqa: E402

BASE = "https://www.example.com/docs/guide/index.html"
COMMANDS = [
    ("get", ["get", GET_TEMPLATE], "urls"),
    ("normalize", ["normalize"], "urls"),
    ("resolve", ["resolve", BASE], "refs"),
    ("edit --drop-query", ["edit", "--drop-query", "utm_*", "--drop-query", "page"], "urls"),
]


def references(urls_path, refs_path):
    """Relative references made from the URLs, five kinds in turn."""
    with open(urls_path, encoding="utf-8") as f, open(refs_path, "w", encoding="utf-8", newline="\n") as out:
        for i, line in enumerate(f):
            url = line.rstrip("\n")
            rest = url.split("://", 1)[1] if "://" in url else url
            path = "/" + rest.split("/", 1)[1] if "/" in rest else "/"
            kind = i % 5
            if kind == 0:
                ref = path
            elif kind == 1:
                ref = "../" + path.lstrip("/")
            elif kind == 2:
                ref = "//" + rest
            elif kind == 3:
                ref = "?" + path.rsplit("?", 1)[-1] if "?" in path else "?q=" + str(i)
            else:
                ref = url
            out.write(ref + "\n")


def instructions(urlkit, args, stdin_path, count):
    """Instructions per input of one -j 1 run under callgrind."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "cg.out")
        with open(stdin_path, "rb") as stdin:
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", urlkit] + args +
                           ["-j", "1"], stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
        with open(out) as f:
            for line in f:
                if line.startswith(("totals:", "summary:")):
                    return int(line.split()[1]) / count
    return float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--instructions", type=int, default=0, metavar="N")
    args = parser.parse_args()
    cores = os.cpu_count() or 1
    jobs = sorted({1, 2, 4, 8, cores})

    with tempfile.TemporaryDirectory() as tmp:
        inputs = {"urls": os.path.join(tmp, "urls.txt"), "refs": os.path.join(tmp, "refs.txt")}
        generate(inputs["urls"], args.urls)
        references(inputs["urls"], inputs["refs"])
        sink = os.path.join(tmp, "out.txt")
        reference = {}
        for name, command, source in COMMANDS:
            reference[name] = os.path.join(tmp, name.replace(" ", "_") + ".ref")
            wall([args.urlkit] + command + ["-j", "1"], inputs[source], reference[name])  # and warms the cache

        rows = [(name, j, [args.urlkit] + command + ["-j", str(j)], inputs[source])
                for name, command, source in COMMANDS for j in jobs]
        best = {(name, j): float("inf") for name, j, *_ in rows}
        identical = True
        for _ in range(args.repetitions):
            for name, j, command, stdin_path in rows:
                best[name, j] = min(best[name, j], wall(command, stdin_path, sink))
                identical = identical and same_file(sink, reference[name])

        counts = {}
        if args.instructions and shutil.which("valgrind"):
            for key, path in list(inputs.items()):
                sample = path + ".sample"
                with open(path, "rb") as f, open(sample, "wb") as out:
                    for _, line in zip(range(args.instructions), f):
                        out.write(line)
                inputs[key + ".sample"] = sample
            for name, command, source in COMMANDS:
                counts[name] = instructions(args.urlkit, command, inputs[source + ".sample"], args.instructions)

    print(f"urls: {args.urls}, {cores} cores; outputs with more jobs identical to -j 1: {identical}")
    print()
    print("| command | -j | seconds | M URLs/s | x get | x own -j 1 | get x -j 1 |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, j, *_ in rows:
        s, get = best[name, j], best["get", j]
        print(f"| {name} | {j} | {s:.3f} | {args.urls / s / 1e6:.2f} | {get / s:.2f} | "
              f"{best[name, 1] / s:.2f} | {best['get', 1] / get:.2f} |")
    if counts:
        print()
        print(f"instructions per URL at -j 1 (callgrind, first {args.instructions} URLs, start-up included):")
        for name, _, _ in COMMANDS:
            print(f"  {name}: {counts[name]:.0f}")
    worst = min(best["get", j] / best[name, j] for name, _, _ in COMMANDS for j in jobs)
    print()
    print(f"slowest share of get's URLs per second: {worst:.2f} (aim: at least 0.5)")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
