"""The urllist package against urlkit built from the same tree, input for
input, on the fuzz seed lists and on the URL corpus: parents, parse,
compose, encode, decode, normalize and resolve must give what urlkit
prints.

urlkit reads UTF-8 lines, so inputs that hold a lone surrogate, a CR or an
LF cannot reach it and are left to the package's own table. It writes one
line per input: an empty one for an input that fails, or whose result
would hold a line break."""
import json
import os
import pathlib
import re
import subprocess

import pytest
import urllist

URLKIT = os.environ.get("URLLIST_URLKIT")
ROOT = pathlib.Path(__file__).resolve().parents[2]
SEEDS = ROOT / "fuzz" / "seeds"
CORPUS = ROOT.parent / "shared" / "data" / "urls"  # beside the project, where CI has it
BASE = "http://a/b/c/d;p?q"  # RFC 3986's own, for resolve

pytestmark = pytest.mark.skipif(not URLKIT, reason="urlkit is not built")

UNIT = re.compile(r"\\u\{([0-9A-Fa-f]{1,4})\}")
LONE = re.compile("[\ud800-\udfff]")
ERROR = re.compile(r"urlkit: error: line (\d+): (.*)")
# urlkit prints the library's message in English with its code after it
# ("empty host [host-empty]"); the package raises the library's own
# message, which for these two is Japanese.
CODED = re.compile(r"(.*) \[([a-z]+(?:-[a-z0-9]+)*)\]")
ENGLISH = {"プロトコル フィールドが空です": "empty protocol", "ホスト フィールドが空です": "empty host"}


def same_error(printed, error):
    """Whether urlkit's line for an input reports what the package raised."""
    m = CODED.fullmatch(printed or "")
    if not m:
        return False
    code = getattr(error, "code", None)
    return (code is None or code == m.group(2)) and m.group(1) == ENGLISH.get(str(error), str(error))


def seed_list(name):
    """The inputs of a seed list, \\u{XXXX} taken as that code unit."""
    text = (SEEDS / name).read_text(encoding="utf-8")
    lines = [line for line in text.split("\n") if not line.startswith("#")]
    return [UNIT.sub(lambda m: chr(int(m.group(1), 16)), line) for line in lines]


def corpus(name):
    path = CORPUS / name
    if not path.is_file():
        pytest.skip(f"{name} is not in the URL corpus directory")
    data = path.read_bytes()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]  # a byte-order mark, not part of the first line
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    texts = []
    for raw in lines:
        try:
            texts.append(raw.decode("utf-8"))
        except UnicodeDecodeError:
            pass  # urlkit reports such a line; nothing to compare
    return texts


SOURCES = {
    "seeds/urls.txt": lambda: seed_list("urls.txt"),
    "seeds/encode.txt": lambda: seed_list("encode.txt"),
    "seeds/decode.txt": lambda: seed_list("decode.txt"),
    "seeds/fields.txt": lambda: seed_list("fields.txt"),
    "corpus/kasztp.txt": lambda: corpus("kasztp.txt"),
    "corpus/nonascii.txt": lambda: corpus("nonascii.txt"),
}


@pytest.fixture(params=list(SOURCES))
def inputs(request):
    texts = [t for t in SOURCES[request.param]() if not LONE.search(t) and "\r" not in t and "\n" not in t]
    assert texts
    return texts


def urlkit(args, texts):
    """urlkit's stdout for the texts on stdin, and its errors by line number."""
    stdin = "".join(t + "\n" for t in texts).encode("utf-8")
    done = subprocess.run([URLKIT, *args], input=stdin, capture_output=True, check=False)
    assert done.returncode in (0, 1), done.stderr
    errors = {}
    for line in done.stderr.decode("utf-8").splitlines():
        m = ERROR.fullmatch(line)
        assert m, line
        errors[int(m.group(1))] = m.group(2)
    return done.stdout.decode("utf-8"), errors


def as_printed(text):
    """What urlkit prints for the text: a lone surrogate becomes U+FFFD."""
    return LONE.sub("\ufffd", text)


def agree(output, texts, pieces):
    """output must be the pieces in order; names the first input that differs."""
    at = 0
    for text, piece in zip(texts, pieces):
        assert output.startswith(piece, at), (
            f"input {text!r}: urlkit gave {output[at:at + len(piece) + 40]!r}, the package {piece!r}")
        at += len(piece)
    assert at == len(output), f"urlkit printed more: {output[at:at + 80]!r}"


def test_parents(inputs):
    output, errors = urlkit(["parents", "-"], inputs)
    assert not errors
    pieces = ["".join(line + "\n" for line in urllist.parents(t)) for t in inputs]
    agree(output, inputs, [("\n" if i else "") + p for i, p in enumerate(pieces)])


def test_parse(inputs):
    output, errors = urlkit(["parse", "-"], inputs)
    assert not errors
    printed = output.splitlines()
    assert len(printed) == len(inputs)
    for text, line in zip(inputs, printed):
        theirs, ours = json.loads(line), urllist.parse(text)
        # The keys urlkit prints, all of them; "query" too once it has it.
        assert {k: ours.get(k) for k in theirs} == theirs, text


@pytest.mark.parametrize("args, function", [
    (["encode", "--path"], urllist.path_encode),
    (["encode", "--params"], urllist.params_encode),
    (["encode", "--component"], urllist.component_encode),
    (["encode", "--url"], urllist.url_encode),
    (["encode", "--url", "--keep-escapes"], lambda t: urllist.url_encode(t, keep_escapes=True)),
    (["decode"], urllist.url_decode),
    (["decode", "--form"], urllist.form_decode),
    (["normalize"], urllist.normalize),
    (["resolve", BASE], lambda t: urllist.resolve(BASE, t)),
], ids=lambda v: " ".join(v) if isinstance(v, list) else "")
def test_one_text_each(inputs, args, function):
    output, errors = urlkit(args + ["-"], inputs)
    pieces = []
    for number, text in enumerate(inputs, 1):
        try:
            result = function(text)
        except ValueError as e:
            assert same_error(errors.get(number), e), (text, errors.get(number), str(e))
            pieces.append("\n")
            continue
        if "\n" in result or "\r" in result:
            assert errors.get(number) == "decoded text holds a line break; use -z [holds-line-break]", text
            pieces.append("\n")
            continue
        assert number not in errors, (text, errors[number])
        pieces.append(as_printed(result) + "\n")
    agree(output, inputs, pieces)


def test_compose(inputs):
    # Each parse composed again, with user information and bookmark: the
    # same URL, or the same error for the same field.
    records = [json.dumps(urllist.parse(t), ensure_ascii=False) for t in inputs]
    output, errors = urlkit(["compose", "--auth", "--bookmark", "-"], records)
    pieces = []
    for number, text in enumerate(inputs, 1):
        try:
            result = urllist.compose(urllist.parse(text), auth=True, bookmark=True)
        except urllist.URIError as e:
            assert same_error(errors.get(number), e), (text, errors.get(number), str(e))
            pieces.append("\n")  # its empty record
            continue
        assert number not in errors, (text, errors[number])
        pieces.append(result + "\n")
    agree(output, inputs, pieces)
