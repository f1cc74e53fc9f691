#!/usr/bin/env python3
"""Properties of urlkit's URL commands over the real URL corpus.

    corpus.py --urlkit PATH [--emulator WINE] CORPUS_DIR

For each *.txt file of CORPUS_DIR, one URL per line, and each command of
COMMANDS: running the command over its own output changes nothing (so
normalize is idempotent, and a resolved target resolves to itself), and
the output of the default jobs is the output of -j 1, byte for byte, with
one line per input. A missing folder skips the test (exit 0 with a note),
as a plain clone has no corpus.
"""
import argparse
import os
import subprocess
import sys
import tempfile

COMMANDS = [
    ["normalize"],
    ["edit", "--normalize", "--punycode", "--sort-query", "--drop-query", "utm_*"],
    ["resolve", "http://a/b/c/d;p?q"],
    ["edit", "--base", "https://example.com/x/y", "--normalize"],
]


def run(prefix, args, stdin_path):
    with open(stdin_path, "rb") as stdin:
        # A host that --punycode cannot convert fails its line (status 1),
        # which is not what this test is about: only the bytes count.
        return subprocess.run(prefix + args, stdin=stdin, capture_output=True, timeout=600).stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--emulator")
    ap.add_argument("corpus")
    opts = ap.parse_args()
    if not os.path.isdir(opts.corpus):
        print(f"no URL corpus at {opts.corpus}: skipped")
        return 0
    prefix = ([opts.emulator] if opts.emulator else []) + [os.path.abspath(opts.urlkit)]
    files = sorted(f for f in os.listdir(opts.corpus) if f.endswith(".txt"))
    problems = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in files:
            path = os.path.join(opts.corpus, name)
            with open(path, "rb") as f:
                # urlkit reads CR LF, CR and LF as line ends alike, and a
                # last line without one.
                data = f.read().replace(b"\r\n", b"\n").replace(b"\r", b"\n")
                inputs = data.count(b"\n") + (not data.endswith(b"\n") and len(data) > 0)
            for command in COMMANDS:
                label = f"{name}: {' '.join(command)}"
                once = run(prefix, command + ["-j", "1"], path)
                parallel = run(prefix, command, path)
                first = os.path.join(tmp, "once.txt")
                with open(first, "wb") as f:
                    f.write(once)
                twice = run(prefix, command + ["-j", "1"], first)
                lines = once.count(b"\n")
                failed = []
                if lines != inputs:
                    failed.append(f"{lines} lines for {inputs} inputs")
                if parallel != once:
                    failed.append("the default jobs give other bytes than -j 1")
                if twice != once:
                    diff = next((a, b) for a, b in zip(once.split(b"\n") + [b""], twice.split(b"\n") + [b""]) if a != b)
                    failed.append(f"a second run changes {diff[0]!r} into {diff[1]!r}")
                problems += len(failed)
                print(f"ok   {label}" if not failed else f"FAIL {label}: " + "; ".join(failed))
    print(f"{len(files)} files, {len(COMMANDS)} commands; {problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
