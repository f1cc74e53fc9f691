"""urllist: the URI record library of urllist over str.

    >>> import urllist
    >>> urllist.parents("http://host/a/b/c.htm")
    ['http://host/a/b/', 'http://host/a/', 'http://host/']
    >>> urllist.parse("http://h/a.htm?x=1")["query"]
    [{'key': 'x', 'value': '1'}]

Text is str; a lone surrogate in it reaches the library as that one UTF-16
code unit. Nothing is fetched or looked up.
"""
from ._urllist import (URIError, compose, params_encode, parent, parents, parse, path_encode, url_decode,
                       url_encode)
from ._urllist import __version__  # noqa: F401 (the package's version, not in __all__)

__all__ = ["URIError", "compose", "params_encode", "parent", "parents", "parse", "path_encode",
           "url_decode", "url_encode"]
