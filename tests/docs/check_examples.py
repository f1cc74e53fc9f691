#!/usr/bin/env python3
"""Runs the examples of the documentation and compares what they print.

    check_examples.py --urlkit PATH [--python-path DIR] FILE_OR_DIR...

Markdown files (a directory stands for its *.md files) show two kinds of
checked examples; any other fenced block is left alone:

- A ```console block: each line that starts with "$ " is a command, run by
  bash with the built urlkit first on PATH, in a new empty directory per
  block (so one command may write a file that the next reads); the lines
  after it, up to the next command, are what it prints on stdout and
  stderr together. A line that ends in "\\" goes on on the next one.
- A ```pycon block: a Python session ('>>> ' and '... ' lines with the
  output after them), run as a doctest with the built urllist package
  importable.

With --python-path, the docstrings of the urllist package run as doctests
too. Every relative link of the files must name a file that exists, and a
heading of it after "#". Exits 1 when any example prints something else
or a link leads nowhere.
"""
import argparse
import difflib
import doctest
import importlib
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\s*$")
LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#+\s+(.*?)\s*$")


def blocks(path):
    """(language, first line number, lines) of each fenced block of a Markdown file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start = i + 1
        i = start
        while i < len(lines) and lines[i].rstrip() != "```":
            i += 1
        yield m.group(1), start + 1, lines[start:i]
        i += 1


def console_steps(lines, first):
    """(line number, command, expected output) of a console block."""
    steps = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError(f"line {first + i}: a console block goes on with a '$ ' command, not {lines[i]!r}")
        number = first + i
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command += "\n" + lines[i]
        i += 1
        output = []
        while i < len(lines) and not lines[i].startswith("$ "):
            output.append(lines[i])
            i += 1
        steps.append((number, command, "".join(line + "\n" for line in output)))
    return steps


def run_console(path, first, lines, env):
    """The failures of one console block, as texts."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="urllist-docs-") as scratch:
        for number, command, expected in console_steps(lines, first):
            done = subprocess.run(["bash", "-c", command], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            actual = done.stdout.decode("utf-8", errors="backslashreplace")
            if actual != expected:
                diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                            "documented", "printed")
                failures.append(f"{path}:{number}: $ {command}\n" + "".join(diff))
    return failures


def anchor(heading):
    """The anchor of a Markdown heading, as the common renderers make it."""
    text = re.sub(r"[^\w\- ]", "", heading.replace("`", "").lower())
    return text.replace(" ", "-")


def anchors(path):
    """The anchors of the headings of a Markdown file, outside fenced blocks."""
    found, fenced = set(), False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if FENCE.match(line):
                fenced = not fenced
            elif not fenced and HEADING.match(line):
                found.add(anchor(HEADING.match(line).group(1)))
    return found


def broken_links(path):
    """The relative links of a Markdown file that lead nowhere, as texts."""
    broken, fenced = [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            for target in [] if fenced else LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue  # a URL
                name, _, fragment = target.partition("#")
                file = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
                if not os.path.exists(file):
                    broken.append(f"{path}:{number}: link to {target}: no such file")
                elif fragment and file.endswith(".md") and fragment not in anchors(file):
                    broken.append(f"{path}:{number}: link to {target}: no such heading")
    return broken


def run_doctest(test):
    """The failures of one doctest, as texts (the runner's report)."""
    out = []
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=out.append)
    return ["".join(out)] if runner.failures else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--python-path", help="the directory that holds the built urllist package")
    ap.add_argument("paths", nargs="+")
    opts = ap.parse_args()

    files = []
    for p in opts.paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(p, n) for n in os.listdir(p) if n.endswith(".md"))
        else:
            files.append(p)

    env = dict(os.environ, LC_ALL="C.UTF-8")
    env["PATH"] = os.path.dirname(os.path.abspath(opts.urlkit)) + os.pathsep + env.get("PATH", "")
    if opts.python_path:
        sys.path.insert(0, opts.python_path)
        env["PYTHONPATH"] = opts.python_path

    failures = []
    counts = {"console": 0, "pycon": 0, "docstring": 0}
    parser = doctest.DocTestParser()
    for path in files:
        failures += broken_links(path)
        for language, first, lines in blocks(path):
            if language == "console":
                counts["console"] += 1
                try:
                    failures += run_console(path, first, lines, env)
                except ValueError as e:
                    failures.append(f"{path}: {e}")
            elif language == "pycon" and opts.python_path:
                counts["pycon"] += 1
                text = "\n".join(lines) + "\n"
                failures += run_doctest(parser.get_doctest(text, {}, f"{path}:{first}", path, first - 1))

    if opts.python_path:
        for name in ("urllist", "urllist._urllist"):
            module = importlib.import_module(name)
            for test in doctest.DocTestFinder().find(module, name):
                if test.examples:
                    counts["docstring"] += 1
                    failures += run_doctest(test)

    for f in failures:
        print("FAIL", f)
    print(f"{counts['console']} console blocks, {counts['pycon']} Python sessions, "
          f"{counts['docstring']} docstrings with examples in {len(files)} files; {len(failures)} failed")
    if counts["console"] == 0:
        print("FAIL no console block found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
