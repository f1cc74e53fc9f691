"""urllist.URL: its fields, text and errors in tables, its value semantics
(equality, hash, order, immutability, pickling, copies), query, parent and
parents, replace, and the property that makes it a value: URL(str(url)) is
url, with the attributes that parse gives for str(url), over the fuzz seeds,
the URL corpus and random text."""
import copy
import pathlib
import pickle
import random
import re

import pytest
import urllist
from urllist import URL

PROTOCOL_EMPTY = "プロトコル フィールドが空です"
HOST_EMPTY = "ホスト フィールドが空です"
ROOT = pathlib.Path(__file__).resolve().parents[2]
CORPUS = ROOT.parent / "shared" / "data" / "urls"  # beside the project, where CI has it
FIELDS = ["protocol", "username", "password", "host", "port", "path", "document", "params", "bookmark",
          "ip_version", "fragment"]


# The text given, its fields (protocol|username|password|host|port|path|
# document|params|bookmark|ip_version|fragment), and the text the URL holds.
@pytest.mark.parametrize("text, fields, held", [
    ("http://u:p@h:81/a/b.htm?q=1#f", "http|u|p|h|81|/a/|b.htm|q=1#f||IPv4|f", "http://u:p@h:81/a/b.htm?q=1#f"),
    ("http://h/a/b.htm#top", "http|||h||/a/|b.htm||top|IPv4|top", "http://h/a/b.htm#top"),
    ("HTTP://h:80/a\\b.htm", "HTTP|||h||/a/|b.htm|||IPv4|", "HTTP://h/a/b.htm"),  # default port, "\\"
    ("ftp://h:21/", "ftp|||h||/||||IPv4|", "ftp://h/"),
    ("http://h:080/", "http|||h|080|/||||IPv4|", "http://h:080/"),  # compared as text
    ("https://[::1]:443/x", "https|||::1||/|x|||IPv6|", "https://[::1]/x"),
    ("http://user:secret@pw@h/x/y", "http|user|secret@pw|h||/x/|y|||IPv4|", "http://user:secret@pw@h/x/y"),
    ("http://:p@h/", "http|||h||/||||IPv4|", "http://h/"),  # no user name, no password
    ("http://h", "http|||h||/||||IPv4|", "http://h/"),
    ("http://h?x", "http|||h||/||x||IPv4|", "http://h/?x"),
    ("http://h/a#b/c", "http|||h||/a#b/|c|||IPv4|", "http://h/a#b/c"),  # "#" before the last "/"
    ("http://h/?a#b#c", "http|||h||/||a#b#c||IPv4|b#c", "http://h/?a#b#c"),
    ("http://b\u00fccher.example/caf\u00e9?\u6771=\U0001f600",
     "http|||b\u00fccher.example||/|caf\u00e9|\u6771=\U0001f600||IPv4|",
     "http://b\u00fccher.example/caf\u00e9?\u6771=\U0001f600"),
    ("http://h/\udc00.htm?\ud800", "http|||h||/|\udc00.htm|\ud800||IPv4|", "http://h/\udc00.htm?\ud800"),
    (" http://h/", " http|||h||/||||IPv4|", " http://h/"),  # not trimmed, as parse
])
def test_fields(text, fields, held):
    url = URL(text)
    assert "|".join(getattr(url, f) for f in FIELDS) == fields
    assert str(url) == held
    assert all(type(getattr(url, f)) is str for f in FIELDS)


@pytest.mark.parametrize("args, kwargs, error, message", [
    (("",), {}, urllist.URIError, PROTOCOL_EMPTY),
    (("a/b.htm",), {}, urllist.URIError, PROTOCOL_EMPTY),
    (("//h/a",), {}, urllist.URIError, PROTOCOL_EMPTY),
    (("http:///a",), {}, urllist.URIError, HOST_EMPTY),
    (("http://u@:8/",), {}, urllist.URIError, HOST_EMPTY),
    ((b"http://h/",), {}, TypeError, "text must be str, not bytes"),
    ((), {}, TypeError, "URL() takes exactly one argument"),
    (("http://h/", "x"), {}, TypeError, "URL() takes exactly one argument"),
    ((), {"text": "http://h/"}, TypeError, "URL() takes exactly one argument"),
])
def test_errors(args, kwargs, error, message):
    for make in (URL, lambda *a, **k: URL.__new__(URL, *a, **k)):
        with pytest.raises(error) as raised:
            make(*args, **kwargs)
        assert type(raised.value) is error
        assert str(raised.value).startswith(message)


def test_a_url_or_a_str_subclass_is_taken():
    url = URL("http://h/a")
    assert URL(url) is url

    class Text(str):
        pass

    made = URL(Text("http://h/a"))
    assert made == url and type(str(made)) is str


def test_value_semantics():
    a, b, c = URL("http://h:80/a"), URL("http://h/a"), URL("http://h/b")
    assert a == b and hash(a) == hash(b) and a != c
    assert len({a, b, c}) == 2
    assert sorted([c, a]) == [a, c] and a < c <= c and c > a >= b
    assert a != "http://h/a" and "http://h/a" != a
    with pytest.raises(TypeError):
        a < "http://h/b"
    for name in FIELDS + ["query", "parent"]:
        with pytest.raises(AttributeError):
            setattr(a, name, "x")
    with pytest.raises(AttributeError):
        a.other = 1
    with pytest.raises(TypeError):
        class Sub(URL):
            pass


@pytest.mark.parametrize("text", [
    "http://u:p@[::1]:8080/a\\b.htm?q=1&r#f", "https://h/caf\u00e9/?\U0001f600#\udc00", "ftp://h:21/x",
])
def test_repr_pickle_and_copies_give_the_same_url(text):
    url = URL(text)
    assert repr(url) == f"URL({str(url)!r})"
    assert eval(repr(url), {"URL": URL}) == url
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        again = pickle.loads(pickle.dumps(url, protocol))
        assert again == url and [getattr(again, f) for f in FIELDS] == [getattr(url, f) for f in FIELDS]
    assert copy.copy(url) is url and copy.deepcopy(url) is url


@pytest.mark.parametrize("text, pairs", [
    ("http://h/", []),
    ("http://h/?", []),
    ("http://h/?a=1&b=&c&&=d&a=2", [("a", "1"), ("b", ""), ("c", ""), ("", "d"), ("a", "2")]),
    ("http://h/?k=v=w#x=y&z", [("k", "v=w")]),  # the pairs stop at the first "#"
    ("http://h/?a%20b=c+d", [("a%20b", "c+d")]),  # raw
    ("http://h/?\u00e9=\ud800", [("\u00e9", "\ud800")]),
])
def test_query(text, pairs):
    url = URL(text)
    assert url.query == pairs
    assert dict(url.query) == dict(pairs)
    url.query.append(("x", "y"))  # a new list each time
    assert url.query == pairs
    # the pairs that parse gives, as tuples
    assert url.query == [(p["key"], p["value"]) for p in urllist.parse(text)["query"]]


@pytest.mark.parametrize("text, parents", [
    ("http://u:p@h:8/a/b/c.htm?q#f", ["http://h:8/a/b/", "http://h:8/a/", "http://h:8/"]),
    ("http://[::1]/a/b", ["http://[::1]/a/", "http://[::1]/"]),
    ("http://h/?x", ["http://h/"]),
    ("http://h/", []),
    ("http://h", []),
])
def test_parent_and_parents(text, parents):
    url = URL(text)
    assert url.parents() == [URL(p) for p in parents]
    assert [str(p) for p in url.parents()] == [str(URL(p)) for p in urllist.parents(str(url))]
    assert url.parent == (URL(parents[0]) if parents else None)
    for depth in range(4):
        assert url.parents(depth) == url.parents(max_depth=depth) == url.parents()[:depth]


def test_parents_of_a_long_path():
    url = URL("http://h/" + "a/" * 3000)
    listing = url.parents()
    assert len(listing) == 3000 and listing[-1] == URL("http://h/")
    assert url.parents(max_depth=2) == listing[:2]
    assert url.parent == listing[0]


@pytest.mark.parametrize("changes, held", [
    ({}, "http://u:p@h:8/a/b.htm?x=1#f"),
    ({"host": "example.org", "port": ""}, "http://u:p@example.org/a/b.htm?x=1#f"),
    ({"protocol": "https", "port": "443"}, "https://u:p@h/a/b.htm?x=1#f"),
    ({"username": "", "params": "", "bookmark": ""}, "http://h:8/a/b.htm"),
    ({"path": "/c/", "document": ""}, "http://u:p@h:8/c/?x=1#f"),
    ({"host": "::1", "ip_version": "IPv6"}, "http://u:p@[::1]:8/a/b.htm?x=1#f"),
    ({"host": "[::1]"}, "http://u:p@[::1]:8/a/b.htm?x=1#f"),
    ({"password": "s@cret"}, "http://u:s@cret@h:8/a/b.htm?x=1#f"),
])
def test_replace(changes, held):
    url = URL("http://u:p@h:8/a/b.htm?x=1#f")
    changed = url.replace(**changes)
    assert str(changed) == held
    for name, value in changes.items():
        if name != "port" and not (name == "host" and value.startswith("[")):
            assert getattr(changed, name) == value, name


@pytest.mark.parametrize("changes, error, message", [
    ({"host": ""}, urllist.URIError, HOST_EMPTY),
    ({"protocol": ""}, urllist.URIError, PROTOCOL_EMPTY),
    ({"port": "x"}, urllist.URIError, "port must be digits"),
    ({"host": "a/b"}, urllist.URIError, 'host must not hold "/"'),
    ({"path": "a/"}, urllist.URIError, 'path must be empty or start with "/"'),
    ({"ip_version": "v6"}, urllist.URIError, 'ipVersion is neither "IPv4" nor "IPv6"'),
    ({"hots": "h"}, TypeError, "replace() got an unexpected keyword argument 'hots'"),
    ({"query": "a=1"}, TypeError, "replace() got an unexpected keyword argument 'query'"),
    ({"port": 8}, TypeError, "port must be str, not int"),
])
def test_replace_errors(changes, error, message):
    with pytest.raises(error) as raised:
        URL("http://h/a").replace(**changes)
    assert type(raised.value) is error
    assert str(raised.value).startswith(message)
    with pytest.raises(TypeError, match="replace.. takes fields by name only"):
        URL("http://h/a").replace("http://g/")


def seed_list(name):
    text = (ROOT / "fuzz" / "seeds" / name).read_text(encoding="utf-8")
    lines = [line for line in text.split("\n") if not line.startswith("#")]
    return [re.sub(r"\\u\{([0-9A-Fa-f]{1,4})\}", lambda m: chr(int(m.group(1), 16)), line) for line in lines]


def corpus(name):
    path = CORPUS / name
    if not path.is_file():
        return []
    return path.read_bytes().decode("utf-8", "replace").splitlines()


def random_texts(count):
    rng = random.Random(25)
    pool = ["http", "HTTPS", "ftp", "://", ":", "@", "[", "]", "::1", "h", "/", "\\", "?", "#", "&", "=",
            "80", "443", "a", ".", "..", "%41", " ", "\u00e9", "\U0001f600", "\ud800"]
    return ["".join(rng.choice(pool) for _ in range(rng.randrange(1, 14))) for _ in range(count)]


def test_a_url_is_the_value_of_its_text():
    texts = (seed_list("urls.txt") + seed_list("fields.txt") + corpus("kasztp.txt")[:20000]
             + corpus("nonascii.txt") + random_texts(20000))
    made = 0
    for text in texts:
        try:
            url = URL(text)
        except urllist.URIError:
            fields = urllist.parse(text)
            assert not fields["protocol"] or not fields["host"], ascii(text)
            continue
        made += 1
        held = str(url)
        fields = urllist.parse(held)
        expected = [fields[f] for f in FIELDS[:9]] + [fields["ipVersion"], fields["fragment"]]
        assert [getattr(url, f) for f in FIELDS] == expected, ascii(text)
        assert URL(held) == url and str(URL(held)) == held, ascii(text)
        assert url.query == [(p["key"], p["value"]) for p in fields["query"]], ascii(text)
    assert made > 1000
