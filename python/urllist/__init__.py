"""urllist: the URI record library of urllist over str.

    >>> import urllist
    >>> urllist.parents("http://host/a/b/c.htm")
    ['http://host/a/b/', 'http://host/a/', 'http://host/']
    >>> url = urllist.URL("http://u@host:8080/a/b.htm?x=1&y=2#top")
    >>> url.host, url.port, dict(url.query), url.fragment
    ('host', '8080', {'x': '1', 'y': '2'}, 'top')
    >>> url.replace(port="")
    URL('http://u@host/a/b.htm?x=1&y=2#top')

Text is str; a lone surrogate in it reaches the library as that one UTF-16
code unit. Nothing is fetched or looked up.
"""
from ._urllist import (URL, URIError, component_encode, compose, form_decode, iter_parents, normalize,
                       params_encode, parent, parents, parse, path_encode, resolve, url_decode, url_encode)
from ._urllist import __version__  # noqa: F401 (the package's version, not in __all__)

__all__ = ["URIError", "URL", "component_encode", "compose", "form_decode", "iter_parents", "normalize",
           "params_encode", "parent", "parents", "parse", "path_encode", "resolve", "url_decode", "url_encode"]
