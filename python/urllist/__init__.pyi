# Types of the urllist package; the docstrings in the module say the rest.
# tests/python/test_stubs.py holds this file to the module's names and
# signatures, importing it as Python.
from __future__ import annotations

from typing import Any, Iterator, Mapping, TypedDict

__version__: str

__all__ = ["URIError", "URL", "component_encode", "compose", "form_decode", "iter_parents", "normalize",
           "params_encode", "parent", "parents", "parse", "path_encode", "resolve", "url_decode", "url_encode"]

class URIError(ValueError):
    """The library could not do what was asked: compose (no protocol or host, or a field that
    would make another URL), encode (a lone surrogate), resolve (a base without scheme)."""

    code: str | None
    """The error's stable name for programs ("host-empty"), as urlkit prints it; None for one made by hand."""

class QueryPair(TypedDict):
    key: str
    value: str

class Fields(TypedDict):
    protocol: str
    username: str
    password: str
    host: str
    port: str
    path: str
    document: str
    params: str
    bookmark: str
    ipVersion: str
    normalized: str
    query: list[QueryPair]
    fragment: str

class URL:
    """An absolute URL as an immutable value, compared, ordered and hashed by its text.

    Holds the text that the record composes from the fields of what it was given, with user
    information and bookmark; every attribute is that text's field, raw."""

    def __init__(self, text: str | URL, /) -> None:
        """Raises URIError when text has no protocol or no host, TypeError for another type."""
    @property
    def protocol(self) -> str: ...
    @property
    def username(self) -> str: ...
    @property
    def password(self) -> str: ...
    @property
    def host(self) -> str:
        """An IPv6 address without its brackets."""
    @property
    def port(self) -> str: ...
    @property
    def path(self) -> str: ...
    @property
    def document(self) -> str: ...
    @property
    def params(self) -> str:
        """Everything after the first "?", a "#" in it included."""
    @property
    def bookmark(self) -> str: ...
    @property
    def ip_version(self) -> str:
        """"IPv4" or "IPv6"."""
    @property
    def fragment(self) -> str:
        """The bookmark, or else the text after the first "#" of the params."""
    @property
    def query(self) -> list[tuple[str, str]]:
        """A new list of the (key, value) pairs of the params up to their first "#"."""
    @property
    def parent(self) -> URL | None:
        """The enclosing directory's URL; None at the site root."""
    def parents(self, max_depth: int | None = None) -> list[URL]:
        """Every enclosing directory's URL, nearest first; at most max_depth of them."""
    def replace(self, *, protocol: str = ..., username: str = ..., password: str = ..., host: str = ...,
                port: str = ..., path: str = ..., document: str = ..., params: str = ..., bookmark: str = ...,
                ip_version: str = ...) -> URL:
        """A new URL with the fields given set, each checked as compose checks it. Raises URIError
        (also for an ip_version other than "IPv4" and "IPv6"), TypeError (an unknown name)."""
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __lt__(self, other: URL) -> bool: ...
    def __le__(self, other: URL) -> bool: ...
    def __gt__(self, other: URL) -> bool: ...
    def __ge__(self, other: URL) -> bool: ...
    def __hash__(self) -> int: ...

def parents(text: str, /, max_depth: int | None = None) -> list[str]:
    """Enclosing directory URLs of text (trimmed), nearest first; at most max_depth of them.

    A path of d segments lists about d times half the text: iter_parents gives one line at a time."""

def iter_parents(text: str, /, max_depth: int | None = None) -> Iterator[str]:
    """The lines of parents(text, max_depth=max_depth), one per next(), holding one line."""

def parent(url: str, trailing_slash: bool = True) -> str:
    """The enclosing directory URL of url, or "" when there is none. Raises only TypeError."""

def parse(url: str, /) -> Fields:
    """The raw fields of url, with ipVersion, normalized, query and fragment. Raises only TypeError."""

def compose(fields: Mapping[str, Any], auth: bool = False, bookmark: bool = False) -> str:
    """The URL of fields, each checked to read back as given.

    Raises URIError (no protocol or host, a field that names the check it
    fails, an unknown key, an ipVersion other than "IPv4" and "IPv6"), TypeError."""

def path_encode(text: str, /) -> str:
    """Percent-encoded for a path. Raises URIError for a lone surrogate."""

def params_encode(text: str, /) -> str:
    """Percent-encoded for the query. Raises URIError for a lone surrogate."""

def component_encode(text: str, /) -> str:
    """Percent-encoded to stand as one query key or value, or one path segment. Raises URIError for a lone
    surrogate."""

def url_encode(url: str, /, keep_escapes: bool = False) -> str:
    """The URL with path, document and params encoded; with keep_escapes an escape stays as written. Raises
    URIError (no protocol or host, or a lone surrogate, at its position in url)."""

def url_decode(text: str, /) -> str:
    """%XX and %uXXXX decoded as UTF-8; "" for ill-formed bytes. Raises only TypeError."""

def form_decode(text: str, /) -> str:
    """"+" read as a space, then decoded as url_decode does. Raises only TypeError."""

def normalize(url: str, /) -> str:
    """The RFC 3986 normal form of the URI reference url, trimmed. Raises only TypeError."""

def resolve(base: str, ref: str) -> str:
    """The target of ref against base by RFC 3986, both trimmed. Raises URIError when base has no scheme."""
