#!/usr/bin/env python3
"""`urlkit get` over a set of templates: URLs per second with -j 1 and
instructions per URL, optionally against a second build of urlkit.

    bench/get_templates.py path/to/urlkit [--baseline OTHER_URLKIT] [--urls N]

The URLs are those of bench/parents_vs_python.py (N generated ones,
default 1,000,000, read from stdin). Each template runs three times per
build, the builds in turn, and the fastest run counts; instructions are counted
by callgrind over the first tenth of the URLs, which holds still where
wall time drifts. With --baseline, templates that the baseline does not
know (a usage error there) get no figure for it, and the outputs of the
two builds must be identical for the others. Exits 1 when they differ.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from parents_vs_python import generate, same_file, wall
from urlkit_instructions import instructions

TEMPLATES = [
    "{protocol}://{host}{path}",
    "{host}",
    "{url}",
    "{protocol}|{username}|{password}|{host}|{port}|{path}|{document}|{params}|{bookmark}",
    "{query:q} {decoded:path}",
    "{protocol}://{host}{:port}{path}",
    "{origin}{path}",
    "{authority} {segment:-1}",
    "{url:noquery}",
    "{host:ascii}",
    "{domain} {tld}",
]


def knows(urlkit, template):
    return subprocess.run([urlkit, "get", template, "http://h/"], capture_output=True).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--baseline")
    parser.add_argument("--urls", type=int, default=1_000_000)
    args = parser.parse_args()
    builds = [("urlkit", args.urlkit)] + ([("baseline", args.baseline)] if args.baseline else [])
    counting = shutil.which("valgrind") is not None
    differ = False
    with tempfile.TemporaryDirectory() as tmp:
        big, small = os.path.join(tmp, "urls.txt"), os.path.join(tmp, "urls-tenth.txt")
        generate(big, args.urls)
        generate(small, args.urls // 10)
        print(f"urls: {args.urls}; -j 1, fastest of 3; instructions per URL over {args.urls // 10} URLs")
        print("| template | " + " | ".join(f"{name} M URLs/s | {name} instr/URL" for name, _ in builds) + " |")
        print("|---|" + "---:|---:|" * len(builds))
        for template in TEMPLATES:
            known = [(name, exe) for name, exe in builds if knows(exe, template)]
            row = {}
            for name, exe in known:
                out = os.path.join(tmp, name + ".out")
                wall([exe, "get", "-j", "1", template], big, out)  # warms the page cache
                row[name] = [float("inf"), None, out]
            for _ in range(3):  # the builds in turn, so that a drift touches both
                for name, exe in known:
                    seconds = wall([exe, "get", "-j", "1", template], big, row[name][2])
                    row[name][0] = min(row[name][0], seconds)
            if counting:
                for name, exe in known:
                    row[name][1] = instructions(exe, ["get", template], small, tmp)
            if len(row) == 2 and not same_file(row["urlkit"][2], row["baseline"][2]):
                print(f"outputs differ for {template!r}", file=sys.stderr)
                differ = True
            cells = []
            for name, _ in builds:
                if name in row:
                    seconds, ir, _ = row[name]
                    count = f"{ir / (args.urls // 10):.0f}" if ir else "n/a"
                    cells += [f"{args.urls / seconds / 1e6:.2f}", count]
                else:
                    cells += ["", ""]
            shown = template.replace("|", "\\|")  # a cell of the Markdown table
            print(f"| `{shown}` | " + " | ".join(cells) + " |")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
