#!/usr/bin/env python3
"""Runs urlkit over a table of cases and compares what it prints.

Each case in the JSON table has: "name", "args" (list), and optionally
"stdin" (text, or "stdin_hex" for raw bytes, or "stdin": null for a
terminal-less /dev/null, or "tty": true for a terminal, or "stdin_repeat":
[text, count] for a long stream through a pipe, of which urlkit must read
at most "stdin_read_at_most" bytes when that is given), "stdout" (exact
text), "stdout_contains" or "stdout_once" (a text found exactly once) or
"stdout_lacks",
"records" (the number of record ends in stdout: LF, NUL under -z),
"stderr" (exact text) or "stderr_contains" or "stderr_lines" (a count),
"status", and "files" (name: text, or "files_hex" for raw bytes, or
"files_repeat" for name: [[text, count], ...], the pieces one after the
other) and "dirs" (names), made in an empty directory that the case runs
in. "stdout_file" sends stdout to a file instead: an absolute path as it
is (/dev/full), or a file of the case's directory, appended to, whose new
bytes are then the stdout compared; "stderr_file" the same for stderr, and
"stdin_file" reads stdin from a file of the directory. "jobs" runs the case once for each
value in it, with "-j N" added to its arguments ("cores" for the number
of cores).

Under an emulator (Wine) stderr is compared without the lines that Wine
writes there of its own, and the terminal cases are skipped: Wine's
console is its own.
"""
import argparse
import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import threading

# What Wine itself may write on stderr: "wine: ..." and its debug channels.
WINE_LINE = re.compile(rb"^(wine: |[0-9a-f]{4}:(err|fixme|warn|trace):).*\n?", re.M)


def expand(cases):
    """Each case with "jobs" once for each of its values."""
    for case in cases:
        if "jobs" not in case:
            yield case
            continue
        for jobs in case["jobs"]:
            n = str(os.cpu_count() or 1) if jobs == "cores" else str(jobs)
            yield dict(case, name=f"{case['name']} (-j {n})", args=case["args"] + ["-j", n])


def feed(stdin, data):
    """Writes data to stdin until urlkit ends; returns the bytes it took."""
    taken = 0
    try:
        view = memoryview(data)
        while taken < len(data):
            taken += os.write(stdin.fileno(), view[taken:taken + (1 << 16)])
    except (BrokenPipeError, OSError):
        pass
    finally:
        try:
            stdin.close()
        except OSError:
            pass
    return taken


def sink(path, cwd):
    """A pipe for None, else the file: an absolute path as it is, a name in
    cwd appended to."""
    if path is None:
        return subprocess.PIPE
    return open(path, "wb") if os.path.isabs(path) else open(os.path.join(cwd, path), "ab")


def run(argv, data, tty, cwd, case):
    """Runs argv; returns the process, its stdout and stderr and the stdin
    bytes it took (for a pipe fed from a thread)."""
    out, err = sink(case.get("stdout_file"), cwd), sink(case.get("stderr_file"), cwd)
    piped = isinstance(data, bytearray)
    stdin = subprocess.PIPE if data is not None else subprocess.DEVNULL
    if tty:
        stdin = tty[1]
    elif "stdin_file" in case:
        stdin = open(os.path.join(cwd, case["stdin_file"]), "rb")
    try:
        p = subprocess.Popen(argv, cwd=cwd, stdout=out, stderr=err, stdin=stdin)
        taken = [None]
        feeder = None
        if piped:
            pipe, p.stdin = p.stdin, None  # the feeder's alone: communicate would close it
            feeder = threading.Thread(target=lambda: taken.__setitem__(0, feed(pipe, data)))
            feeder.start()
        try:
            stdout, stderr = p.communicate(input=None if piped else data, timeout=120)
        except subprocess.TimeoutExpired:
            p.kill()
            stdout, stderr = p.communicate()
            stderr = (stderr or b"") + b"<killed after 120 s>"
        if feeder:
            feeder.join()
    finally:
        for f in (out, err, stdin):
            if hasattr(f, "close"):
                f.close()
    return p, stdout or b"", stderr or b"", taken[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--emulator")
    ap.add_argument("table")
    opts = ap.parse_args()
    with open(opts.table, encoding="utf-8") as f:
        cases = list(expand(json.load(f)))

    prefix = [opts.emulator] if opts.emulator else []
    failures = 0
    for case in cases:
        tty = None
        if case.get("tty"):
            if opts.emulator:
                print(f"skip {case['name']} (terminal)")
                continue
            tty = pty.openpty()
        if "stdin_repeat" in case:
            text, count = case["stdin_repeat"]
            data = bytearray(text.encode("utf-8") * count)  # through a pipe, fed as urlkit reads
        elif "stdin_hex" in case:
            data = bytes.fromhex(case["stdin_hex"])
        elif case.get("stdin") is not None:
            data = case["stdin"].encode("utf-8")
        else:
            data = None
        with tempfile.TemporaryDirectory() as cwd:
            files = {name: text.encode("utf-8") for name, text in case.get("files", {}).items()}
            files.update({name: bytes.fromhex(h) for name, h in case.get("files_hex", {}).items()})
            files.update({name: b"".join(t.encode("utf-8") * n for t, n in pieces)
                          for name, pieces in case.get("files_repeat", {}).items()})
            for name in case.get("dirs", []):
                os.mkdir(os.path.join(cwd, name))
            for name, content in files.items():
                with open(os.path.join(cwd, name), "wb") as f:
                    f.write(content)
            proc, stdout, stderr, taken = run(prefix + [os.path.abspath(opts.urlkit)] + case["args"], data, tty,
                                              cwd, case)
            # What urlkit appended to a file, after what the file held: to a
            # file of both, stdout first.
            written = {}
            for key in ("stdout_file", "stderr_file"):
                path = case.get(key)
                if path is None or os.path.isabs(path) or path in written:
                    continue
                with open(os.path.join(cwd, path), "rb") as f:
                    after = f.read()
                before = files.get(path, b"")
                written[path] = after[len(before):] if after.startswith(before) else b"<the file's bytes changed>"
            if case.get("stdout_file") in written:
                stdout = written[case["stdout_file"]]
            if case.get("stderr_file") in written:
                stderr = written[case["stderr_file"]] if case.get("stdout_file") != case["stderr_file"] else b""
        if tty:
            os.close(tty[0])
            os.close(tty[1])
        if opts.emulator:
            stderr = WINE_LINE.sub(b"", stderr)
        problems = []
        want_status = case.get("status", 0)
        if proc.returncode != want_status:
            problems.append(f"status {proc.returncode}, expected {want_status}")
        if "stdout" in case and stdout != case["stdout"].encode("utf-8"):
            problems.append(f"stdout {stdout[:2000]!r}\n  expected {case['stdout'].encode('utf-8')!r}")
        if "stdout_contains" in case and case["stdout_contains"].encode() not in stdout:
            problems.append(f"stdout {stdout[:2000]!r} lacks {case['stdout_contains']!r}")
        if "stdout_once" in case and stdout.count(case["stdout_once"].encode()) != 1:
            problems.append(f"stdout {stdout[:2000]!r} holds {case['stdout_once']!r} "
                            f"{stdout.count(case['stdout_once'].encode())} times, not once")
        if "stdout_lacks" in case and case["stdout_lacks"].encode() in stdout:
            problems.append(f"stdout holds {case['stdout_lacks']!r}")
        if "records" in case:
            ends = stdout.count(b"\0" if "-z" in case["args"] else b"\n")
            if ends != case["records"]:
                problems.append(f"{ends} records out, expected {case['records']}")
        if "stdin_read_at_most" in case and taken > case["stdin_read_at_most"]:
            problems.append(f"read {taken} bytes of stdin, at most {case['stdin_read_at_most']} expected")
        if "stderr" in case and stderr != case["stderr"].encode("utf-8"):
            problems.append(f"stderr {stderr[:2000]!r}\n  expected {case['stderr'].encode('utf-8')!r}")
        lines = stderr.count(b"\n")
        if "stderr_lines" in case and lines != case["stderr_lines"]:
            problems.append(f"{lines} lines on stderr, expected {case['stderr_lines']}: {stderr[:300]!r}")
        if "stderr_contains" in case and case["stderr_contains"].encode() not in stderr:
            problems.append(f"stderr {stderr[:2000]!r} lacks {case['stderr_contains']!r}")
        if problems:
            failures += 1
            print(f"FAIL {case['name']}: " + "\n  ".join(problems))
        else:
            print(f"ok   {case['name']}")
    print(f"{len(cases) - failures}/{len(cases)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
