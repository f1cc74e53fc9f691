#!/usr/bin/env python3
"""`urlkit parents`, `get` and `parse` against the same jobs in plain
Python: bench/parents.py, and bench/fields.py for get and parse.

    bench/parents_vs_python.py path/to/urlkit [--urls N]

Writes N generated URLs (default 1,000,000) to a temporary file, runs both
programs of each job on it from stdin, checks that their outputs are
identical, and reports wall time, the speed ratio and each program's peak
resident memory. urlkit runs with -j 1: one core against Python's one.
urlkit parents runs a second time on a tenth of the input: equal peaks
show that its memory does not grow with the input.
get and parse are also given as a share of the URLs per second of
parents. Exits 1 when any outputs differ.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GET_TEMPLATE = "{protocol}://{host}{path}"  # docs/urlkit.md's example: drop documents and queries

SCHEMES = ["https", "https", "https", "http", "ftp", "HTTP"]
HOSTS = ["www.example.com", "docs.example.org", "cdn.static-files.net", "shop.example.co.jp",
         "api.service.io:8443", "user:pw@files.example.net", "[2001:db8::1]", "news.example.de"]
WORDS = ["images", "2024", "products", "en-us", "docs", "static", "css", "js", "article",
         "category", "uploads", "v2", "search", "assets", "wiki", "Main_Page", "index",
         "caf\u00e9", "\u6771\u4eac", "a\\b"]
DOCS = ["index.html", "page.htm", "logo.png", "app.min.js", "style.css", "report.pdf", "",
        "view.php"]
TAILS = ["", "", "", "?id=42", "?q=url+parser&page=2", "?next=/a/b/c", "#section-3",
         "#top/x"]


def generate(path, count):
    rng = random.Random(20261221)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for _ in range(count):
            url = rng.choice(SCHEMES) + "://" + rng.choice(HOSTS) + "/"
            url += "".join(rng.choice(WORDS) + "/" for _ in range(rng.randrange(6)))
            f.write(url + rng.choice(DOCS) + rng.choice(TAILS) + "\n")


def wall(command, stdin_path, stdout_path):
    """Wall seconds of one run of command, stdin and stdout from and to
    the files; exits when it fails."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        status = subprocess.run(command, stdin=stdin, stdout=stdout).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{os.path.basename(sys.argv[0])}: {' '.join(command)} failed")
    return seconds


def run(command, stdin_path, stdout_path):
    """Wall seconds and peak resident KiB (None when unknown) of one run.

    The peak comes from GNU time: a child forked straight from this
    Python process would report Python's own pages as its peak."""
    gnu_time = shutil.which("time", path="/usr/bin:/bin")
    with tempfile.NamedTemporaryFile("r") as peak:
        wrapped = [gnu_time, "-f", "%M", "-o", peak.name] + command if gnu_time else command
        seconds = wall(wrapped, stdin_path, stdout_path)
        text = peak.read().strip()
    return seconds, int(text.splitlines()[-1]) if gnu_time and text else None


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("urlkit")
    parser.add_argument("--urls", type=int, default=1_000_000)
    args = parser.parse_args()
    python = [sys.executable, os.path.join(HERE, "parents.py")]
    urlkit = [args.urlkit, "parents", "-j", "1"]
    fields = [sys.executable, os.path.join(HERE, "fields.py")]
    others = [("get", ["get", GET_TEMPLATE]), ("parse", ["parse"])]  # with -j 1 too

    with tempfile.TemporaryDirectory() as tmp:
        big, small = os.path.join(tmp, "urls.txt"), os.path.join(tmp, "urls-tenth.txt")
        generate(big, args.urls)
        generate(small, args.urls // 10)
        out_kit, out_py = os.path.join(tmp, "urlkit.out"), os.path.join(tmp, "python.out")

        run(urlkit, big, out_kit)  # warm the page cache
        kit_wall, kit_rss = min(run(urlkit, big, out_kit) for _ in range(3))  # fastest of 3
        py_wall, py_rss = run(python, big, out_py)
        _, kit_rss_small = run(urlkit, small, out_kit + ".small")
        identical = same_file(out_kit, out_py)
        lines = sum(1 for _ in open(out_kit, "rb"))

        rows = []  # name, urlkit wall, Python wall, identical
        for name, job in others:
            kit_job = [args.urlkit] + job + ["-j", "1"]
            run(kit_job, big, out_kit)
            job_wall, _ = min(run(kit_job, big, out_kit) for _ in range(3))
            job_py, _ = run(fields + job, big, out_py)
            rows.append((name, job_wall, job_py, same_file(out_kit, out_py)))

    def kib(value):
        return "n/a (no GNU time)" if value is None else f"{value} KiB"

    print(f"urls: {args.urls}, output lines: {lines}, outputs identical: {identical}")
    print(f"urlkit parents: {kit_wall:.3f} s, {args.urls / kit_wall / 1e6:.2f} M URLs/s, "
          f"peak RSS {kib(kit_rss)} ({kib(kit_rss_small)} on a tenth of the input)")
    print(f"parents.py:     {py_wall:.3f} s, peak RSS {kib(py_rss)}")
    print(f"urlkit is {py_wall / kit_wall:.1f}x faster")
    for name, job_wall, job_py, same in rows:
        label = " ".join([name] + ([repr(GET_TEMPLATE)] if name == "get" else []))
        print(f"urlkit {label}: {job_wall:.3f} s, {args.urls / job_wall / 1e6:.2f} M URLs/s "
              f"({kit_wall / job_wall:.2f} of parents' rate); fields.py {name}: {job_py:.3f} s, "
              f"urlkit is {job_py / job_wall:.1f}x faster; outputs identical: {same}")
    return 0 if identical and all(row[3] for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
