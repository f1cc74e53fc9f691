# Types of the urllist package; the docstrings in the module say the rest.
from typing import Any, Mapping, TypedDict

__version__: str

class URIError(ValueError):
    """Composition failed: the protocol or the host is empty, or a field would make another URL."""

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

def parents(text: str, /) -> list[str]:
    """Enclosing directory URLs of text (trimmed), nearest first. Never raises."""

def parent(url: str, trailing_slash: bool = True) -> str:
    """The enclosing directory URL of url, or "" when there is none. Never raises."""

def parse(url: str, /) -> Fields:
    """The raw fields of url, with ipVersion, normalized, query and fragment. Never raises."""

def compose(fields: Mapping[str, Any], auth: bool = False, bookmark: bool = False) -> str:
    """The URL of fields, each checked to read back as given.

    Raises URIError (no protocol or host, or a field that names the check it
    fails), ValueError, TypeError."""

def path_encode(text: str, /) -> str:
    """Percent-encoded for a path. Raises ValueError for a lone surrogate."""

def params_encode(text: str, /) -> str:
    """Percent-encoded for the query. Raises ValueError for a lone surrogate."""

def url_encode(url: str, /) -> str:
    """The URL with path and params encoded. Raises URIError, ValueError."""

def url_decode(text: str, /) -> str:
    """%XX and %uXXXX decoded as UTF-8; "" for ill-formed bytes. Never raises."""
