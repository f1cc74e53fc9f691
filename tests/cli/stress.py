#!/usr/bin/env python3
"""Pathological input to urlkit: big streams, long lines, a closed stdout.

Each row of CASES names an input that is generated in the work directory
(the build tree, reused between runs, never committed), the arguments, and
what must hold: the exit status, stderr, the output (exactly, or its line
count), and a bound on the peak resident memory of the urlkit process. The
memory bounds are generous; what they catch is growth with the input, such
as a stream held in memory instead of read line by line. urlkit runs with
its default jobs, one worker per core; a case with "same_as_j1" runs again
with -j 1, and stdout and stderr must be the same bytes.

  stress.py --urlkit PATH [--emulator WINE] [--rss-slack-mb N] WORKDIR

--rss-slack-mb is added to every bound: sanitizer builds keep freed memory
in quarantine, and Wine maps its own DLLs into the process.
"""
import argparse
import hashlib
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

MIB = 1 << 20


# ---------------------------------------------------------------- inputs
#
# Each generator writes its file and returns what urlkit must print for it:
# {"lines": n, "errors": e} (counts) or {"stdout": bytes} (exact).

# One block of the big stream: ordinary URLs with every kind of line end, a
# line with NUL bytes, an empty line and one line that is not UTF-8. Each
# entry: (line bytes with {i} for a running number, line end, parents).
BLOCK = [
    (b"http://www{i}.example.com/docs/guide/index.html", b"\n", 3),
    (b"https://user:pw@cdn{i}.example.net:8443/assets/v1.2.3/img/logo.png?v={i}#top", b"\r\n", 4),
    (b"http://[2001:db8::{i}]:8080/api/v2/items/{i}?fields=id,name", b"\r", 4),
    (b"ftp://ftp.example.org/pub/linux/kernel/v6.x/linux-6.{i}.tar.xz", b"\n", 5),
    (b"file:///C:/Program%20Files/App{i}/readme.txt", b"\n", 4),
    (b"http://h/a\x00b/c{i}/d", b"\n", 3),
    (b"", b"\n", 0),
    (b"http://bad.example/\xff{i}/x", b"\n", None),  # not UTF-8: one error
    (b"  http://host/a/b/c/d/e/f/g/h/{i}.htm\t", b"\r\n", 9),
]


def big_stream(path, size):
    lines = errors = inputs = 0
    with open(path, "wb") as f:
        written = i = 0
        while written < size:
            chunk = []
            for text, end, parents in BLOCK:
                chunk.append(text.replace(b"{i}", str(i).encode()) + end)
                inputs += 1
                if parents is None:
                    errors += 1
                else:
                    lines += parents
            i += 1
            data = b"".join(chunk)
            f.write(data)
            written += len(data)
    # The listings of the inputs are separated by an empty line each.
    return {"lines": lines + inputs - 1, "errors": errors}


def long_line(path, size):
    doc = b"d" * (size // 2)
    query = b"q=" + b"v" * (size - len(doc))
    with open(path, "wb") as f:
        f.write(b"http://host/a/b/" + doc + b"?" + query + b"\n")
        f.write(b"http://k/x/y")  # and a last line without a line end
    return {"stdout": b"http://host/a/b/\nhttp://host/a/\nhttp://host/\n\nhttp://k/x/\nhttp://k/\n"}


def slashes(path, size):
    # Each parent is one "/" shorter: the output is quadratic in the line.
    with open(path, "wb") as f:
        f.write(b"http://h/" + b"/" * size + b"\n")
    return {}


def crlf_at_block_end(path, _size):
    # urlkit reads 64 KiB blocks: put the CR of a CRLF last in the first
    # block, so that its LF comes only with the next read.
    first = b"http://h/a/" + b"x" * (65535 - len(b"http://h/a/"))
    with open(path, "wb") as f:
        f.write(first + b"\r\n" + b"http://k/x/y\n")
    return {"stdout": b"http://h/a/\nhttp://h/\n\nhttp://k/x/\nhttp://k/\n"}


def deep_json(path, size):
    # A JSON value nested a million deep, as compose's input.
    depth = size // 2
    with open(path, "wb") as f:
        f.write(b'{"protocol":' + b"[" * depth + b"]" * depth + b'}\n{"protocol":"http","host":"h"}\n')
    return {}


def over_long(path, size):
    # A record longer than any limit a URL needs, between two short ones.
    with open(path, "wb") as f:
        f.write(b"http://h/a/b\n")
        for _ in range(size // MIB):
            f.write(b"x" * MIB)
        f.write(b"\r\nhttp://k/x/y\n")
    return {"stdout": b"http://h/a/\nhttp://h/\n\n\nhttp://k/x/\nhttp://k/\n"}


def multi_block(path, size):
    # Many blocks of the workers' size (128 KiB) with something in several
    # of them that a block must carry across to the next: lines that are
    # not UTF-8 every 40 KiB or so, one record longer than a block, and one
    # URL whose listing (about 4.5 MB) is longer than the 1 MiB a block's
    # results are held before they stream.
    ends = [b"\n", b"\r\n", b"\r"]
    with open(path, "wb") as f:
        written = i = 0
        while written < size:
            if i % 700 == 350:
                line = b"http://bad.example/\xe9%d/x" % i
            elif i == 20000:
                line = b"http://long.example/" + b"r" * 300000 + b"/x"
            elif i == 60000:
                line = b"http://deep.example/" + b"abcdefgh/" * 1000 + b"x"
            else:
                line = b"http://h%d.example/a/b%d/c.htm?q=%d" % (i % 97, i, i)
            data = line + ends[i % 3]
            f.write(data)
            written += len(data)
            i += 1
    return {}


def directory(path, _size):
    # A stdin that cannot be read (EISDIR) is an error, not an empty input.
    os.makedirs(path, exist_ok=True)
    return {"stdout": b""}


# ---------------------------------------------------------------- cases

CASES = [
    {"name": "100 MB of URLs on stdin stream in constant memory",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB), "args": ["parents"],
     "status": 1, "max_rss_mb": 64, "same_as_j1": True},
    # A regular file is read by the workers at offsets, each its own block;
    # a pipe by one reader for them all. Both give what -j 1 gives.
    {"name": "100 MB of URLs through a pipe stream in constant memory",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB), "args": ["parents"], "pipe": True,
     "status": 1, "max_rss_mb": 64, "same_as_j1": True},
    {"name": "100 MB of URLs as -f FILE: the errors name the file and the line",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB), "args": ["parents", "-f", "{input}"],
     "status": 1, "max_rss_mb": 64, "same_as_j1": True,
     "stderr_only": rb"urlkit: error: urls-100mb\.txt: line \d+: invalid UTF-8 at byte \d+ \[invalid-utf8\]\r?\n"},
    {"name": "100 MB of URLs: -u keeps each first occurrence in input order",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB), "args": ["parents", "-u"],
     # Nearly every line of this stream is distinct, and -u keeps them all.
     "status": 1, "max_rss_mb": 1024, "same_as_j1": True, "lines": None},
    {"name": "a 10 MB line is listed, and so is the line after it",
     "input": ("line-10mb.txt", long_line, 10 * MIB), "args": ["parents"],
     "status": 0, "stderr": b"", "max_rss_mb": 400},
    {"name": "a closed stdout ends urlkit quietly (urlkit parents < big | head -1)",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB), "args": ["parents"],
     "read_lines": 1, "status": 0, "max_rss_mb": 64,
     # The stream's lines that are not UTF-8 are reported while it runs;
     # nothing else may appear, no complaint about the closed pipe above all.
     "stderr_only": rb"urlkit: error: line \d+: invalid UTF-8 at byte \d+ \[invalid-utf8\]\r?\n"},
    {"name": "a closed stdout ends a quadratic listing of 1 MB of slashes",
     "input": ("slashes-1mb.txt", slashes, 1 * MIB), "args": ["parents"],
     "read_lines": 3, "status": 0, "stderr": b"", "max_rss_mb": 100},
    {"name": "a CRLF split across two reads is one line end",
     "input": ("crlf-at-64k.txt", crlf_at_block_end, 0), "args": ["parents"],
     "status": 0, "stderr": b"", "max_rss_mb": 64},
    # The other subcommands stream the same way and take the long line too.
    {"name": "parse prints the 10 MB line as one JSON object",
     "input": ("line-10mb.txt", long_line, 10 * MIB), "args": ["parse"],
     "lines": 2, "status": 0, "stderr": b"", "max_rss_mb": 600, "same_as_j1": True},
    {"name": "encode --url escapes the 10 MB line",
     "input": ("line-10mb.txt", long_line, 10 * MIB), "args": ["encode", "--url"],
     "lines": 2, "status": 0, "stderr": b"", "max_rss_mb": 600},
    {"name": "decode decodes the 10 MB line",
     "input": ("line-10mb.txt", long_line, 10 * MIB), "args": ["decode"],
     "lines": 2, "status": 0, "stderr": b"", "max_rss_mb": 400},
    {"name": "edit --base, --drop-query, --sort-query and --normalize take the 10 MB line",
     "input": ("line-10mb.txt", long_line, 10 * MIB),
     "args": ["edit", "--base", "http://b/c/d", "--drop-query", "x*", "--sort-query", "--normalize"],
     "lines": 2, "status": 0, "stderr": b"", "max_rss_mb": 600, "same_as_j1": True},
    {"name": "parents --depth 2 of 1 MB of slashes lists two lines at once",
     "input": ("slashes-1mb.txt", slashes, 1 * MIB), "args": ["parents", "--depth", "2"],
     "lines": 2, "status": 0, "stderr": b"", "max_rss_mb": 100},
    {"name": "100 MB of URLs through edit: constant memory, -j N as -j 1",
     "input": ("urls-100mb.txt", big_stream, 100 * MIB),
     "args": ["edit", "--normalize", "--drop-query", "v", "--append-query", "k=1"], "lines": None,
     "status": 1, "max_rss_mb": 64, "same_as_j1": True},
    {"name": "compose rejects JSON nested a million deep and composes the next line",
     "input": ("deep-2mb.json", deep_json, 2 * MIB), "args": ["compose"],
     "lines": 2, "errors": 1, "status": 1, "max_rss_mb": 400},
    # A record longer than --max-record is an error for it, and is skipped
    # to its end without being held: what is held of it stays within the
    # limit, whether a pipe brings it or the workers read it at offsets.
    {"name": "an 80 MB record is longer than the default limit: an error, and the next line runs",
     "input": ("record-80mb.txt", over_long, 80 * MIB), "args": ["parents"], "pipe": True,
     "status": 1, "stderr": b"urlkit: error: line 2: longer than 67108864 bytes (--max-record) [record-too-long]\n",
     "max_rss_mb": 400},
    {"name": "an 80 MB record of a -f file is longer than the default limit",
     "input": ("record-80mb.txt", over_long, 80 * MIB), "args": ["parents", "-f", "{input}"],
     "status": 1,
     "stderr": b"urlkit: error: record-80mb.txt: line 2: longer than 67108864 bytes (--max-record) [record-too-long]\n",
     "max_rss_mb": 400, "same_as_j1": True},
    {"name": "--max-record 1M: the 80 MB record through a pipe is skipped in constant memory",
     "input": ("record-80mb.txt", over_long, 80 * MIB), "args": ["parents", "--max-record", "1M"], "pipe": True,
     "status": 1, "stderr": b"urlkit: error: line 2: longer than 1048576 bytes (--max-record) [record-too-long]\n",
     "max_rss_mb": 64, "same_as_j1": True},
    {"name": "--max-record 1M: the 80 MB record of a -f file is skipped in constant memory",
     "input": ("record-80mb.txt", over_long, 80 * MIB), "args": ["parents", "--max-record", "1M", "-f", "{input}"],
     "status": 1,
     "stderr": b"urlkit: error: record-80mb.txt: line 2: longer than 1048576 bytes (--max-record) [record-too-long]\n",
     "max_rss_mb": 64, "same_as_j1": True},
    {"name": "a stdin that cannot be read is reported, not taken as empty",
     "input": ("a-directory", directory, 0), "args": ["parents"], "native_only": True,
     "status": 1, "stderr": b"urlkit: error: cannot read standard input [cannot-read]\n", "max_rss_mb": 64},
]


# The same multi-block input through every way in and with several -j, each
# byte for byte what -j 1 writes the same way: -j 2 leaves cores spare (a
# thread of its own writes), -j cores does not (the workers write), and
# -j cores + 3 has more workers than cores.
MULTI_BLOCK = ("multi-block-8mb.txt", multi_block, 8 * MIB)
WAYS_IN = {"-f": {"args": ["-f", "{input}"]}, "stdin from a file": {}, "a pipe": {"pipe": True}}


def make_input(workdir, source):
    """Generates the input once; a stamp holds the expectations, so a file
    left half-written by an interrupted run is made again."""
    name, generate, size = source
    path = os.path.join(workdir, name)
    stamp = path + ".json"
    key = f"{generate.__name__}:{size}:{os.path.getmtime(__file__)}"
    if os.path.exists(path) and os.path.exists(stamp):
        with open(stamp) as f:
            saved = json.load(f)
        if saved.get("key") == key:
            want = saved["want"]
            if "stdout" in want:
                want["stdout"] = bytes.fromhex(want["stdout"])
            return path, want
    # In a child process: the peak RSS that the kernel reports for urlkit
    # includes this process's own resident size at the moment it starts
    # urlkit, so this one must not grow by building the inputs.
    pid = os.fork()
    if pid == 0:
        try:
            saved = generate(path + ".tmp", size)
            os.replace(path + ".tmp", path)
            if "stdout" in saved:
                saved["stdout"] = saved["stdout"].hex()
            with open(stamp, "w") as f:
                json.dump({"key": key, "want": saved}, f)
        except BaseException:
            traceback.print_exc()
            os._exit(1)
        os._exit(0)
    _, status = os.waitpid(pid, 0)
    if status != 0 or not os.path.exists(stamp):
        raise RuntimeError(f"generating {name} failed")
    return make_input(workdir, source)


def run(argv, stdin_path, read_lines, only, timeout, pipe=False, cwd=None):
    """Runs argv with the file as stdin, or through a pipe. Reads all of stdout, or only
    read_lines lines and then closes the pipe. Returns the exit status, the
    stdout read (counted, and kept up to 1 MiB), a summary of stderr (its
    start, the number of error reports, the first line that does not match
    the pattern only), the peak RSS in MiB and the seconds taken.

    The kernel counts the resident size of this process at the moment it
    starts urlkit into urlkit's peak (fork and exec inherit it), so that
    size is returned too, as the floor under which nothing is measured."""
    floor = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    started = time.monotonic()
    fin = os.open(stdin_path, os.O_RDONLY)  # a directory too
    with tempfile.TemporaryFile() as ferr:
        p = subprocess.Popen(argv, stdin=subprocess.PIPE if pipe else fin, stdout=subprocess.PIPE, stderr=ferr,
                             cwd=cwd)
        if pipe:
            def feed():
                try:
                    while chunk := os.read(fin, MIB):
                        p.stdin.write(chunk)
                except BrokenPipeError:
                    pass
                finally:
                    os.close(fin)
                    try:
                        p.stdin.close()
                    except BrokenPipeError:
                        pass
            feeder = threading.Thread(target=feed)
            feeder.start()
        else:
            os.close(fin)
        timer = threading.Timer(timeout, lambda: os.kill(p.pid, signal.SIGKILL))
        timer.start()
        head = bytearray()
        newlines = 0
        digest = hashlib.sha256()
        try:
            if read_lines is not None:
                while newlines < read_lines:
                    line = p.stdout.readline(MIB)
                    if not line:
                        break
                    newlines += line.endswith(b"\n")
                    if len(head) < MIB:
                        head += line[: MIB - len(head)]
            else:
                while True:
                    chunk = p.stdout.read1(MIB)
                    if not chunk:
                        break
                    digest.update(chunk)
                    newlines += chunk.count(b"\n")
                    if len(head) < MIB:
                        head += chunk[: MIB - len(head)]
        finally:
            p.stdout.close()
            # wait4 gives this child's own peak RSS, unlike RUSAGE_CHILDREN,
            # which is the largest of all children so far.
            _, status, usage = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
            timer.cancel()
            if pipe:
                feeder.join()
        # Line by line: 100 MB of input can bring megabytes of reports.
        ferr.seek(0)
        stderr = {"head": b"", "errors": 0, "other": None, "digest": hashlib.sha256()}
        for line in ferr:
            stderr["digest"].update(line)
            if len(stderr["head"]) < 4096:
                stderr["head"] += line
            stderr["errors"] += line.startswith(b"urlkit: error: ")
            if stderr["other"] is None and not (only and re.fullmatch(only, line)):
                stderr["other"] = line
    return {"status": p.returncode, "head": bytes(head), "newlines": newlines, "stderr": stderr,
            "digest": digest.hexdigest(), "stderr_digest": stderr["digest"].hexdigest(),
            "rss_mb": usage.ru_maxrss / 1024, "floor_mb": floor / 1024,
            "seconds": time.monotonic() - started}


def report(name, problems):
    """Prints the row's line; 1 when it failed."""
    print(f"FAIL {name}: " + "\n  ".join(problems) if problems else f"ok   {name}")
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--emulator")
    ap.add_argument("--rss-slack-mb", type=float, default=0)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("workdir")
    opts = ap.parse_args()
    opts.urlkit = os.path.abspath(opts.urlkit)  # urlkit runs in the work directory
    os.makedirs(opts.workdir, exist_ok=True)
    prefix = [opts.emulator] if opts.emulator else []

    failures = 0
    cases = [c for c in CASES if not (opts.emulator and c.get("native_only"))]
    for case in cases:
        path, want = make_input(opts.workdir, case["input"])
        if case.get("lines", 0) is None:  # no count: another comparison decides
            want = {}
        elif "lines" in case:  # the case's own count, for another subcommand
            want = {"lines": case["lines"], "errors": case.get("errors", 0)}
        # "{input}" in the arguments is the input's name, in the work
        # directory, where urlkit runs.
        args = [a.replace("{input}", os.path.basename(path)) for a in case["args"]]
        stdin = os.devnull if "{input}" in case["args"] else path
        got = run(prefix + [opts.urlkit] + args, stdin, case.get("read_lines"),
                  case.get("stderr_only"), opts.timeout, case.get("pipe", False), opts.workdir)
        problems = []
        if got["status"] != case["status"]:
            problems.append(f"status {got['status']}, expected {case['status']}")
        if "stdout" in want and got["head"] != want["stdout"]:
            problems.append(f"stdout {got['head'][:200]!r}...\n  expected {want['stdout'][:200]!r}")
        if "lines" in want and case.get("read_lines") is None and got["newlines"] != want["lines"]:
            problems.append(f"{got['newlines']} lines of output, expected {want['lines']}")
        if case.get("read_lines") is not None and got["newlines"] != case["read_lines"]:
            problems.append(f"read {got['newlines']} lines, expected {case['read_lines']}")
        # Wine writes lines of its own on stderr: compare it natively only.
        err = got["stderr"]
        if not opts.emulator:
            if "stderr" in case and err["head"] != case["stderr"]:
                problems.append(f"stderr {err['head'][:300]!r}, expected {case['stderr']!r}")
            if "stderr_only" in case and err["other"] is not None:
                problems.append(f"stderr holds {err['other'][:300]!r}")
            if "errors" in want and case.get("read_lines") is None and err["errors"] != want["errors"]:
                problems.append(f"{err['errors']} errors reported, expected {want['errors']}")
        if case.get("same_as_j1"):
            one = run(prefix + [opts.urlkit] + args + ["-j", "1"], stdin, None, None,
                      opts.timeout, case.get("pipe", False), opts.workdir)
            if (one["status"], one["digest"]) != (got["status"], got["digest"]):
                problems.append(f"-j 1 gives status {one['status']} and other output")
            # Wine adds its own lines to stderr at times.
            if not opts.emulator and one["stderr_digest"] != got["stderr_digest"]:
                problems.append(f"-j 1 gives other stderr: {one['stderr']['head'][:300]!r}")
        bound = case["max_rss_mb"] + opts.rss_slack_mb
        if got["rss_mb"] > bound:
            problems.append(f"peak RSS {got['rss_mb']:.1f} MiB, bound {bound:.0f} MiB")
        summary = (f"(peak RSS {got['rss_mb']:.1f} MiB, floor {got['floor_mb']:.1f} MiB; "
                   f"{got['seconds']:.1f} s)")
        failures += report(f"{case['name']} {summary}", problems)
    # The table of ways in and jobs, each against its -j 1.
    path, _ = make_input(opts.workdir, MULTI_BLOCK)
    cores = os.cpu_count() or 1
    rows = 0
    for way, how in WAYS_IN.items():
        args = ["parents"] + [a.replace("{input}", os.path.basename(path)) for a in how.get("args", [])]
        stdin = os.devnull if "args" in how else path
        by_jobs = {jobs: run(prefix + [opts.urlkit] + args + ["-j", str(jobs)], stdin, None, None, opts.timeout,
                             how.get("pipe", False), opts.workdir)
                   for jobs in (1, 2, cores, cores + 3)}
        one = by_jobs.pop(1)
        for jobs, got in by_jobs.items():
            rows += 1
            problems = []
            if (got["status"], got["digest"]) != (one["status"], one["digest"]):
                problems.append(f"status {got['status']} and stdout differ from -j 1 (status {one['status']})")
            if not opts.emulator and got["stderr_digest"] != one["stderr_digest"]:
                problems.append(f"stderr differs from -j 1: {got['stderr']['head'][:300]!r}")
            if one["status"] != 1 or one["stderr"]["errors"] < 10:
                problems.append(f"-j 1 gave status {one['status']} and {one['stderr']['errors']} errors, "
                                "not the input's lines that are not UTF-8")
            failures += report(f"the multi-block input, {way}, -j {jobs}, is -j 1's byte for byte "
                               f"({got['seconds']:.1f} s)", problems)
    print(f"{len(cases) + rows - failures}/{len(cases) + rows} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
