#!/usr/bin/env python3
"""Instructions per URL of whole `urlkit` runs under callgrind: start-up,
reading, the work and the writing, all that a user of the program pays.

    bench/urlkit_instructions.py path/to/urlkit [--urls N] [--corpus FILE]

Runs `parents`, `get '{protocol}://{host}{path}'` and `parse`, each with
-j 1 from stdin, over the N URLs of bench/parents_vs_python.py (default
1,000,000) and, with --corpus, over that file too; the three commands of
an input run side by side. Prints a Markdown table of instructions per
input line.
"""
import argparse
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from parents_vs_python import GET_TEMPLATE, generate  # noqa: E402

COMMANDS = [("parents", ["parents"]), ("get", ["get", GET_TEMPLATE]), ("parse", ["parse"])]


def instructions(urlkit, job, path, tmp):
    """Instructions of one run of urlkit JOB -j 1 with stdin from path."""
    out = tempfile.NamedTemporaryFile(dir=tmp, suffix=".callgrind", delete=False).name
    with open(path, "rb") as stdin:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        urlkit] + job + ["-j", "1"],
                       stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    sys.exit(f"{os.path.basename(sys.argv[0])}: no total in callgrind's output")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    parser.add_argument("--corpus", help="a file of URLs, one per line, counted as well")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        inputs = [(f"{args.urls} generated URLs", os.path.join(tmp, "urls.txt"))]
        generate(inputs[0][1], args.urls)
        if args.corpus:
            inputs.append((os.path.basename(args.corpus), args.corpus))
        columns = []
        for _, path in inputs:
            with open(path, "rb") as f:
                lines = sum(1 for _ in f)
            with ThreadPoolExecutor(len(COMMANDS)) as pool:
                counts = pool.map(lambda c: instructions(args.urlkit, c[1], path, tmp), COMMANDS)
                columns.append([count / lines for count in counts])
    print("| urlkit ... -j 1, whole process | " + " | ".join(name for name, _ in inputs) + " |")
    print("|---|" + "---:|" * len(inputs))
    for row, (name, job) in enumerate(COMMANDS):
        shown = " ".join([name] + ([f"'{GET_TEMPLATE}'"] if name == "get" else []))
        print(f"| {shown} | " + " | ".join(f"{column[row]:,.0f}" for column in columns) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
