#!/usr/bin/python3
"""urllist.parse and urllist.URL against Python's own urllib.parse.urlsplit,
one call per URL from a Python loop, with the fields read.

    PYTHONPATH=build/bench/python bench/module_fields.py [--urls N] [--repetitions R]
    PYTHONPATH=build/bench/python bench/module_fields.py --instructions [--urls N]

Generates N URLs (default 200,000; 20,000 with --instructions) as
bench/parents_vs_python.py does, and runs each job over all of them:

  urlsplit + attributes  urlsplit(u), then .scheme .netloc .path .query
                         .fragment .username .password .hostname .port
  parse                  urllist.parse(u), the dict made and dropped
  parse + values         the same, then its nine fields, ipVersion and query
  URL + attributes       urllist.URL(u), then its nine fields, ip_version
                         and query

Times come from interleaved repetitions (the jobs in a new random order
each round; the fastest run of each counts), so that a drift of the
machine falls on every job alike. With --instructions each job instead
runs under callgrind (valgrind), in a child process, once with one pass
over the URLs and once with two: the difference is one pass's count
without the start-up, the generation of the URLs and the first pass's
warm-up, and divided by N it is the count per URL, which holds still
where times drift.

Reports each job against urlsplit and the targets: parse at most 0.15
times urlsplit's count and at most 6,000 instructions per URL, URL with
its attributes read no slower than parse. Exits 1 when URL's attributes
and parse's values differ for any URL.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import parents_vs_python  # noqa: E402
import urllist  # noqa: E402

PARSE_SHARE, PARSE_INSTRUCTIONS = 0.15, 6000
FIELDS = ["protocol", "username", "password", "host", "port", "path", "document", "params", "bookmark"]


def urlsplit_job(urls):
    split = urllib.parse.urlsplit
    for u in urls:
        r = split(u)
        r.scheme, r.netloc, r.path, r.query, r.fragment, r.username, r.password, r.hostname, r.port


def parse_job(urls):
    parse = urllist.parse
    for u in urls:
        parse(u)


def parse_values_job(urls):
    parse = urllist.parse
    for u in urls:
        d = parse(u)
        d["protocol"], d["username"], d["password"], d["host"], d["port"], d["path"], d["document"]
        d["params"], d["bookmark"], d["ipVersion"], d["query"]


def url_job(urls):
    make = urllist.URL
    for u in urls:
        x = make(u)
        x.protocol, x.username, x.password, x.host, x.port, x.path, x.document
        x.params, x.bookmark, x.ip_version, x.query


JOBS = {
    "urlsplit + attributes": urlsplit_job,
    "parse": parse_job,
    "parse + values": parse_values_job,
    "URL + attributes": url_job,
}


def generated(count):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "urls.txt")
        parents_vs_python.generate(path, count)
        with open(path, encoding="utf-8", newline="\n") as f:
            return f.read().split("\n")[:-1]


def disagreements(urls):
    """The URLs whose URL attributes differ from parse's values, as texts."""
    found = []
    for u in urls:
        fields, url = urllist.parse(u), urllist.URL(u)
        ours = [getattr(url, k) for k in FIELDS] + [url.ip_version]
        theirs = [fields[k] for k in FIELDS] + [fields["ipVersion"]]
        if ours != theirs:
            found.append(f"{u!r}: URL gives {ours}, parse {theirs}")
    return found


def times(urls, repetitions):
    """The fastest seconds of each job over interleaved repetitions."""
    best = dict.fromkeys(JOBS, float("inf"))
    rng = random.Random(7)
    for name, job in JOBS.items():  # warm-up, not counted
        job(urls[:1000])
    for _ in range(repetitions):
        order = list(JOBS)
        rng.shuffle(order)
        for name in order:
            start = time.perf_counter()
            JOBS[name](urls)
            best[name] = min(best[name], time.perf_counter() - start)
    return best


def instructions(count):
    """Instructions per URL of each job, by callgrind runs of one and two passes."""
    counts = {}
    env = dict(os.environ, PYTHONHASHSEED="0")
    with tempfile.TemporaryDirectory() as tmp:
        for name in JOBS:
            totals = []
            for passes in (1, 2):
                out = os.path.join(tmp, "callgrind.out")
                subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", sys.executable,
                                os.path.abspath(__file__), "--child", name, "--passes", str(passes),
                                "--urls", str(count)], env=env, check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                with open(out, encoding="utf-8") as f:
                    found = re.search(r"^(?:totals|summary): *(\d+)", f.read(), re.MULTILINE)
                totals.append(int(found.group(1)))
                os.remove(out)
            counts[name] = (totals[1] - totals[0]) / count
    return counts


def report(label, figures, unit, fmt):
    base = figures["urlsplit + attributes"]
    print(f"{label}:")
    for name, value in figures.items():
        print(f"  {name:22} {fmt(value)} {unit}, {value / base:.3f} of urlsplit's")
    parse, url = figures["parse"], figures["URL + attributes"]
    share = parse / base
    verdicts = [f"parse at {share:.3f} of urlsplit's "
                f"(target {PARSE_SHARE}: {'met' if share <= PARSE_SHARE else 'missed'})"]
    if unit == "instructions per URL":
        verdicts.append(f"parse at {parse:,.0f} (target {PARSE_INSTRUCTIONS:,}: "
                        f"{'met' if parse <= PARSE_INSTRUCTIONS else 'missed'})")
    verdicts.append(f"URL + attributes at {url / parse:.2f} of parse (target 1: {'met' if url <= parse else 'missed'})")
    for v in verdicts:
        print(f"  {v}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--urls", type=int)
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--child", choices=list(JOBS), help=argparse.SUPPRESS)
    parser.add_argument("--passes", type=int, default=1, help=argparse.SUPPRESS)
    args = parser.parse_args()
    count = args.urls or (20_000 if args.instructions or args.child else 200_000)
    urls = generated(count)
    if args.child:
        for _ in range(args.passes):
            JOBS[args.child](urls)
        return 0

    wrong = disagreements(urls)
    for w in wrong[:10]:
        print("differs:", w)
    print(f"urls: {len(urls)}, URL's attributes equal to parse's values: {not wrong}")
    if args.instructions:
        report("instructions (callgrind, one pass)", instructions(count), "instructions per URL",
               lambda v: f"{v:8,.0f}")
    else:
        best = times(urls, args.repetitions)
        report(f"times (fastest of {args.repetitions} interleaved runs)",
               {k: v / len(urls) * 1e9 for k, v in best.items()}, "ns per URL", lambda v: f"{v:8,.0f}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
