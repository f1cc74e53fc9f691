#!/usr/bin/env python3
"""`urlkit get` and `urlkit parse` written as a plain Python script, the
yardstick of bench/parents_vs_python.py.

    fields.py get TEMPLATE < urls     # {field}, {query:KEY}, {query-all:KEY}
    fields.py parse < urls            # one JSON object per URL, with "query" and "fragment"

Reads URLs from stdin, one per line (LF, or CR LF). The split follows the
URI record's rules, not urllib.parse.urlsplit's: the record keeps the
scheme's letter case, looks for "#" only in the document (a "#" before the
last "/" stays in the path), and keeps the query raw, while urlsplit
lowers the scheme, cuts the fragment first, and parse_qsl decodes. So
urllib.parse would not give the same output; this script uses the
standard library for the JSON and nothing else. For valid UTF-8 input the
output is byte for byte urlkit's.
"""
import json
import re
import sys

from parents import normalize

FIELDS = ["protocol", "username", "password", "host", "port", "path", "document", "params", "bookmark"]


def split(url):
    """The nine fields and the IP version of a URL, as the record splits it."""
    w = normalize(url)
    f = dict.fromkeys(FIELDS, "")
    ipv6 = False
    p = w.find("://")
    if p > 0:
        f["protocol"], w = w[:p], w[p + 3:]
        if "?" in w:
            w, f["params"] = w.split("?", 1)
        a, _, w = w.partition("/")
        # The user information ends at the last "@" before the first "[".
        at = a.rfind("@", 0, a.find("[") if "[" in a else len(a))
        if at >= 0:
            info, a = a[:at], a[at + 1:]
            f["username"], _, f["password"] = info.partition(":")
            if not f["username"]:
                f["password"] = ""
        opening, closing = a.find("["), a.find("]")
        if opening >= 0 and closing > opening:
            f["host"] = a[opening + 1:closing]
            a = a[closing + 1:].partition(":")[2]
            ipv6 = True
        else:
            f["host"], _, a = a.partition(":")
        f["port"] = a
        s = w.rfind("/") + 1
        f["path"], w = "/" + w[:s], w[s:]
    else:
        if "?" in w:
            w, f["params"] = w.split("?", 1)
        s = w.rfind("/") + 1
        f["path"], w = w[:s], w[s:]
    f["document"], _, f["bookmark"] = w.partition("#")
    return f, ipv6


def query_pairs(params):
    """Up to the first "#", split at "&", then at the first "="; empty pieces
    skipped, nothing decoded."""
    return [piece.partition("=")[::2] for piece in params.partition("#")[0].split("&") if piece]


PLACEHOLDER = re.compile(r"\{(query-all:|query:)?([^{}]*)\}")


def compile_template(template):
    """A function of the fields and the query pairs."""
    pieces, at = [], 0
    for m in PLACEHOLDER.finditer(template):
        pieces.append(template[at:m.start()])
        kind, name = m.group(1), m.group(2)
        if kind is None and name not in FIELDS:
            sys.exit(f"fields.py: unknown placeholder {m.group(0)}")
        pieces.append((kind, name))
        at = m.end()
    pieces.append(template[at:])

    def expand(fields, pairs):
        out = []
        for piece in pieces:
            if isinstance(piece, str):
                out.append(piece)
            elif piece[0] is None:
                out.append(fields[piece[1]])
            else:
                values = [v for k, v in pairs if k == piece[1]]
                out.append(" ".join(values) if piece[0] == "query-all:" else values[0] if values else "")
        return "".join(out)

    return expand


def main():
    mode = sys.argv[1]
    expand = compile_template(sys.argv[2]) if mode == "get" else None
    out = sys.stdout
    for raw in sys.stdin.buffer:
        url = raw.rstrip(b"\n").removesuffix(b"\r").decode("utf-8")
        fields, ipv6 = split(url)
        pairs = query_pairs(fields["params"])
        if expand:
            out.write(expand(fields, pairs) + "\n")
        else:
            obj = dict(fields)
            obj["ipVersion"] = "IPv6" if ipv6 else "IPv4"
            obj["normalized"] = normalize(url)
            obj["query"] = [{"key": k, "value": v} for k, v in pairs]
            obj["fragment"] = fields["bookmark"] or fields["params"].partition("#")[2]
            out.write(json.dumps(obj, ensure_ascii=False, separators=(",", ":")) + "\n")
    return 0


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    sys.exit(main())
