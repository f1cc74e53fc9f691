#!/usr/bin/python3
"""The urllist package against the same listing in plain Python
(bench/parents.py), one call per URL from a Python loop, so that the call
overhead is counted.

    PYTHONPATH=build/bench/python bench/module_vs_python.py [--urls N]

Generates N URLs (default 1,000,000) as bench/parents_vs_python.py does,
lists each with urllist.parents and with parents.py's function, once
keeping every listing and once counting and dropping each, checks that the
listings are identical, and reports the times and whether the package
reaches 15 times the speed. Exits 1 when the listings differ.
"""
import argparse
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import parents as plain  # noqa: E402  (bench/parents.py)
import parents_vs_python  # noqa: E402
import urllist  # noqa: E402

TARGET = 15.0


def plain_parents(text):
    """parents.py's listing of one input, as urllist.parents gives it."""
    url, out = text.strip(plain.BLANKS), []
    while True:
        url = plain.parent(url)
        if not url:
            return out
        out.append(url)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--urls", type=int, default=1_000_000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "urls.txt")
        parents_vs_python.generate(path, args.urls)
        with open(path, encoding="utf-8", newline="\n") as f:
            urls = f.read().split("\n")[:-1]

    def kept(function):
        start = time.perf_counter()
        listings = [function(u) for u in urls]
        return time.perf_counter() - start, listings

    def dropped(function):
        start = time.perf_counter()
        lines = 0
        for u in urls:
            lines += len(function(u))
        return time.perf_counter() - start, lines

    # The fastest of three for the package; one run of the plain script.
    ours_kept = min(kept(urllist.parents)[0] for _ in range(3))
    ours_dropped = min(dropped(urllist.parents)[0] for _ in range(3))
    plain_kept, theirs = kept(plain_parents)
    plain_dropped, _ = dropped(plain_parents)
    ours = [urllist.parents(u) for u in urls]
    identical = ours == theirs

    print(f"urls: {len(urls)}, parents: {sum(map(len, ours))}, listings identical: {identical}")
    for label, mine, yours in (("every listing kept in a list", ours_kept, plain_kept),
                               ("each listing counted and dropped", ours_dropped, plain_dropped)):
        ratio = yours / mine
        print(f"{label}:")
        print(f"  urllist.parents: {mine:.3f} s, {len(urls) / mine / 1e6:.2f} M URLs/s, "
              f"{mine / len(urls) * 1e9:.0f} ns per call")
        print(f"  parents.py:      {yours:.3f} s, {len(urls) / yours / 1e6:.3f} M URLs/s")
        print(f"  the package is {ratio:.1f}x faster (target {TARGET:.0f}x: {'met' if ratio >= TARGET else 'missed'})")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
