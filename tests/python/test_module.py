"""The urllist package: a table of cases per function, the errors, and the
passage of every kind of str (lone surrogates included) to the library and
back."""
import concurrent.futures
import functools
import inspect
import random
import re

import pytest
import urllist

PROTOCOL_EMPTY = "プロトコル フィールドが空です"
KEEP = functools.partial(urllist.url_encode, keep_escapes=True)
HOST_EMPTY = "ホスト フィールドが空です"


@pytest.mark.parametrize("text, expected", [
    ("http://host/dir1/dir2/page.htm", ["http://host/dir1/dir2/", "http://host/dir1/", "http://host/"]),
    (" \t http://host/a/b.htm\r\n", ["http://host/a/", "http://host/"]),
    ("\x00http://h/a/b\x00\x20", ["http://h/a/", "http://h/"]),
    ("\u00a0http://h/a/b", ["\u00a0http://h/a/", "\u00a0http://h/"]),  # only up to U+0020 is trimmed
    ("", []),
    ("   ", []),
    ("http://host/", []),
    ("http://host", []),
    ("http://host/?x", ["http://host"]),
    ("http://host\\a\\b.htm", ["http://host/a/", "http://host/"]),
    ("http://U:P@host/a/b.htm?q=/x/y#f", ["http://host/a/", "http://host/"]),
    ("http://user:secret@pw@h/x/y", ["http://h/x/", "http://h/"]),  # the last "@" ends the password
    ("http://u@[a@b]/x/y", ["http://[a@b]/x/", "http://[a@b]/"]),
    ("dir1/dir2/page.htm", ["://dir1/dir2/", "://dir1/"]),
    ("abcde", ["://"]),
    ("http://h/\ud800/x.htm", ["http://h/\ud800/", "http://h/"]),
    ("http://h/\U0001f600/x\udfff", ["http://h/\U0001f600/", "http://h/"]),
    ("http://h/caf\u00e9/\u6771\u4eac/", ["http://h/caf\u00e9/", "http://h/"]),
])
def test_parents(text, expected):
    assert urllist.parents(text) == expected
    assert list(urllist.iter_parents(text)) == expected


@pytest.mark.parametrize("max_depth", [None, 0, 1, 3, 4, 5, 10**30, True])
@pytest.mark.parametrize("text", [
    "http://h/a/b/c/d.htm",  # four lines
    "http://h/" + "a/" * 600 + "b/c/d.htm",  # long enough to be listed without the GIL
], ids=["short", "long"])
def test_max_depth(text, max_depth):
    everything = urllist.parents(text)
    expected = everything if max_depth is None else everything[:max_depth]
    assert urllist.parents(text, max_depth) == expected
    assert urllist.parents(text, max_depth=max_depth) == expected
    assert list(urllist.iter_parents(text, max_depth=max_depth)) == expected


@pytest.mark.parametrize("max_depth, error, message", [
    (-1, ValueError, "max_depth must be None or at least 0"),
    (-10**30, ValueError, "max_depth must be None or at least 0"),
    (1.0, TypeError, "max_depth must be None or an int, not float"),
    ("1", TypeError, "max_depth must be None or an int, not str"),
])
@pytest.mark.parametrize("function", [urllist.parents, urllist.iter_parents])
def test_max_depth_errors(function, max_depth, error, message):
    with pytest.raises(error, match=message):
        function("http://h/a/b", max_depth=max_depth)


@pytest.mark.parametrize("call, message", [
    (lambda: urllist.parents(), "parents() missing required argument 'text' (pos 1)"),
    (lambda: urllist.parents(text="http://h/a"), "parents() got an unexpected keyword argument 'text'"),
    (lambda: urllist.parents("http://h/a", 1, 2), "parents() takes at most 2 arguments (3 given)"),
    (lambda: urllist.parents("http://h/a", None, max_depth=1),
     "parents() got multiple values for argument 'max_depth'"),
    (lambda: urllist.parent(trailing_slash=False), "parent() missing required argument 'url' (pos 1)"),
    (lambda: urllist.resolve("http://h/"), "resolve() missing required argument 'ref' (pos 2)"),
])
def test_arguments_are_bound_as_python_binds_them(call, message):
    with pytest.raises(TypeError, match=re.escape(message)):
        call()


def test_iter_parents_holds_one_line_at_a_time():
    # parents() of this text would hold 1.6 GB of lines; the iterator one.
    text = "http://h/" + "a/" * 40000
    lines = urllist.iter_parents(text)
    assert iter(lines) is lines
    assert [len(next(lines)) for _ in range(3)] == [len(text) - 2, len(text) - 4, len(text) - 6]
    short = urllist.iter_parents(" http://h/a/b ")
    assert list(short) == ["http://h/a/", "http://h/"]
    with pytest.raises(StopIteration):
        next(short)  # and stays exhausted


def test_parents_of_a_long_url_without_the_gil():
    url = "http://h/" + "a/" * 5000
    listing = urllist.parents(url)
    assert len(listing) == 5000
    assert listing[0] == url[:-2] and listing[-1] == "http://h/"


def test_long_texts_in_threads_give_what_one_thread_gives():
    # Long enough to be listed and encoded without the GIL.
    texts = [f"http://h{i}/" + "\u00e9/" * (600 + i) + "x y.htm" for i in range(8)]
    alone = [(urllist.parents(t), urllist.path_encode(t), urllist.parent(t, False)) for t in texts]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda t: (urllist.parents(t), urllist.path_encode(t),
                                            urllist.parent(t, False)), texts * 4))
    assert together == alone * 4


@pytest.mark.parametrize("url, with_slash, without_slash", [
    ("http://host/dir1/dir2/page.htm", "http://host/dir1/dir2/", "http://host/dir1/dir2"),
    ("http://host/dir1/", "http://host/", "http://host"),
    ("http://h/a", "http://h/", "http://h"),
    ("http://h/", "", ""),
    ("http://host/?x", "http://host", "http://host"),
    ("http://host/a//", "http://host/a/", "http://host/a"),
    ("http://host/a#b/c.htm", "http://host/a#b/", "http://host/a#b"),
    ("HTTP://Host/A/B", "HTTP://Host/A/", "HTTP://Host/A"),
    ("ab/cd", "://ab/", "://ab"),
    ("abcd", "", ""),
    ("", "", ""),
    (" http://h/a/b ", " http://h/a/", " http://h/a"),  # not trimmed
    ("http://h/\udc00/\ud800", "http://h/\udc00/", "http://h/\udc00"),
])
def test_parent(url, with_slash, without_slash):
    assert urllist.parent(url) == with_slash
    assert urllist.parent(url, True) == with_slash
    assert urllist.parent(url, trailing_slash=False) == without_slash


# protocol|username|password|host|port|path|document|params|bookmark|ipVersion,
# then normalized, the query pairs and the fragment.
@pytest.mark.parametrize("url, fields, normalized, query, fragment", [
    # Query pairs stop at the first "#" of the params, and the fragment is
    # the bookmark, or else what follows that "#".
    ("http://u:p@h:81/a/b.htm?q#f", "http|u|p|h|81|/a/|b.htm|q#f||IPv4",
     "http://u:p@h:81/a/b.htm?q#f", [("q", "")], "f"),
    ("http://h/s?q=1&t=2#top#x", "http|||h||/|s|q=1&t=2#top#x||IPv4", "http://h/s?q=1&t=2#top#x",
     [("q", "1"), ("t", "2")], "top#x"),
    ("http://h/a#b?c#d", "http|||h||/|a|c#d|b|IPv4", "http://h/a#b?c#d", [("c", "")], "b"),
    ("http://h/a/b.htm#top", "http|||h||/a/|b.htm||top|IPv4", "http://h/a/b.htm#top", [], "top"),
    ("http://u:p@[::1]:8080/a\\b.htm?x=1&y", "http|u|p|::1|8080|/a/|b.htm|x=1&y||IPv6",
     "http://u:p@[::1]:8080/a/b.htm?x=1&y", [("x", "1"), ("y", "")], ""),
    ("a/b.htm?k=v=w&&=e&", "|||||a/|b.htm|k=v=w&&=e&||IPv4", "a/b.htm?k=v=w&&=e&",
     [("k", "v=w"), ("", "e")], ""),
    ("http://h/%41?a%20b=c+d&%26=%3D", "http|||h||/|%41|a%20b=c+d&%26=%3D||IPv4",
     "http://h/%41?a%20b=c+d&%26=%3D", [("a%20b", "c+d"), ("%26", "%3D")], ""),
    ("http://h/a\\b?c\\d", "http|||h||/a/|b|c\\d||IPv4", "http://h/a/b?c\\d", [("c\\d", "")], ""),
    ("", "|||||||||IPv4", "", [], ""),
    ("http://user:secret@pw@h/x/y", "http|user|secret@pw|h||/x/|y|||IPv4", "http://user:secret@pw@h/x/y", [], ""),
    ("http://u@[a@b]/x/y", "http|u||a@b||/x/|y|||IPv6", "http://u@[a@b]/x/y", [], ""),
    ("http://h/\udc00.htm?\ud800=\U0001f600", "http|||h||/|\udc00.htm|\ud800=\U0001f600||IPv4",
     "http://h/\udc00.htm?\ud800=\U0001f600", [("\ud800", "\U0001f600")], ""),
])
def test_parse(url, fields, normalized, query, fragment):
    got = urllist.parse(url)
    assert list(got) == ["protocol", "username", "password", "host", "port", "path", "document",
                         "params", "bookmark", "ipVersion", "normalized", "query", "fragment"]
    assert "|".join(got[k] for k in list(got)[:10]) == fields
    assert got["normalized"] == normalized
    assert got["query"] == [{"key": k, "value": v} for k, v in query]
    assert got["fragment"] == fragment


WEB = {"protocol": "http", "username": "u", "password": "p", "host": "h", "port": "80",
       "path": "/a/", "document": "b.htm", "params": "x=1", "bookmark": "top"}


@pytest.mark.parametrize("fields, auth, bookmark, expected", [
    (WEB, False, False, "http://h/a/b.htm?x=1"),
    (WEB, True, False, "http://u:p@h/a/b.htm?x=1"),
    (WEB, False, True, "http://h/a/b.htm?x=1#top"),
    (WEB, True, True, "http://u:p@h/a/b.htm?x=1#top"),
    ({**WEB, "port": "8080", "password": ""}, True, False, "http://u@h:8080/a/b.htm?x=1"),
    ({**WEB, "username": ""}, True, False, "http://h/a/b.htm?x=1"),
    ({"protocol": "HTTPS", "host": "h", "port": "443", "path": "/"}, False, False, "HTTPS://h/"),
    ({"protocol": "ftp", "host": "h", "port": "021"}, False, False, "ftp://h:021"),
    ({"protocol": "http", "host": "::1", "path": "/", "ipVersion": "IPv6"}, False, False, "http://[::1]/"),
    ({"protocol": "http", "host": "[::1]", "path": "/", "ipVersion": "IPv6"}, False, False, "http://[::1]/"),
    ({"protocol": "http", "host": "h", "normalized": "ignored", "query": [1, 2], "fragment": "ignored"},
     False, False, "http://h"),
    ({"protocol": "http", "host": "h", "path": "/a b/\ud800"}, False, False, "http://h/a b/\ud800"),
])
def test_compose(fields, auth, bookmark, expected):
    assert urllist.compose(fields, auth, bookmark) == expected
    assert urllist.compose(fields, auth=auth, bookmark=bookmark) == expected


@pytest.mark.parametrize("url", [
    "http://u:p@h:81/a/b.htm?q#f", "http://u:p@h:8080/a\\b.htm?x=1&y", "https://h/a.htm#top",
    # IPv6 hosts come back in their brackets.
    "http://[::1]/", "http://[::1]:8080/a/b.htm", "http://u:p@[::1]:8080/a/b.htm#top",
    "http://u@[2001:db8::7]/a/?x=1", "https://[fe80::1%25eth0]:8443/c/d.htm#sec",
])
def test_compose_of_parse_gives_the_normalized_url(url):
    assert urllist.compose(urllist.parse(url), auth=True, bookmark=True) == urllist.parse(url)["normalized"]


@pytest.mark.parametrize("fields, error, message", [
    ({}, urllist.URIError, PROTOCOL_EMPTY),
    ({"host": "h"}, urllist.URIError, PROTOCOL_EMPTY),
    ({"protocol": "http"}, urllist.URIError, HOST_EMPTY),
    ({"protocol": "http", "host": "h", "nope": "x"}, urllist.URIError, 'unknown field "nope"'),
    ({"\ud800": "x"}, urllist.URIError, 'unknown field "\\ud800"'),
    ({"protocol": "http", "host": 1}, TypeError, 'field "host" is not a string'),
    ({"normalized": None}, TypeError, 'field "normalized" is not a string'),
    ({1: "x"}, TypeError, "field names must be str"),
    ({"ipVersion": "ipv6"}, urllist.URIError, 'ipVersion is neither "IPv4" nor "IPv6"'),
    # Fields that would make another URL, each named, as urlkit compose names them.
    ({"protocol": "http", "host": "h", "path": "a/"}, urllist.URIError, 'path must be empty or start with "/"'),
    ({"protocol": "http", "host": "h", "port": "abc"}, urllist.URIError, "port must be digits"),
    ({"protocol": "http", "host": "h/x"}, urllist.URIError, 'host must not hold "/"'),
    ({"protocol": "http", "host": "a\nb"}, urllist.URIError, "host must not hold a control character"),
    ({"protocol": "http", "host": "::1"}, urllist.URIError, 'host must not hold ":"'),
    ({"protocol": "http", "host": "h", "document": "a"}, urllist.URIError, 'document must start with "/"'),
    ({"protocol": "my app", "host": "h"}, urllist.URIError, "protocol must hold only letters"),
    ("http://h/", TypeError, "fields must be a dict"),
    ([("protocol", "http")], TypeError, "fields must be a dict"),
])
def test_compose_errors(fields, error, message):
    with pytest.raises(error) as raised:
        urllist.compose(fields)
    assert type(raised.value) is error
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("fields, message", [
    ({"protocol": "http", "username": "a:b", "host": "h"}, 'username must not hold ":"'),
    ({"protocol": "http", "username": "u", "password": "p#q", "host": "h"}, 'password must not hold "#"'),
    ({"protocol": "http", "host": "h", "path": "/", "bookmark": "a/b"}, 'bookmark must not hold "/" without params'),
    ({"protocol": "http", "host": "h", "bookmark": "top"}, "path must not be empty before a bookmark"),
])
def test_compose_checks_what_auth_and_bookmark_write(fields, message):
    assert urllist.compose(fields).startswith("http://h")  # not written, not checked
    with pytest.raises(urllist.URIError, match=message):
        urllist.compose(fields, auth=True, bookmark=True)


def test_uri_error_is_a_value_error_with_a_code():
    assert issubclass(urllist.URIError, ValueError)
    assert urllist.URIError.__module__ == "urllist"
    assert urllist.URIError("made here").code is None
    with pytest.raises(urllist.URIError) as raised:
        urllist.compose({"host": "h"})
    assert raised.value.code == "protocol-empty"


@pytest.mark.parametrize("function, text, expected", [
    (urllist.path_encode, "a+b c/\u00e9", "a%2Bb%20c/%C3%A9"),
    (urllist.path_encode, "%", "%25"),
    (urllist.path_encode, "\x00\x7f\x80", "%00\x7f%C2%80"),
    (urllist.path_encode, "\U0001f600", "%F0%9F%98%80"),
    (urllist.path_encode, "!$&'(),-./:;=?@_~", "!$&'(),-./:;=?@_~"),
    (urllist.path_encode, "*<>#\"{}|\\^[]`", "%2A%3C%3E%23%22%7B%7D%7C%5C%5E%5B%5D%60"),
    (urllist.path_encode, "", ""),
    (urllist.params_encode, "a+b c", "a+b%20c"),
    (urllist.params_encode, "\x80\u00e9", "\x80%C3%A9"),
    (urllist.url_encode, "http://user@host:80/a b.htm#frag", "http://host/a%20b.htm"),
    (urllist.url_encode, "http://h/a b?x y+z#f", "http://h/a%20b?x%20y+z%23f"),
    (urllist.url_encode, "http://u@[::1]:8080/a b#f", "http://[::1]:8080/a%20b"),
    (urllist.url_decode, "caf%C3%A9+%u20AC", "caf\u00e9+\u20ac"),
    (urllist.url_decode, "%7e%7E%41", "~~A"),
    (urllist.url_decode, "%zz1", "1"),
    (urllist.url_decode, "%E9", ""),
    (urllist.url_decode, "%uD800", "\ufffd"),
    (urllist.url_decode, "%uD83D%uDE00", "\ufffd\ufffd"),
    (urllist.url_decode, "", ""),
    (urllist.component_encode, "a&b=c/d?e#f+g", "a%26b%3Dc%2Fd%3Fe%23f%2Bg"),
    (urllist.component_encode, "-._~AZaz09 %\u00e9\U0001f600", "-._~AZaz09%20%25%C3%A9%F0%9F%98%80"),
    (urllist.component_encode, "", ""),
    (urllist.form_decode, "a+b%2Bc%20d", "a b+c d"),
    (urllist.form_decode, "caf%C3%A9++", "caf\u00e9  "),
    (urllist.form_decode, "%E9+", ""),
    (KEEP, "http://u@h:80/a%20b c%2x%?q=%41 #f", "http://h/a%20b%20c%252x%25?q=%41%20%23f"),
    (KEEP, "http://h/a%20b c", "http://h/a%20b%20c"),
    (KEEP, "http://h/caf\u00e9", "http://h/caf%C3%A9"),
])
def test_percent(function, text, expected):
    assert function(text) == expected


@pytest.mark.parametrize("function, text, error, message", [
    (urllist.path_encode, "ab\ud800", urllist.URIError, "Lone surrogate at position 3"),
    (urllist.params_encode, "\udc00", urllist.URIError, "Lone surrogate at position 1"),
    # The position counts UTF-16 code units: the emoji before it takes two.
    (urllist.path_encode, "\U0001f600\udfff", urllist.URIError, "Lone surrogate at position 3"),
    # A whole URL's position counts in the URL, not in the field that holds it.
    (urllist.url_encode, "http://h/abc/\ud800x", urllist.URIError, "Lone surrogate at position 14"),
    (urllist.url_encode, "http://h\ud800/a?\U0001f600=\udc00", urllist.URIError, "Lone surrogate at position 16"),
    (urllist.url_encode, "a/b.htm", urllist.URIError, PROTOCOL_EMPTY),
    (urllist.url_encode, "", urllist.URIError, PROTOCOL_EMPTY),
    (urllist.url_encode, "http:///a", urllist.URIError, HOST_EMPTY),
    (urllist.component_encode, "a\ud800", urllist.URIError, "Lone surrogate at position 2"),
    (KEEP, "http://h/abc/%41\udc00", urllist.URIError, "Lone surrogate at position 17"),
    (KEEP, "a/b.htm", urllist.URIError, PROTOCOL_EMPTY),
])
def test_percent_errors(function, text, error, message):
    with pytest.raises(error) as raised:
        function(text)
    assert type(raised.value) is error
    assert str(raised.value).startswith(message)


# RFC 3986's own examples (section 5.4) are the library's tests; these rows
# show that each reaches it, and the readings that differ from parse's.
@pytest.mark.parametrize("function, args, expected", [
    (urllist.normalize, ("HTTP://EXAMPLE.COM:80/./a/../b/%7euser",), "http://example.com/b/~user"),
    (urllist.normalize, ("https://[::1]:443",), "https://[::1]/"),
    (urllist.normalize, ("http://h/a%2fb%25%41#%7E",), "http://h/a%2Fb%25A#~"),
    (urllist.normalize, ("a/./b/../c",), "a/./b/../c"),  # a relative path keeps its dots
    (urllist.normalize, ("",), ""),
    (urllist.normalize, (" \tHTTP://H/a/../b \r\n",), "http://h/b"),  # blanks dropped, as urlkit drops them
    (urllist.normalize, ("\u00a0http://h/",), "\u00a0http://h/"),  # only up to U+0020
    (urllist.resolve, ("http://a/b/c/d;p?q", "../g"), "http://a/b/g"),
    (urllist.resolve, ("http://a/b/c/d;p?q", "?y#s"), "http://a/b/c/d;p?y#s"),
    (urllist.resolve, ("http://a/b/c/d;p?q", "//g"), "http://g"),
    (urllist.resolve, ("http://a/b/c/d;p?q#f", ""), "http://a/b/c/d;p?q"),
    (urllist.resolve, ("http://a/b/c/d;p?q", "http:g"), "http:g"),
    (urllist.resolve, (" http://a/b/c/d;p?q\n", " ../g "), "http://a/b/g"),
])
def test_rfc3986(function, args, expected):
    assert function(*args) == expected


def test_resolve_needs_a_base_with_a_scheme():
    with pytest.raises(urllist.URIError, match="the base URI has no scheme: a/b"):
        urllist.resolve("a/b", "c")
    assert urllist.resolve(base="http://h/a/b", ref="c") == "http://h/a/c"


@pytest.mark.parametrize("function", [
    urllist.parents, urllist.iter_parents, urllist.parent, urllist.parse, urllist.path_encode,
    urllist.params_encode, urllist.component_encode, urllist.url_encode, KEEP, urllist.url_decode,
    urllist.form_decode, urllist.normalize, urllist.URL,
    lambda v: urllist.resolve(v, "a"), lambda v: urllist.resolve("http://h/", v),
])
@pytest.mark.parametrize("value", [b"http://h/a", None, 1])
def test_text_must_be_str(function, value):
    with pytest.raises(TypeError):
        function(value)


def same_code_units(text):
    """text after a trip through UTF-16: two lone halves that stand side by
    side in a str make one pair, hence one code point, on the way back."""
    return text.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "surrogatepass")


def test_every_kind_of_str_reaches_the_library_and_comes_back():
    # Without "/", "\\", "?" and "#" the text is all document, so it shows
    # the conversions both ways: ASCII, Latin-1, two- and four-byte storage,
    # lone surrogates at either end and in pairs. The normalized text is
    # then the input, and the very str given where that is the same text.
    pools = [range(0x20, 0x7f), range(0x80, 0x100), range(0x100, 0xd800), range(0xd800, 0xe000),
             range(0xe000, 0x10000), range(0x10000, 0x110000)]
    rng = random.Random(15)
    for _ in range(3000):
        chars = [chr(rng.choice(rng.choice(pools[:rng.randrange(1, 7)]))) for _ in range(rng.randrange(12))]
        text = "".join(chars).translate({ord(c): "x" for c in "/\\?#"})
        fields = urllist.parse(text)
        assert fields["document"] == fields["normalized"] == same_code_units(text), ascii(text)


def test_documented():
    assert urllist.__version__
    for name in urllist.__all__:
        assert getattr(urllist, name).__doc__, name
    assert str(inspect.signature(urllist.compose)) == "(fields, auth=False, bookmark=False)"


@pytest.mark.parametrize("call, code", [
    (lambda: urllist.compose({}), "protocol-empty"),
    (lambda: urllist.compose({"protocol": "http"}), "host-empty"),
    (lambda: urllist.compose({"protocol": "http", "host": "h", "port": "x"}), "port-invalid"),
    (lambda: urllist.compose({"protocol": "http", "host": "h", "bogus": ""}), "unknown-field"),
    (lambda: urllist.path_encode("a\ud800"), "lone-surrogate"),
    (lambda: urllist.resolve("a/b", "c"), "base-no-scheme"),
])
def test_uri_errors_name_their_code(call, code):
    # The message stays the library's; code is the stable name urlkit prints too.
    with pytest.raises(urllist.URIError) as e:
        call()
    assert e.value.code == code
