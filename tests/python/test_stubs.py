"""The type stubs (urllist/__init__.pyi) against the module: the stubs,
imported as Python, must name what the package exports, each function with
the parameters of the function itself (names, kinds, defaults), and each
class with the public attributes and methods of the class."""
import importlib.machinery
import importlib.util
import inspect
import pathlib
import typing

import pytest
import urllist

STUBS = pathlib.Path(urllist.__file__).with_name("__init__.pyi")


@pytest.fixture(scope="module")
def stubs():
    loader = importlib.machinery.SourceFileLoader("urllist_stubs", str(STUBS))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


def public(names):
    return {n for n in names if not n.startswith("_")}


def parameters(function, drop_self=False):
    """(name, kind, default) of each parameter; the stubs' "..." stands for any default."""
    found = list(inspect.signature(function).parameters.values())
    if drop_self:
        found = found[1:]
    return [(p.name, p.kind, "..." if p.default is ... else p.default) for p in found]


def test_the_stubs_export_what_the_package_exports(stubs):
    assert stubs.__all__ == urllist.__all__
    imported = {"annotations", "Any", "Iterator", "Mapping", "TypedDict"}
    typing_only = {n for n, v in vars(stubs).items() if typing.is_typeddict(v)} | imported
    assert public(vars(stubs)) - typing_only == set(urllist.__all__)
    assert set(stubs.__annotations__) <= set(vars(urllist))  # __version__


@pytest.mark.parametrize("name", [n for n in urllist.__all__ if not inspect.isclass(getattr(urllist, n))])
def test_functions_take_what_the_stubs_say(stubs, name):
    assert parameters(getattr(stubs, name)) == parameters(getattr(urllist, name))


@pytest.mark.parametrize("name", [n for n in urllist.__all__ if inspect.isclass(getattr(urllist, n))])
def test_classes_have_what_the_stubs_say(stubs, name):
    theirs, ours = getattr(stubs, name), getattr(urllist, name)
    assert issubclass(ours, tuple(b for b in theirs.__bases__ if b is not object) or object)
    declared = public(vars(theirs)) | public(getattr(theirs, "__annotations__", {}))
    assert declared == public(vars(ours)), name
    for member, value in vars(theirs).items():
        if inspect.isfunction(value) and not member.startswith("__"):
            actual = getattr(ours, member)
            stub = parameters(value, drop_self=True)
            if any(kind is inspect.Parameter.VAR_KEYWORD for _, kind, _ in parameters(actual, drop_self=True)):
                # **fields: the stub's keyword-only names are the ones taken.
                assert all(kind is inspect.Parameter.KEYWORD_ONLY for _, kind, _ in stub), member
            else:
                assert stub == parameters(actual, drop_self=True), member
    if "__init__" in vars(theirs):
        assert parameters(vars(theirs)["__init__"], drop_self=True) == parameters(ours)


def test_url_replace_takes_the_names_the_stubs_give(stubs):
    url = urllist.URL("http://h/a")
    for name, _, _ in parameters(stubs.URL.replace, drop_self=True):
        value = {"ip_version": "IPv4", "protocol": "http", "host": "h", "path": "/", "port": "8"}.get(name, "")
        url.replace(**{name: value})
    with pytest.raises(TypeError):
        url.replace(nothing="x")
