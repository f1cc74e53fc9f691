#!/usr/bin/env python3
"""Checks urlkit's manual page and shell completions against urlkit itself.

The commands come from `urlkit --help` and each command's options from
`urlkit COMMAND --help`, so an option added later is checked without a
change here. The page must render without a warning (groff -ww and
man -l) and name every command and option; the bash completion, sourced
and called as bash calls it, must offer every command and every option
of each command; the zsh completion must parse (zsh -n) and name them.
"""
import argparse
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def section(text, title):
    """The indented lines under the heading `title:` of a CLI11 help text."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.strip() == title + ":":
            inside = True
        elif inside and line and not line[0].isspace():
            inside = line.startswith("[Option Group")  # its options belong too
        elif inside:
            lines.append(line)
    return lines


def commands_and_options(urlkit):
    top = run([urlkit, "--help"]).stdout
    commands = [line.split()[0] for line in section(top, "Subcommands") if re.match(r"^  \w", line)]
    options = {}
    for command in commands:
        help_text = run([urlkit, command, "--help"]).stdout
        names = set()
        for line in section(help_text, "Options"):
            # "  -s,--set FIELD=VALUE ...   set a field": the names before the text
            head = line.strip().split("  ")[0]
            if head.startswith("-"):
                names.update(OPTION.findall(head.split(" ")[0].replace(",", " ")))
        options[command] = sorted(names)
    return commands, options


def bash_complete(script, words):
    """COMPREPLY of _urlkit for the command line `words` (the last is the
    word being completed)."""
    array = " ".join("'" + w.replace("'", "'\\''") + "'" for w in words)
    code = (f"source '{script}'; COMP_WORDS=({array}); COMP_CWORD={len(words) - 1}; "
            f"COMP_LINE=\"${{COMP_WORDS[*]}}\"; COMP_POINT=${{#COMP_LINE}}; _urlkit; "
            "printf '%s\\n' \"${COMPREPLY[@]}\"")
    out = run(["bash", "--norc", "--noprofile", "-c", code])
    return set(out.stdout.split()), out.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--urlkit", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--bash", required=True)
    ap.add_argument("--zsh", required=True)
    opts = ap.parse_args()
    problems = []

    commands, options = commands_and_options(opts.urlkit)
    if len(commands) < 6 or any(not o for o in options.values()):
        problems.append(f"could not read the commands and options from --help: {options}")

    # The page renders without a warning, through groff and through man.
    groff = run(["groff", "-man", "-ww", "-z", opts.page])
    if groff.returncode != 0 or groff.stderr:
        problems.append(f"groff -man -ww: {groff.stderr.strip() or groff.returncode}")
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    shown = run(["man", "--warnings=w", "-l", opts.page], env=env)
    if shown.returncode != 0 or shown.stderr or "urlkit" not in shown.stdout:
        problems.append(f"man -l: status {shown.returncode}, {shown.stderr.strip()!r}")
    # Its text, unhyphenated and wide, with every kind of hyphen as "-".
    text = run(["groff", "-man", "-Tutf8", "-P-cbou", "-rHY=0", "-rLL=400n", opts.page]).stdout
    text = text.replace("\u2010", "-").replace("\u2212", "-")
    named = set(OPTION.findall(text))
    words = set(re.findall(r"\w+", text))
    # The footer names the version that urlkit reports.
    version = run([opts.urlkit, "--version"]).stdout.split()[-1]
    with open(opts.page, encoding="utf-8") as f:
        title = next((line.strip() for line in f if line.startswith(".TH ")), "")
    if f'"urllist {version}"' not in title:
        problems.append(f"the page's .TH line does not name urllist {version}: {title!r}")
    for command in commands:
        if command not in words:
            problems.append(f"the page does not name the command {command}")
        for option in options[command]:
            if option not in named:
                problems.append(f"the page does not name {option} ({command})")

    # bash: every command after "urlkit", every option after "urlkit COMMAND -".
    offered, err = bash_complete(opts.bash, ["urlkit", ""])
    if err:
        problems.append(f"bash completion: {err.strip()}")
    for command in commands:
        if command not in offered:
            problems.append(f"bash completion does not offer {command}: {sorted(offered)}")
        offered_options, _ = bash_complete(opts.bash, ["urlkit", command, "-"])
        for option in options[command]:
            if option not in offered_options:
                problems.append(f"bash completion does not offer {option} after {command}")

    # zsh: the script parses, lists each command and names each option.
    check = run(["zsh", "-n", opts.zsh])
    if check.returncode != 0:
        problems.append(f"zsh -n: {check.stderr.strip()}")
    with open(opts.zsh, encoding="utf-8") as f:
        zsh = f.read()
    listed = set(re.findall(r"^\s*'(\w+):", zsh, re.M))
    mentioned = set(OPTION.findall(zsh.replace("{", " ").replace(",", " ")))
    for command in commands:
        if command not in listed:
            problems.append(f"zsh completion does not list {command}")
        for option in options[command]:
            if option not in mentioned:
                problems.append(f"zsh completion does not name {option} ({command})")

    for p in problems:
        print("FAIL", p)
    count = sum(len(o) for o in options.values())
    print(f"{len(commands)} commands, {count} command options checked; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
