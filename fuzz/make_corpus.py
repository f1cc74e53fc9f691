#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the readable seed lists.

The targets read their input as UTF-16LE (each pair of bytes is one code
unit), so the seed files are UTF-16LE too; seeds/*.txt keep them reviewable.
Each seed becomes corpus/<target>/<sha1 of its bytes>, the naming libFuzzer
itself uses, so re-running this is idempotent.

  fuzz/make_corpus.py           rewrite fuzz/corpus/ from fuzz/seeds/
  fuzz/make_corpus.py --check   exit 1 when fuzz/corpus/ is out of date
"""
import hashlib
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent

# Target -> the seed lists it starts from, each with the bytes put before
# every seed (the compose target reads a byte of options first), or None
# for a list of raw bytes written in hex.
TARGETS = {
    "parse": [("urls.txt", b"")],
    # Listed as they are, and built from servers: plain, in brackets, with
    # the port, and with user part, brackets and port (the option byte).
    "listing": [("urls.txt", b"\x00"), ("servers.txt", b"\x01"), ("servers.txt", b"\x03"),
                ("servers.txt", b"\x09"), ("servers.txt", b"\x0f")],
    # Parsed with both optional fields, parsed with none, and set by hand,
    # with an IPv4 and an IPv6 host.
    "compose": [("urls.txt", b"\x03"), ("urls.txt", b"\x00"), ("fields.txt", b"\x07"), ("fields.txt", b"\x0f")],
    "path_encode": [("encode.txt", b""), ("urls.txt", b"")],
    "params_encode": [("encode.txt", b""), ("urls.txt", b"")],
    "component_encode": [("encode.txt", b""), ("urls.txt", b"")],
    "normalize": [("normalize.txt", b""), ("urls.txt", b"")],
    "url_decode": [("decode.txt", b""), ("encode.txt", b"")],
    # A byte of steps, then patterns and URL; the URLs of urls.txt after two
    # LFs (empty patterns), normalized and resolved.
    "edit": [("edit.txt", b"\x03"), ("edit.txt", b"\x0e"), ("edit.txt", b"\x17"), ("edit.txt", b"\x62"),
             ("edit.txt", b"\x86"), ("edit.txt", b"\xff"), ("urls.txt", b"\x10\x0a\x00\x0a\x00"),
             ("urls.txt", b"\xb4\x0a\x00\x0a\x00")],
    # Read as bytes and as UTF-16; the UTF-8 seeds are in utf8.txt.
    "utf8": [("encode.txt", b""), ("utf8.txt", None)],
}

UNIT = re.compile(r"\\u\{([0-9A-Fa-f]{1,4})\}")


def units(line):
    """The UTF-16LE bytes of one seed line, \\u{XXXX} taken as one code unit."""
    out = bytearray()
    pos = 0
    for m in UNIT.finditer(line):
        out += line[pos:m.start()].encode("utf-16-le")
        out += int(m.group(1), 16).to_bytes(2, "little")
        pos = m.end()
    out += line[pos:].encode("utf-16-le")
    return bytes(out)


def seeds(name, raw=False):
    text = (HERE / "seeds" / name).read_text(encoding="utf-8")
    for line in text.split("\n"):
        if line.startswith("#"):
            continue
        yield hex_bytes(line) if raw else units(line)


def hex_bytes(line):
    """A line of raw bytes: hex pairs, blanks between them ignored."""
    return bytes.fromhex(line)


def wanted():
    corpora = {}
    for target, lists in TARGETS.items():
        files = {}
        for name, prefix in lists:
            # A prefix of None marks a list of raw bytes in hex.
            for data in seeds(name, raw=prefix is None):
                data = (prefix or b"") + data
                files[hashlib.sha1(data).hexdigest()] = data
        corpora[target] = files
    return corpora


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for target, files in wanted().items():
        folder = HERE / "corpus" / target
        present = {p.name: p.read_bytes() for p in folder.glob("*")} if folder.is_dir() else {}
        if present == files:
            continue
        stale.append(target)
        if check:
            continue
        folder.mkdir(parents=True, exist_ok=True)
        for name in present.keys() - files.keys():
            (folder / name).unlink()
        for name, data in files.items():
            (folder / name).write_bytes(data)
    if check and stale:
        print("fuzz corpus out of date for: " + ", ".join(stale) + "; run fuzz/make_corpus.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
