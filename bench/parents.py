#!/usr/bin/env python3
"""`urlkit parents` written as a plain Python script, the yardstick of
bench/parents_vs_python.py.

Reads URLs from stdin, one per line (LF, or CR LF), and writes the
enclosing directory URLs of each, nearest first, up to the site root; the
listings of consecutive inputs are separated by an empty line. For valid
UTF-8 input the output is byte for byte that of `urlkit parents`.
"""
import sys

BLANKS = "".join(map(chr, range(33)))  # U+0000 to U+0020


def utf16_length(text):
    if text.isascii():
        return len(text)
    return len(text.encode("utf-16-le")) // 2


def normalize(text):
    """Backslashes become "/" from after the first ":" (and the two
    separators right after it) up to the first "?" or "#"."""
    colon = text.find(":")
    start = 0
    if colon >= 0:
        start = colon + 1
        if len(text) > colon + 2 and text[colon + 1] in "/\\" and text[colon + 2] in "/\\":
            start = colon + 3
    end = len(text)
    for stop in (text.find("?", start), text.find("#", start)):
        if 0 <= stop < end:
            end = stop
    return text[:start] + text[start:end].replace("\\", "/") + text[end:]


def split(url):
    """Protocol, server (host, bracketed when IPv6, and ":port" as written), path, document."""
    rest = normalize(url)
    p = rest.find("://")
    protocol = server = ""
    if p >= 0:
        protocol, rest = rest[:p], rest[p + 3:]
        rest = rest.partition("?")[0]
        authority, _, rest = rest.partition("/")
        # The user information ends at the last "@" before the first "[".
        opening = authority.find("[")
        authority = authority[authority.rfind("@", 0, opening if opening >= 0 else len(authority)) + 1:]
        opening, closing = authority.find("["), authority.find("]")
        if opening >= 0 and closing > opening:
            server = "[" + authority[opening + 1:closing] + "]"
            port = authority[closing + 1:].partition(":")[2]
        else:
            server, _, port = authority.partition(":")
        if port:
            server += ":" + port
        slash = rest.rfind("/")
        path, rest = "/" + rest[:slash + 1], rest[slash + 1:]
    else:
        rest = rest.partition("?")[0]
        slash = rest.rfind("/")
        path, rest = rest[:slash + 1], rest[slash + 1:]
    return protocol, server, path, rest.partition("#")[0]


def parent(url):
    protocol, server, path, document = split(url)
    base = protocol + "://" + server
    if utf16_length(base) + 1 >= utf16_length(url):
        return ""
    path += document
    if path.endswith("/"):
        path = path[:-1]
    return base + path[:path.rfind("/") + 1]


def main():
    out = sys.stdout
    status = 0
    for number, raw in enumerate(sys.stdin.buffer, 1):
        if raw.endswith(b"\n"):
            raw = raw[:-1]
            if raw.endswith(b"\r"):
                raw = raw[:-1]
        if number > 1:
            out.write("\n")
        try:
            url = raw.decode("utf-8").strip(BLANKS)
        except UnicodeDecodeError as e:
            sys.stderr.write(f"parents.py: error: line {number}: invalid UTF-8 at byte {e.start + 1}\n")
            status = 1
            continue
        while True:
            url = parent(url)
            if not url:
                break
            out.write(url + "\n")
    return status


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    sys.exit(main())
