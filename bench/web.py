#!/usr/bin/env python3
"""The web page's figures: the size of its module, how soon the page can
work after it starts loading from loopback, and the rate of a listing in
its worker against `urlkit parents -j 1` on the same URLs.

    bench/web.py build/web path/to/urlkit [--corpus kasztp.txt] [--repetitions R]

The corpus defaults to kasztp.txt of the shared URL corpus beside the
project. Each rate is the best of R runs (default 7). urlkit's time is
also given less its start-up (the same command on no input), so that the
comparison does not flatter the page. The listing in the worker is timed
in the page, from posting the job to the worker's last message, results
included; the worker's own time is given beside it. Ready is the page's
own clock from the start of navigation to the worker's word that the
module is loaded: cold with a new profile each time, warm on reloads.
Targets: module at most 300 KB, ready within 1 s, at least a third of
urlkit's rate less its start-up; the table says which are met. Times drift
with the machine's load, so only a module over its size or a listing that
differs from urlkit's makes it exit 1.
"""
import argparse
import gzip
import pathlib
import re
import statistics
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
sys.path.insert(0, str(HERE))
from browser import Browser, Server  # noqa: E402
from parents_vs_python import wall  # noqa: E402

# Runs the job in a worker of its own and resolves with [ms in the page,
# ms in the worker, records, the listing's length, the listing itself on
# the first run only].
LIST_IN_WORKER = """
const [text, keep, done] = arguments;
const worker = window.benchWorker ||= new Worker("worker.js", { type: "module" });
const ready = window.benchReady ||= new Promise((resolve) => {
  worker.addEventListener("message", (e) => e.data.ready && resolve(), { once: false });
});
ready.then(() => {
  const id = Math.random();
  const pieces = [];
  const started = performance.now();
  worker.onmessage = (e) => {
    if (e.data.id !== id) return;
    if (!e.data.end) { pieces.push(e.data.text); return; }
    const page = performance.now() - started;
    const listing = pieces.join("");
    done([page, e.data.ms, e.data.records, listing.length, keep ? listing : null]);
  };
  worker.postMessage({ id, job: "parents", text, strict: false });
});
"""


def met(ok):
    return "met" if ok else "missed"


def ready_ms(browser, url):
    d = browser.driver
    d.get(url)
    end = time.monotonic() + 30
    while d.execute_script("return document.documentElement.dataset.ready") != "true":
        if time.monotonic() > end:
            sys.exit("web.py: the page did not get ready")
        time.sleep(0.01)
    return d.execute_script("return window.urllistReadyAt")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web", type=pathlib.Path)
    parser.add_argument("urlkit")
    parser.add_argument("--corpus", type=pathlib.Path,
                        default=ROOT.parent / "shared" / "data" / "urls" / "kasztp.txt")
    parser.add_argument("--repetitions", type=int, default=7)
    args = parser.parse_args()
    if not args.corpus.is_file():
        print(f"web.py: no corpus {args.corpus}: skipped", file=sys.stderr)
        return 0
    raw = args.corpus.read_bytes()
    text = raw.decode("utf-8")
    records = len(re.findall(r"\r\n|\r|\n", text)) + (not re.search(r"[\r\n]$", text) and text != "")
    failed = False

    print("| web page | figure | target |")
    print("| --- | ---: | --- |")
    module = sum((args.web / name).stat().st_size for name in ("urllist.wasm", "urllist.js"))
    packed = sum(len(gzip.compress((args.web / name).read_bytes(), 9)) for name in ("urllist.wasm", "urllist.js"))
    page = sum(p.stat().st_size for p in args.web.iterdir() if p.is_file())
    failed |= module > 300_000
    print(f"| urllist.wasm + urllist.js | {module / 1000:.1f} KB ({packed / 1000:.1f} KB gzip -9) "
          f"| at most 300 KB: {met(module <= 300_000)} |")
    print(f"| the whole page, all files | {page / 1000:.1f} KB | |")

    server = Server(args.web)
    tmp = tempfile.TemporaryDirectory()
    try:
        cold = []
        for _ in range(args.repetitions):
            b = Browser()
            try:
                cold.append(ready_ms(b, server.url))
            finally:
                b.close()
        b = Browser()
        try:
            ready_ms(b, server.url)
            warm = [ready_ms(b, server.url) for _ in range(args.repetitions)]
            print(f"| ready from loopback, cold (new profile) | median {statistics.median(cold):.0f} ms, "
                  f"slowest {max(cold):.0f} ms | within 1 s: {met(max(cold) <= 1000)} |")
            print(f"| ready from loopback, reload | median {statistics.median(warm):.0f} ms, "
                  f"slowest {max(warm):.0f} ms | |")

            # The worker's runs and urlkit's in turn, so that both meet the
            # same load of the machine.
            source = pathlib.Path(tmp.name) / "urls.txt"
            source.write_bytes(raw)
            empty = pathlib.Path(tmp.name) / "empty.txt"
            empty.write_bytes(b"")
            sink = pathlib.Path(tmp.name) / "out.txt"
            command = [args.urlkit, "parents", "-j", "1", "-"]
            d = b.driver
            d.set_script_timeout(120)
            runs, native, start_up = [], [], []
            for i in range(args.repetitions):
                runs.append(d.execute_async_script(LIST_IN_WORKER, text, i == 0))
                native.append(wall(command, source, sink))
                start_up.append(wall(command, empty, sink))
            wall(command, source, sink)
            expected = sink.read_bytes().decode("utf-8")
        finally:
            b.close()
    finally:
        server.close()
        tmp.cleanup()
    native = min(native)
    start_up = min(start_up)

    if runs[0][4] != expected:
        print("web.py: the worker's listing differs from urlkit's", file=sys.stderr)
        failed = True
    in_page = min(r[0] for r in runs) / 1000
    in_worker = min(r[1] for r in runs) / 1000
    rate = records / in_page
    native_rate = records / native
    bare_rate = records / max(native - start_up, 1e-9)
    print(f"| urlkit parents -j 1, {records:,} URLs | {native * 1000:.1f} ms, {native_rate / 1e6:.2f} M URLs/s; "
          f"less {start_up * 1000:.1f} ms start-up: {bare_rate / 1e6:.2f} M URLs/s | |")
    print(f"| the same in the page's worker, results back in the page | {in_page * 1000:.1f} ms, "
          f"{rate / 1e6:.2f} M URLs/s: {rate / bare_rate:.2f} of urlkit's rate less start-up, "
          f"{rate / native_rate:.2f} of its whole run | at least 1/3: {met(rate >= bare_rate / 3)} |")
    print(f"| of that, in the worker itself | {in_worker * 1000:.1f} ms | |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
