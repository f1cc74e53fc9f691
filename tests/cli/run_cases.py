#!/usr/bin/env python3
"""Runs urlkit over a table of cases and compares what it prints.

Each case in the JSON table has: "name", "args" (list), and optionally
"stdin" (text, or "stdin_hex" for raw bytes, or "stdin": null for a
terminal-less /dev/null, or "tty": true for a terminal), "stdout" (exact
text), "stdout_contains" or "stdout_once" (a text found exactly once),
"stderr" (exact text) or "stderr_contains", "status", and "files" (name:
text, or "files_hex" for raw bytes) and "dirs" (names), made in an empty
directory that the case runs in. Under an emulator (Wine) stderr is not
compared, because Wine writes lines of its own there, and the terminal
cases are skipped: Wine's console is its own.
"""
import argparse
import json
import os
import pty
import subprocess
import sys
import tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--emulator")
    ap.add_argument("table")
    opts = ap.parse_args()
    with open(opts.table, encoding="utf-8") as f:
        cases = json.load(f)

    prefix = [opts.emulator] if opts.emulator else []
    failures = 0
    for case in cases:
        tty = None
        if case.get("tty"):
            if opts.emulator:
                print(f"skip {case['name']} (terminal)")
                continue
            tty = pty.openpty()
        if "stdin_hex" in case:
            data = bytes.fromhex(case["stdin_hex"])
        elif case.get("stdin") is not None:
            data = case["stdin"].encode("utf-8")
        else:
            data = None
        with tempfile.TemporaryDirectory() as cwd:
            files = {name: text.encode("utf-8") for name, text in case.get("files", {}).items()}
            files.update({name: bytes.fromhex(h) for name, h in case.get("files_hex", {}).items()})
            for name in case.get("dirs", []):
                os.mkdir(os.path.join(cwd, name))
            for name, content in files.items():
                with open(os.path.join(cwd, name), "wb") as f:
                    f.write(content)
            run = subprocess.run(
                prefix + [os.path.abspath(opts.urlkit)] + case["args"],
                input=data,
                stdin=tty[1] if tty else subprocess.DEVNULL if data is None else None,
                capture_output=True,
                timeout=120,
                cwd=cwd,
            )
        if tty:
            os.close(tty[0])
            os.close(tty[1])
        problems = []
        want_status = case.get("status", 0)
        if run.returncode != want_status:
            problems.append(f"status {run.returncode}, expected {want_status}")
        if "stdout" in case and run.stdout != case["stdout"].encode("utf-8"):
            problems.append(f"stdout {run.stdout!r}\n  expected {case['stdout'].encode('utf-8')!r}")
        if "stdout_contains" in case and case["stdout_contains"].encode() not in run.stdout:
            problems.append(f"stdout {run.stdout!r} lacks {case['stdout_contains']!r}")
        if "stdout_once" in case and run.stdout.count(case["stdout_once"].encode()) != 1:
            problems.append(f"stdout {run.stdout!r} holds {case['stdout_once']!r} "
                            f"{run.stdout.count(case['stdout_once'].encode())} times, not once")
        if not opts.emulator:
            if "stderr" in case and run.stderr != case["stderr"].encode("utf-8"):
                problems.append(f"stderr {run.stderr!r}\n  expected {case['stderr'].encode('utf-8')!r}")
            if "stderr_contains" in case and case["stderr_contains"].encode() not in run.stderr:
                problems.append(f"stderr {run.stderr!r} lacks {case['stderr_contains']!r}")
        if problems:
            failures += 1
            print(f"FAIL {case['name']}: " + "\n  ".join(problems))
        else:
            print(f"ok   {case['name']}")
    print(f"{len(cases) - failures}/{len(cases)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
