// The extension module behind the Python package urllist: the library's
// functions over str, and the URL type (python/URL.cpp). The functions are
// plain C functions with Python's fast calling conventions: pybind11's
// dispatcher costs more than a listing of a short URL takes, and these are
// called once per URL in a loop.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "listing/ParentURL.h"
#include "python/Errors.h"
#include "python/Listing.h"
#include "python/Record.h"
#include "python/Text.h"
#include "python/URL.h"
#include "rtl/Utf.h"
#include "uri/Component.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"
#include "uri/Query.h"
#include "uri/Rfc3986.h"

namespace py = pybind11;
using IdURI::TIdURI;
using IdURI::kFields;
using IdURI::TField;

namespace pyurllist {

// The str objects used as dict keys and common values. They are null until MakeNames has run and
// are kept from then on; readers borrow them and take a new reference where one is given away.
TNames GNames;

// Runs once while the module loads, before the templates are built from these names. A failure
// surfaces as a Python exception and stops the import.
void MakeNames() {
  // An interned str is the same object as an equal literal in Python code, so a lookup such as
  // fields['host'] can usually match the key by identity.
  auto intern = [](const char* AText) {
    PyObject* s = PyUnicode_InternFromString(AText);
    if (s == nullptr) throw py::error_already_set();
    return s;
  };
  // The index is the position in kFields; Parse relies on it when it puts the host under Fields[3]
  // and the bookmark under Fields[8].
  for (std::size_t i = 0; i < kFields.size(); ++i) GNames.Fields[i] = intern(kFields[i].Name);
  GNames.IPVersion = intern("ipVersion");
  GNames.Normalized = intern("normalized");
  GNames.Query = intern("query");
  GNames.Fragment = intern("fragment");
  GNames.Key = intern("key");
  GNames.Value = intern("value");
  GNames.IPv4 = intern("IPv4");
  GNames.IPv6 = intern("IPv6");
  GNames.Http = intern("http");
  GNames.Https = intern("https");
}

namespace {

// Runs AWork without the GIL when the text is long enough for that to pay.
template <class F>
auto Work(std::size_t ALength, F&& AWork) {
  // Giving up the lock and taking it back costs time of its own, so a text below the threshold is
  // worked on with it held.
  if (ALength < kReleaseGilFrom) return AWork();
  // AWork must not touch Python objects from here on. The lock is taken back when this object goes
  // out of scope, also when AWork throws, so callers can make their str from the result directly.
  py::gil_scoped_release unlocked;
  return AWork();
}

// A call's arguments bound to its parameters (see BindArguments).
template <std::size_t N>
struct TBound {
  // Borrowed references, valid during the call. An optional parameter that was not given is null,
  // which callers test before they use it.
  PyObject* Arg[N];
  // BindArguments receives the bare array and cannot see its size, so N has to match the number of
  // names in AParameters.
  TBound(const TParameters& AParameters, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
    BindArguments(AParameters, AArgs, ANargs, AKwnames, Arg);
  }
};

// Collects the whole listing before it returns. For long paths IterParents gives the same lines
// one at a time.
PyObject* Parents(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  PyObject* textArg = nullptr;
  // Stays in force for the one-argument call below; on the other branch the bound argument
  // decides.
  std::size_t maxDepth = kNoDepthLimit;
  if (ANargs == 1 && AKwnames == nullptr) { // parents(text), the call made per URL, binds nothing
    textArg = AArgs[0];
  } else {
    // One positional-only parameter and one required, text in both cases: parents(text='...') is
    // refused, while max_depth may be named or left out.
    const TBound<2> a({"parents", {"text", "max_depth"}, 1, 1}, AArgs, ANargs, AKwnames);
    textArg = a.Arg[0];
    maxDepth = MaxDepth(a.Arg[1]);
  }
  TScratchLease scratch;
  const std::u16string_view text = ToUtf16(textArg, "text", scratch->Text);
  TLines lines;
  // NewStr turns each line into a plain str. URL.parents runs the same lister with a maker of URL
  // objects, which keeps the two listings alike.
  ListParents(*scratch, text, maxDepth, NewStr, lines);
  return lines.Release();
}

// max_depth is evaluated here and not at the first next(), so a bad value raises at the call,
// where the mistake was made.
PyObject* IterParents(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  const TBound<2> a({"iter_parents", {"text", "max_depth"}, 1, 1}, AArgs, ANargs, AKwnames);
  return NewParentIterator(a.Arg[0], MaxDepth(a.Arg[1]));
}

// Both parameters may be named and url alone is required, as the counts 0 and 1 say.
PyObject* Parent(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  const TBound<2> a({"parent", {"url", "trailing_slash"}, 0, 1}, AArgs, ANargs, AKwnames);
  // Left out, it counts as true. The null test has to come first, because Truth needs an object to
  // ask.
  const bool trailingSlash = a.Arg[1] == nullptr || Truth(a.Arg[1]);
  // The characters are held in a string of the function's own, so the work below reads no Python
  // object while the lock may be released.
  const std::u16string url = ToUtf16(a.Arg[0], "url");
  // The str is made outside the lambda, after Work has returned, since that needs the lock again.
  return NewStr(Work(url.size(), [&] { return GetParentURL(url, trailingSlash); }));
}

// Dicts with parse's keys in its order and a query pair's, each value the
// most common one ("" for a field, "IPv4"): parse copies them, which takes
// the keys' table as it is, and replaces only the values that differ.
PyObject* GParseTemplate = nullptr;
// Both are built at module start and must not be changed or handed out afterwards: a value written
// into one would show up in all later results.
PyObject* GPairTemplate = nullptr;

// The items are borrowed, as the dict takes its own references to keys and values. The order of
// AItems becomes the order in which callers see the keys.
PyObject* MakeTemplate(std::initializer_list<std::pair<PyObject*, PyObject*>> AItems) {
  PyObject* d = PyDict_New();
  if (d == nullptr) throw py::error_already_set();
  for (const auto& [key, value] : AItems)
    if (PyDict_SetItem(d, key, value) != 0) throw py::error_already_set();
  return d;
}

// Puts the new reference AValue under AKey, which AInto already has.
void Put(PyObject* AInto, PyObject* AKey, PyObject* AValue) {
  // PyDict_SetItem adds a reference of its own, so the caller's is dropped whether or not the call
  // worked. Only then may the failure be thrown, or the value would leak.
  const int failed = PyDict_SetItem(AInto, AKey, AValue);
  Py_DECREF(AValue);
  if (failed) throw py::error_already_set();
}

// The pairs of the raw parameters, as urlkit parse's "query" gives them.
PyObject* QueryDicts(std::u16string_view AParams) {
  // Without params the list is still a new one, so that callers may append to it.
  if (AParams.empty()) return PyList_New(0);
  TLines pairs;
  IdURI::ForEachQueryPair(AParams, [&](std::u16string_view AKey, std::u16string_view AValue) {
    // The copy already has both keys with empty values. For 'x=1&y' the second pair gets its key
    // 'y' and keeps the empty value as copied.
    PyObject* pair = PyDict_Copy(GPairTemplate);
    if (pair == nullptr) throw py::error_already_set();
    // Added before it is filled: the list then owns the pair, and a failure in one of the two
    // lines below does not lose it.
    pairs.Add(pair);
    if (!AKey.empty()) Put(pair, GNames.Key, NewStr(AKey));
    if (!AValue.empty()) Put(pair, GNames.Value, NewStr(AValue));
  });
  return pairs.Release();
}

// Starts from a copy of the template and overwrites what differs. A text without protocol or host
// is no error here, unlike in NewURL; those fields stay empty.
PyObject* Parse(PyObject* AURL) {
  TScratchLease scratch;
  // Split normalizes the text in place and views its fields there: no
  // copies into a record, and the normalized text comes with them.
  std::u16string& url = scratch->Out;
  // Split rewrites its text in place, so the argument's characters are copied to a buffer of their
  // own first.
  url.assign(ToUtf16(AURL, "url", scratch->Text));
  // The fields are views into url, so url must stay unchanged until the fragment has been read at
  // the end.
  const IdURI::TIdURISplit uri = TIdURI::Split(url);
  // The owner drops the unfinished dict when a later step throws.
  py::object out = py::reinterpret_steal<py::object>(PyDict_Copy(GParseTemplate));
  if (!out) throw py::error_already_set();
  PyObject* d = out.ptr();
  // The template holds "" for each field and "IPv4": only others are put.
  PyObject* const* key = GNames.Fields;
  // Skipping an empty value is right only because the template has "" under the same key.
  auto field = [&](PyObject* AKey, std::u16string_view AValue) {
    if (!AValue.empty()) Put(d, AKey, NewStr(AValue));
  };
  // The protocol goes through ProtocolStr, as in NewURL, while the other fields become a str by
  // NewStr.
  if (!uri.Protocol.empty()) Put(d, key[0], ProtocolStr(uri.Protocol));
  field(key[1], uri.Username);
  field(key[2], uri.Password);
  field(key[3], uri.Host);
  field(key[4], uri.Port);
  field(key[5], uri.Path);
  field(key[6], uri.Document);
  field(key[7], uri.Params);
  field(key[8], uri.Bookmark);
  // Put consumes a reference, and GNames must keep its own, so a new one is made for it.
  if (uri.IPVersion == IdURI::Id_IPv6) Put(d, GNames.IPVersion, Py_NewRef(GNames.IPv6));
  // Normalizing turns backslashes into "/" and changes nothing else:
  // without one, the normalized text is the argument itself.
  if (!HasBackslash(AURL) && PyUnicode_CheckExact(AURL) && RoundTrips(AURL)) {
    // Saves a copy of the whole text. A str subclass does not get here, so the dict holds a plain
    // str whatever was passed.
    Put(d, GNames.Normalized, Py_NewRef(AURL));
  } else {
    field(GNames.Normalized, url);
  }
  // Put in every case, also for no params: the template has None under this key, since a list
  // there would be shared by all results.
  Put(d, GNames.Query, QueryDicts(uri.Params));
  // Last use of the views. The bookmark wins, and without one the params are searched for "#", so
  // '?q=1#f' still gives 'f'.
  field(GNames.Fragment, IdURI::Fragment(uri.Bookmark, uri.Params));
  return out.release().ptr();
}

// A field name for a message: UTF-8, anything that is not escaped.
std::string Shown(const py::handle AName) {
  const py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(AName.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  // The length comes from the bytes object, so a name with a zero character in it is kept whole.
  return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

// Reads the items into a fresh record, one SetField per name, then lets ComposeChecked test and
// join them. Names that are left out stay empty in the record.
py::str Compose(const py::handle AFields, bool AAuth, bool ABookmark) {
  // PyMapping_Check alone would let str and list through, because both support subscripts.
  // PySequence_Check tells them from a dict.
  if (!PyMapping_Check(AFields.ptr()) || PyUnicode_Check(AFields.ptr()) || PySequence_Check(AFields.ptr()))
    throw py::type_error(std::string("fields must be a dict, not ") + Py_TYPE(AFields.ptr())->tp_name);
  // A new list, so the loop does not walk the mapping itself.
  const py::list items = py::reinterpret_steal<py::list>(PyMapping_Items(AFields.ptr()));
  if (!items) throw py::error_already_set();
  TIdURI uri;
  for (const py::handle item : items) {
    // A mapping other than a plain dict supplies its own items(), which may give anything. The
    // shape has to be known before the unchecked tuple access below.
    if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
      throw py::type_error("fields.items() must give (name, value) pairs");
    const py::handle key = PyTuple_GET_ITEM(item.ptr(), 0), value = PyTuple_GET_ITEM(item.ptr(), 1);
    if (!PyUnicode_Check(key.ptr()))
      throw py::type_error(std::string("field names must be str, not ") + Py_TYPE(key.ptr())->tp_name);
    // Serves as the lookup name for SetField and as the text shown in messages.
    const std::string name = Shown(key);
    // Skipped before its value is looked at: parse stores a list there, which the str check would
    // refuse, and compose(parse(url)) has to work.
    if (name == "query") continue; // derived from params, as parse gives it
    // The value is passed as a callable, so its type check and conversion happen if and when
    // SetField asks for it, not before the name has been handed over.
    IdURI::SetField(uri, name, [&] {
      if (!PyUnicode_Check(value.ptr()))
        throw py::type_error("field \"" + name + "\" is not a string but " + Py_TYPE(value.ptr())->tp_name);
      return ToUtf16(value, "field value");
    });
  }
  // With neither option the two parts are left out of the text even when the fields hold them;
  // URL.replace, by contrast, asks for both.
  IdURI::TIdURIOptionalFieldsSet optional;
  if (AAuth) optional.Include(IdURI::ofAuthInfo);
  if (ABookmark) optional.Include(IdURI::ofBookmark);
  return FromUtf16(IdURI::ComposeChecked(uri, optional));
}

// auth and bookmark are false when left out, and any object is accepted for them by its truth
// value.
PyObject* ComposeCall(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  const TBound<3> a({"compose", {"fields", "auth", "bookmark"}, 0, 1}, AArgs, ANargs, AKwnames);
  const bool auth = a.Arg[1] != nullptr && Truth(a.Arg[1]);
  const bool bookmark = a.Arg[2] != nullptr && Truth(a.Arg[2]);
  // Gives up the py::str's ownership, so that the interpreter receives the one reference.
  return Compose(a.Arg[0], auth, bookmark).release().ptr();
}

// One text in, one text out, through a function of the library.
template <std::u16string (*F)(std::u16string_view, const rtl::TEncoding*)>
PyObject* Percent(PyObject* AText) {
  // Has to outlive the work below, because text may be a view into the leased buffer.
  TScratchLease scratch;
  const std::u16string_view text = ToUtf16(AText, "text", scratch->Text);
  // F is fixed at compile time, so each library function gets its own instance. An exception for a
  // lone surrogate passes through Work, which takes the lock back first.
  return NewStr(Work(text.size(), [&] { return F(text, nullptr); }));
}

PyObject* URLEncode(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  const TBound<2> a({"url_encode", {"url", "keep_escapes"}, 1, 1}, AArgs, ANargs, AKwnames);
  // The default is false, so a "%" is encoded again: 'b%20c' becomes 'b%2520c' unless keep_escapes
  // is set.
  const bool keep = a.Arg[1] != nullptr && Truth(a.Arg[1]);
  const std::u16string url = ToUtf16(a.Arg[0], "url");
  // The choice is made inside the work, but on a bool read beforehand, so no Python object is
  // needed there.
  return NewStr(Work(url.size(), [&] { return keep ? IdURI::URLEncodeKeepingEscapes(url) : TIdURI::URLEncode(url); }));
}

// normalize and resolve read their texts as urlkit reads its inputs for
// them: blanks at both ends are no part of a URL there.
PyObject* Normalize(PyObject* AURL) {
  // An owned copy that outlives the trimmed text computed from it inside the lambda.
  const std::u16string url = ToUtf16(AURL, "url");
  return NewStr(Work(url.size(), [&] { return IdURI::Normalize(rtl::Trim(url)); }));
}

// Both parameters are required, by position or by name. The base comes first in the binding and so
// in the order of type errors.
PyObject* Resolve(PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  const TBound<2> a({"resolve", {"base", "ref"}, 0, 2}, AArgs, ANargs, AKwnames);
  const std::u16string base = ToUtf16(a.Arg[0], "base");
  const std::u16string ref = ToUtf16(a.Arg[1], "ref");
  // The lengths are added because the result can draw on both texts: two that each stay below the
  // threshold may reach it together.
  return NewStr(Work(base.size() + ref.size(), [&] { return IdURI::Resolve(rtl::Trim(base), rtl::Trim(ref)); }));
}

// Wraps a function of one argument for METH_O. The noexcept matches the C caller, through which no
// exception may pass, so F has to run inside Guarded. The module object in the first parameter is
// not needed.
template <PyObject* (*F)(PyObject*)>
PyObject* Unary(PyObject*, PyObject* AArg) noexcept {
  return Guarded([&] { return F(AArg); });
}

// The counterpart of Unary for functions that bind their own arguments; AKwnames may be null, and
// keyword values follow the ANargs positional ones in AArgs.
template <PyObject* (*F)(PyObject* const*, Py_ssize_t, PyObject*)>
PyObject* Fast(PyObject*, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) noexcept {
  return Guarded([&] { return F(AArgs, ANargs, AKwnames); });
}

// PyMethodDef holds every kind of C function as a PyCFunction.
template <PyObject* (*F)(PyObject* const*, Py_ssize_t, PyObject*)>
const PyCFunction kFast = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Fast<F>));
// Tells the interpreter to call with the four parameters of Fast. An entry that uses kFast with
// other flags would be called with the wrong signature.
constexpr int kFastFlags = METH_FASTCALL | METH_KEYWORDS;

// The flags have to fit the wrapper: METH_O for Unary, kFastFlags for kFast. The part of each
// docstring before "--" is what inspect shows as the signature, so it has to agree with the counts
// given to TBound. The function objects keep pointers into this table, which therefore has to live
// as long as the module.
PyMethodDef kFunctions[] = {
    {"parents", kFast<&Parents>, kFastFlags,
     "parents($module, text, /, max_depth=None)\n--\n\n"
     "The enclosing directory URLs of text, nearest first, up to the site root, as the window\n"
     "lists them: characters up to U+0020 are trimmed from both ends first, and each parent is\n"
     "derived from the one before. Each keeps the server as written (the port, and the brackets\n"
     "of an IPv6 host); user information, parameters and bookmark never reach a result. At most\n"
     "the max_depth nearest ones when max_depth is an int (0 gives []). Empty list for empty text\n"
     "or a site root.\n"
     "Raises only TypeError (text not a str) and ValueError (max_depth below 0).\n\n"
     "A path of d segments lists d lines that together hold about d times half the text: the\n"
     "80 KB of 'http://h/' + 'a/' * 40000 list 40,000 strs of 1.6 GB in all. iter_parents gives\n"
     "one line at a time, and max_depth bounds how many there are.\n\n"
     ">>> parents('http://u:p@h:8/a/b/c.htm?q#f')\n"
     "['http://h:8/a/b/', 'http://h:8/a/', 'http://h:8/']\n"
     ">>> parents('http://h/a/b/c.htm', max_depth=2)\n"
     "['http://h/a/b/', 'http://h/a/']\n"},
    {"iter_parents", kFast<&IterParents>, kFastFlags,
     "iter_parents($module, text, /, max_depth=None)\n--\n\n"
     "The lines of parents(text, max_depth=max_depth), one per next(): the iterator holds one\n"
     "line, and each step parses it again, so a long path takes memory for one line however\n"
     "deep it is, and time in proportion to what it gives (about the depth times the text's\n"
     "length for the whole listing). Raises as parents does, when it is called.\n\n"
     ">>> lines = iter_parents('http://h/' + 'a/' * 40000)\n"
     ">>> len(next(lines)), len(next(lines))\n"
     "(80007, 80005)\n"
     ">>> list(iter_parents('http://h/a/b/c.htm'))\n"
     "['http://h/a/b/', 'http://h/a/', 'http://h/']\n"},
    {"parent", kFast<&Parent>, kFastFlags,
     "parent($module, /, url, trailing_slash=True)\n--\n\n"
     "The URL of the directory that encloses url: its server (protocol, \"://\", host, in brackets\n"
     "when IPv6, and \":\" port when there is one), then the path up to its last \"/\" (one\n"
     "trailing \"/\" of the path dropped first); without that \"/\" when\n"
     "trailing_slash is false. url is used as given (not trimmed). Empty when url is not at least\n"
     "two code units longer than that server. Raises only TypeError, for a url that is not a str.\n\n"
     ">>> parent('http://h/a/b.htm'), parent('http://h/a/', trailing_slash=False), parent('http://h/')\n"
     "('http://h/a/', 'http://h', '')\n"},
    {"parse", Unary<&Parse>, METH_O,
     "parse($module, url, /)\n--\n\n"
     "The fields of url as a dict, raw (nothing decoded): protocol, username, password, host,\n"
     "port, path, document, params, bookmark; ipVersion (\"IPv6\" when the host was in brackets,\n"
     "else \"IPv4\"); normalized (url with backslashes turned into \"/\" up to the query); query\n"
     "(params up to their first \"#\", split at \"&\", each piece at its first \"=\", as\n"
     "{\"key\": ..., \"value\": ...}; a piece without \"=\" has an empty value, empty pieces are\n"
     "skipped, no params give []); fragment (the bookmark, or else what follows the first \"#\"\n"
     "of the params). A missing part is \"\". Raises only TypeError, for a url that is not a\n"
     "str. URL(url) holds the same fields as attributes, and the query as (key, value) tuples.\n\n"
     ">>> fields = parse('http://u@[::1]:8/a\\\\b.htm?x=1&y')\n"
     ">>> fields['host'], fields['ipVersion'], fields['path'], fields['document'], fields['normalized']\n"
     "('::1', 'IPv6', '/a/', 'b.htm', 'http://u@[::1]:8/a/b.htm?x=1&y')\n"
     ">>> fields['query']\n"
     "[{'key': 'x', 'value': '1'}, {'key': 'y', 'value': ''}]\n"},
    {"compose", kFast<&ComposeCall>, kFastFlags,
     "compose($module, /, fields, auth=False, bookmark=False)\n--\n\n"
     "The URL of the fields, keyed as parse gives them (a missing one is empty), concatenated\n"
     "as stored: nothing is escaped, an IPv6 host is written in brackets, and a default port\n"
     "(80 http, 443 https, 21 ftp) is left out. User information only with auth, the bookmark\n"
     "only with bookmark. ipVersion (\"IPv4\" or \"IPv6\") sets the IP version; normalized, query\n"
     "and fragment are ignored.\n\n"
     "Each field written is checked first, as urlkit compose checks it, so that the URL reads\n"
     "back with the same fields: a protocol of a letter, then letters, digits, \"+\", \"-\", \".\";\n"
     "a port of digits; a path, or without one a document, that starts with \"/\"; no \"/\", \"?\",\n"
     "\"#\", \"\\\", \"@\", \"[\", \"]\", space or (outside brackets) \":\" in the host; no \"?\", \"#\"\n"
     "or \"\\\" in path and document; no \"/\", \"?\", \"#\", \"\\\" or \"[\" in the user information\n"
     "(nor \":\" in the username); a bookmark without \"/\" and after a path when there are no\n"
     "params; no control character anywhere.\n\n"
     "Raises URIError with the library's message when protocol or host is empty (protocol\n"
     "first), with one that names the field that fails a check (\"port must be digits\"), and\n"
     "for an unknown field or an ipVersion other than \"IPv4\"/\"IPv6\"; TypeError for a value\n"
     "that is not str.\n\n"
     ">>> compose({'protocol': 'https', 'host': 'h', 'port': '443', 'path': '/d/', 'bookmark': 'b'})\n"
     "'https://h/d/'\n"
     ">>> compose(parse('http://u@h/a.htm#b'), auth=True, bookmark=True)\n"
     "'http://u@h/a.htm#b'\n"},
    {"path_encode", Unary<&Percent<&TIdURI::PathEncode>>, METH_O,
     "path_encode($module, text, /)\n--\n\n"
     "text percent-encoded as UTF-8 for a path or document: A-Z a-z 0-9 and !$&'(),-./:;=?@_~\n"
     "and U+007F stay, everything else (\"+\" and \"%\" too) becomes upper-case %XX per byte.\n"
     "Raises URIError for a lone surrogate, naming its 1-based position in UTF-16 code units.\n\n"
     ">>> path_encode('a+b c/\\u00e9')\n"
     "'a%2Bb%20c/%C3%A9'\n"},
    {"params_encode", Unary<&Percent<&TIdURI::ParamsEncode>>, METH_O,
     "params_encode($module, text, /)\n--\n\n"
     "As path_encode, for the text after \"?\": \"+\" and U+0080 also stay. Raises URIError for a\n"
     "lone surrogate, naming its position.\n\n"
     ">>> params_encode('a+b c&d=\\u00e9')\n"
     "'a+b%20c&d=%C3%A9'\n"},
    {"component_encode", Unary<&Percent<&IdURI::ComponentEncode>>, METH_O,
     "component_encode($module, text, /)\n--\n\n"
     "text percent-encoded as UTF-8 so that it may stand as one query key or value, or one path\n"
     "segment, whatever it holds (urlkit encode --component): only A-Z a-z 0-9 and -._~ stay;\n"
     "\"/\", \"?\", \"#\", \"&\", \"=\", \"+\" and \"%\" are escaped too. Raises URIError for a lone\n"
     "surrogate, naming its position.\n\n"
     ">>> component_encode('a&b=c/d?e#f+g \\u00e9')\n"
     "'a%26b%3Dc%2Fd%3Fe%23f%2Bg%20%C3%A9'\n"},
    {"url_encode", kFast<&URLEncode>, kFastFlags,
     "url_encode($module, url, /, keep_escapes=False)\n--\n\n"
     "url parsed, its path and document encoded as path_encode does and its params as\n"
     "params_encode, and read back without user information, bookmark and default port. With\n"
     "keep_escapes (urlkit encode --url --keep-escapes), a \"%\" and two hex digits stay as\n"
     "written, so that encoding again changes nothing; without it \"%\" becomes %25. Raises\n"
     "URIError when url has no protocol or host (so for empty or relative text), and for a lone\n"
     "surrogate in the path, document or params, naming its position in url.\n\n"
     ">>> url_encode('http://user@h:80/a b%20c.htm#top'), url_encode('http://h/?q=café#top')\n"
     "('http://h/a%20b%2520c.htm', 'http://h/?q=caf%C3%A9%23top')\n"
     ">>> url_encode('http://h/a b%20c.htm', keep_escapes=True)\n"
     "'http://h/a%20b%20c.htm'\n"},
    {"url_decode", Unary<&Percent<&TIdURI::URLDecode>>, METH_O,
     "url_decode($module, text, /)\n--\n\n"
     "%XX and %uXXXX escapes of text decoded, the bytes read as UTF-8. \"+\" stays \"+\"; a\n"
     "malformed escape is dropped; bytes that are not well-formed UTF-8 give \"\". Raises only\n"
     "TypeError, for a text that is not a str.\n\n"
     ">>> url_decode('caf%C3%A9+%u20AC'), url_decode('%E9')\n"
     "('café+€', '')\n"},
    {"form_decode", Unary<&Percent<&IdURI::FormDecode>>, METH_O,
     "form_decode($module, text, /)\n--\n\n"
     "text read as an HTML form sends it (urlkit decode --form): every \"+\" is a space, then\n"
     "the escapes are decoded as url_decode does (so %2B gives \"+\"). Raises only TypeError.\n\n"
     ">>> form_decode('a+b%2Bc%20d')\n"
     "'a b+c d'\n"},
    {"normalize", Unary<&Normalize>, METH_O,
     "normalize($module, url, /)\n--\n\n"
     "The normal form of a URI reference by RFC 3986 (urlkit normalize), read the standard\n"
     "way rather than as parse reads it: scheme and host in lower case, upper-case hex digits\n"
     "in escapes, escapes of unreserved characters decoded (%2F and %25 stay), dot segments\n"
     "removed, a default port (http 80, https 443, ws 80, wss 443, ftp 21) or an empty one\n"
     "dropped, an empty http(s) path made \"/\". Blanks (up to U+0020) at both ends are dropped\n"
     "first, as urlkit drops them; everything else as it stands. Normalizing twice changes\n"
     "nothing. Raises only TypeError.\n\n"
     ">>> normalize('HTTP://EXAMPLE.COM:80/./a/../b/%7euser')\n"
     "'http://example.com/b/~user'\n"},
    {"resolve", kFast<&Resolve>, kFastFlags,
     "resolve($module, /, base, ref)\n--\n\n"
     "The target of the reference ref against the URI base, by RFC 3986's strict algorithm\n"
     "(urlkit resolve): both read the standard way, the base's fragment ignored, dot segments\n"
     "removed, nothing else normalized; blanks (up to U+0020) at both ends of each dropped\n"
     "first, as urlkit drops them. Raises URIError when base has no scheme.\n\n"
     ">>> resolve('http://a/b/c/d;p?q', '../g'), resolve('http://a/b/c/d;p?q', '?y#s')\n"
     "('http://a/b/g', 'http://a/b/c/d;p?y#s')\n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

} // namespace pyurllist

// The order matters: names first, then the templates made from them, then the types, and the
// functions last. A throw at any step becomes an ImportError or the Python error already set, and
// the import fails.
PYBIND11_MODULE(_urllist, m) {
  using namespace pyurllist;
  m.doc() = "The URI record library of urllist over str: the functions and the URL type of the package urllist.";
  m.attr("__version__") = URLLIST_VERSION;

  // GNames holds null pointers before this call, and the templates below would use them as keys.
  MakeNames();
  // One empty str shared by all the entries. The dicts hold references of their own, so it may go
  // out of scope at the end.
  const py::str empty("");
  // The order here is the order of parse's keys. A key missing here would be appended at the end
  // when a value is put, and would be absent when the value is empty. None under query is a
  // placeholder that Parse always replaces.
  GParseTemplate = MakeTemplate({{GNames.Fields[0], empty.ptr()},
                                 {GNames.Fields[1], empty.ptr()},
                                 {GNames.Fields[2], empty.ptr()},
                                 {GNames.Fields[3], empty.ptr()},
                                 {GNames.Fields[4], empty.ptr()},
                                 {GNames.Fields[5], empty.ptr()},
                                 {GNames.Fields[6], empty.ptr()},
                                 {GNames.Fields[7], empty.ptr()},
                                 {GNames.Fields[8], empty.ptr()},
                                 {GNames.IPVersion, GNames.IPv4},
                                 {GNames.Normalized, empty.ptr()},
                                 {GNames.Query, Py_None},
                                 {GNames.Fragment, empty.ptr()}});
  // QueryDicts fills in just the parts that are not empty, so both keys have to be present here.
  GPairTemplate = MakeTemplate({{GNames.Key, empty.ptr()}, {GNames.Value, empty.ptr()}});

  m.add_object("URIError", py::handle(MakeURIError()));
  // PyType_Ready fills in the inherited slots and turns the method and member tables into
  // attributes. The parent iterator is readied too but not added to the module: callers meet it as
  // the result of iter_parents.
  for (PyTypeObject* type : {&GURLType, &GParentIteratorType})
    if (PyType_Ready(type) != 0) throw py::error_already_set();
  // add_object takes a reference of its own, so the static type object stays in place whatever
  // happens to the module's attribute.
  m.add_object("URL", py::handle(reinterpret_cast<PyObject*>(&GURLType)));
  // Creates the module's functions from the table and reports a failure by its return value, which
  // has to be turned into an exception here.
  if (PyModule_AddFunctions(m.ptr(), kFunctions) != 0) throw py::error_already_set();
}
