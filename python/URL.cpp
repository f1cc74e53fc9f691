/*
 * Implements a Python value type whose attributes are ready-made str slots. Calls from Python
 * reach MakeURL, and NewURL builds the object: it splits a text, composes it back and, when the
 * result differs, takes the fields from the composed text. Plain attributes are then slot reads,
 * while query and parent are worked out at each access. The methods that derive other URLs go
 * through NewURL too and leave the receiver as it was. They share a leased scratch whose buffers
 * must be kept apart: NewURL overwrites Out and Composed while its input may still lie in Text.
 */
#include "python/URL.h"

#include <structmember.h>

#include <cstddef>
#include <string>

#include "listing/ParentURL.h"
#include "python/Errors.h"
#include "python/Listing.h"
#include "python/Record.h"
#include "uri/Fields.h"
#include "uri/Query.h"

namespace py = pybind11;
using IdURI::TIdURI;
using IdURI::kFields;

namespace pyurllist {

namespace {

// Every slot a str: no reference can lead back to a URL, so the type needs
// no cycle collection, and an attribute read is one slot read.
struct TURL {
  // Text is the composed form, not necessarily what the caller passed. Hash, comparison, str, repr
  // and pickling all go through it.
  PyObject_HEAD PyObject* Text;
  // The positions are fixed numbers elsewhere: GetQuery reads index 7, and kMembers and NewURL use
  // 0 to 8. A change to the order of kFields has to be carried into all three.
  PyObject* Fields[kFields.size()]; // kFields' order: protocol ... bookmark
  PyObject* IPVersion;
  // The same object as the bookmark's slot when there is a bookmark, with a reference of its own,
  // so URLDealloc releases both slots.
  PyObject* Fragment;
};

// An unchecked cast: for an object that is not the receiver of a slot or method, the type has to
// be tested first, as URLCompare does.
TURL* AsURL(PyObject* ASelf) noexcept { return reinterpret_cast<TURL*>(ASelf); }

PyObject* NewRef(PyObject* AObject) noexcept {
  Py_INCREF(AObject);
  return AObject;
}

// URL(text): a URL is returned as it is; a str is read.
PyObject* MakeURL(PyObject* AText) {
  // Handing back the same object is enough because no method changes a URL, so URL(url) is url.
  if (Py_IS_TYPE(AText, &GURLType)) return NewRef(AText);
  TScratchLease scratch;
  // The view may lie in scratch->Text, which the lease keeps until NewURL has returned.
  const std::u16string_view text = ToUtf16(AText, "text", scratch->Text);
  // An instance of a str subclass is never kept as the URL's text, since its own hash or
  // comparison could then decide how the URL behaves.
  const bool reusable = PyUnicode_CheckExact(AText) && RoundTrips(AText);
  return NewURL(*scratch, text, reusable ? AText : nullptr);
}

PyObject* URLNew(PyTypeObject*, PyObject* AArgs, PyObject* AKwargs) {
  return Guarded([&] {
    // The interpreter may pass no keyword dict or an empty one, and both count as a call without
    // keywords.
    if ((AKwargs != nullptr && PyDict_GET_SIZE(AKwargs) != 0) || PyTuple_GET_SIZE(AArgs) != 1)
      throw py::type_error("URL() takes exactly one argument, the text, by position");
    return MakeURL(PyTuple_GET_ITEM(AArgs, 0));
  });
}

// URL(text) without the tuple and dict of tp_new: the call made per URL.
PyObject* URLVectorcall(PyObject*, PyObject* const* AArgs, std::size_t ANargsf, PyObject* AKwnames) {
  return Guarded([&] {
    // ANargsf can carry a flag bit beside the count, so the number of arguments has to be taken
    // out with the macro. A keyword's value would follow the positional ones in AArgs and is not
    // part of that count.
    if (PyVectorcall_NARGS(ANargsf) != 1 || (AKwnames != nullptr && PyTuple_GET_SIZE(AKwnames) != 0))
      throw py::type_error("URL() takes exactly one argument, the text, by position");
    return MakeURL(AArgs[0]);
  });
}

// The slots may still be null here: when making a str fails halfway through NewURL, its owner
// drops an object that is only partly filled. Hence the X forms of the release.
void URLDealloc(PyObject* ASelf) {
  TURL* self = AsURL(ASelf);
  Py_XDECREF(self->Text);
  for (PyObject* f : self->Fields) Py_XDECREF(f);
  Py_XDECREF(self->IPVersion);
  Py_XDECREF(self->Fragment);
  Py_TYPE(ASelf)->tp_free(ASelf);
}

PyObject* URLStr(PyObject* ASelf) { return NewRef(AsURL(ASelf)->Text); }

// %R writes the text quoted and escaped, so the result reads as a call that makes an equal URL.
PyObject* URLRepr(PyObject* ASelf) { return PyUnicode_FromFormat("URL(%R)", AsURL(ASelf)->Text); }

// Has to rest on the same text as URLCompare, so that equal URLs get equal hashes and meet in a
// set or dict.
Py_hash_t URLHash(PyObject* ASelf) { return PyObject_Hash(AsURL(ASelf)->Text); }

PyObject* URLCompare(PyObject* ASelf, PyObject* AOther, int AOp) {
  if (!Py_IS_TYPE(AOther, &GURLType)) Py_RETURN_NOTIMPLEMENTED;
  return PyObject_RichCompare(AsURL(ASelf)->Text, AsURL(AOther)->Text, AOp);
}

// The list is built afresh at each access, so a caller may change it without touching the URL or a
// later result.
PyObject* GetQuery(PyObject* ASelf, void*) {
  return Guarded([&] {
    // Index 7 is params. The split works on this raw text and not on the whole URL.
    PyObject* const paramsStr = AsURL(ASelf)->Fields[7];
    if (PyUnicode_GET_LENGTH(paramsStr) == 0) return PyList_New(0);
    TScratchLease scratch;
    const std::u16string_view params = ToUtf16(paramsStr, "params", scratch->Text);
    TLines pairs;
    IdURI::ForEachQueryPair(params, [&](std::u16string_view AKey, std::u16string_view AValue) {
      // The owners matter until the tuple exists: if making the value or the tuple fails, they
      // give back what was already made.
      py::object key = py::reinterpret_steal<py::object>(NewStr(AKey));
      py::object value = py::reinterpret_steal<py::object>(NewStr(AValue));
      PyObject* pair = PyTuple_New(2);
      if (pair == nullptr) throw py::error_already_set();
      // PyTuple_SET_ITEM steals the reference, so the owner has to let go of it, or it would be
      // dropped twice.
      PyTuple_SET_ITEM(pair, 0, key.release().ptr());
      PyTuple_SET_ITEM(pair, 1, value.release().ptr());
      pairs.Add(pair);
    });
    return pairs.Release();
  });
}

PyObject* GetParent(PyObject* ASelf, void*) {
  return Guarded([&] {
    TScratchLease scratch;
    // The URL's text is read into Out, which leaves Text free for the result. NewURL then
    // overwrites Out, so the parent must not stay there.
    scratch->Text = GetParentURL(ToUtf16(AsURL(ASelf)->Text, "text", scratch->Out), true);
    if (scratch->Text.empty()) return NewRef(Py_None);
    return NewURL(*scratch, scratch->Text, nullptr);
  });
}

PyObject* URLParents(PyObject* ASelf, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  return Guarded([&] {
    PyObject* depth;
    // The two numbers count the positional-only and the required parameters. Here both are 0, so
    // max_depth may be given by position, by name or not at all.
    BindArguments({"parents", {"max_depth"}, 0, 0}, AArgs, ANargs, AKwnames, &depth);
    const std::size_t maxDepth = MaxDepth(depth);
    TScratchLease scratch;
    // The text has to stay in scratch->Text for the whole listing: NewURL overwrites Out and
    // Composed for each line made.
    const std::u16string_view text = ToUtf16(AsURL(ASelf)->Text, "text", scratch->Text);
    TLines lines;
    // The lister has a record of its own: the scratch's makes each URL.
    ListParents(
        *scratch, text, maxDepth, [&](std::u16string_view ALine) { return NewURL(*scratch, ALine, nullptr); }, lines);
    return lines.Release();
  });
}

PyObject* URLReplace(PyObject* ASelf, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames) {
  return Guarded([&] {
    // Positional values are refused first, so below ANargs is 0 and the keyword values start at
    // the front of AArgs.
    if (PyVectorcall_NARGS(static_cast<std::size_t>(ANargs)) != 0)
      throw py::type_error("replace() takes fields by name only, as replace(host=..., port=...)");
    TScratchLease scratch;
    IdURI::TIdURI& uri = scratch->URI;
    // The record starts with the fields of the present text, and the loop overwrites those named.
    // With no keywords the same text is composed again.
    uri.SetURI(ToUtf16(AsURL(ASelf)->Text, "text", scratch->Text));
    const Py_ssize_t count = AKwnames ? PyTuple_GET_SIZE(AKwnames) : 0;
    for (Py_ssize_t k = 0; k < count; ++k) {
      PyObject* name = PyTuple_GET_ITEM(AKwnames, k);
      PyObject* value = AArgs[ANargs + k];
      // The fields by their names, and the IP version by its attribute's:
      // set as compose sets parse's keys, with its checks and messages.
      const char* key = nullptr;
      // The key becomes the table's own C string, which stays valid after the loop; null
      // afterwards means that no field has this name.
      for (const IdURI::TField& f : kFields)
        if (PyUnicode_CompareWithASCIIString(name, f.Name) == 0) key = f.Name;
      if (PyUnicode_CompareWithASCIIString(name, "ip_version") == 0) key = "ipVersion";
      if (key == nullptr)
        throw py::type_error("replace() got an unexpected keyword argument " + std::string(py::str(py::repr(name))));
      // Checked before the conversion, so that the message names the keyword and the type that was
      // given.
      if (!PyUnicode_Check(value))
        throw py::type_error(std::string(py::str(name)) + " must be str, not " + Py_TYPE(value)->tp_name);
      IdURI::SetField(uri, key, ToUtf16(value, "value"));
    }
    scratch->Text = IdURI::ComposeChecked(uri, {IdURI::ofAuthInfo, IdURI::ofBookmark});
    return NewURL(*scratch, scratch->Text, nullptr);
  });
}

// Gives (URL, (text,)), so unpickling calls URL(text). As the text composes to itself, the copy
// has the same fields.
PyObject* URLReduce(PyObject* ASelf, PyObject*) {
  return Py_BuildValue("(O(O))", reinterpret_cast<PyObject*>(&GURLType), AsURL(ASelf)->Text);
}

// Serves both __copy__ and __deepcopy__; the second parameter, the memo in the latter case, is not
// looked at.
PyObject* URLCopy(PyObject* ASelf, PyObject*) { return NewRef(ASelf); } // immutable

// T_OBJECT_EX raises AttributeError for a null slot, which a finished URL does not have, and
// READONLY refuses assignment, on which the stable hash depends.
#define URLLIST_FIELD(name, slot, doc)                                                                                 \
  { name, T_OBJECT_EX, offsetof(TURL, slot), READONLY, doc }
PyMemberDef kMembers[] = {
    URLLIST_FIELD("protocol", Fields[0], "The protocol (scheme) as written, without \"://\": 'http'."),
    URLLIST_FIELD("username", Fields[1], "The user name of the user information, raw; '' without one."),
    URLLIST_FIELD("password", Fields[2], "The password after the user name's \":\", raw; '' without one."),
    URLLIST_FIELD("host", Fields[3], "The host as written, an IPv6 address without its brackets."),
    URLLIST_FIELD("port", Fields[4], "The port as written; '' without one (or when it is the default)."),
    URLLIST_FIELD("path", Fields[5], "The path up to and including its last \"/\": '/a/b/'."),
    URLLIST_FIELD("document", Fields[6], "The text after the path's last \"/\", up to \"?\" or \"#\": 'b.htm'."),
    URLLIST_FIELD("params", Fields[7], "Everything after the first \"?\", raw, a \"#\" in it included."),
    URLLIST_FIELD("bookmark", Fields[8], "The text after a \"#\" of the document; '' without one."),
    URLLIST_FIELD("ip_version", IPVersion, "'IPv6' when the host was given in brackets, else 'IPv4'."),
    URLLIST_FIELD("fragment", Fragment,
                  "The bookmark, or else the text after the first \"#\" of the params; '' without either."),
    {nullptr, 0, 0, 0, nullptr},
};
#undef URLLIST_FIELD

PyGetSetDef kGetters[] = {
    {"query", GetQuery, nullptr,
     "The query pairs, a new list of (key, value) tuples of str: the params up to their first \"#\" split\n"
     "at \"&\", each piece at its first \"=\" (no \"=\": an empty value; empty pieces skipped), raw.\n"
     "dict(url.query) keeps the last value of a key.",
     nullptr},
    {"parent", GetParent, nullptr,
     "The URL of the directory that encloses this one, as urllist.parent(str(url)) gives it; None at\n"
     "the site root.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef kMethods[] = {
    {"parents", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&URLParents)), METH_FASTCALL | METH_KEYWORDS,
     "parents($self, /, max_depth=None)\n--\n\n"
     "The listing of the URL's text, as urllist.parents gives it, as a list of URL: every enclosing\n"
     "directory, nearest first, up to the site root; at most max_depth of them when it is an int.\n\n"
     ">>> URL('http://h/a/b/c.htm').parents()\n"
     "[URL('http://h/a/b/'), URL('http://h/a/'), URL('http://h/')]\n"
     ">>> URL('http://h/a/b/c.htm').parents(max_depth=1)\n"
     "[URL('http://h/a/b/')]\n"},
    {"replace", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&URLReplace)), METH_FASTCALL | METH_KEYWORDS,
     "replace($self, /, **fields)\n--\n\n"
     "A new URL with the fields given by name (protocol, username, password, host, port, path,\n"
     "document, params, bookmark: str; ip_version: 'IPv4' or 'IPv6') set, composed and read again.\n"
     "Each field is checked as urllist.compose checks it, so that the new URL holds the fields\n"
     "given. Raises URIError for an empty protocol or host, for a field that fails a check (its\n"
     "message names the field) and for an ip_version other than 'IPv4' and 'IPv6' (checked as\n"
     "compose's ipVersion); TypeError for an unknown name or a value that is not str.\n\n"
     ">>> URL('http://h/a.htm?x=1').replace(host='example.org', port='8080', params='')\n"
     "URL('http://example.org:8080/a.htm')\n"
     ">>> URL('http://h/').replace(host='::1', ip_version='IPv6')\n"
     "URL('http://[::1]/')\n"
     ">>> URL('http://h/').replace(port='x')\n"
     "Traceback (most recent call last):\n"
     "urllist.URIError: port must be digits\n"},
    {"__reduce__", URLReduce, METH_NOARGS, "Pickles the URL as its text."},
    {"__copy__", URLCopy, METH_NOARGS, "The URL itself: it is immutable."},
    {"__deepcopy__", URLCopy, METH_O, "The URL itself: it is immutable."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PyObject* NewURL(TScratch& AScratch, std::u16string_view AText, PyObject* ATextObject) {
  // The text split into views in Out (normalized there), composed into
  // Composed; when that is another text, the URL holds the fields of it.
  std::u16string& split = AScratch.Out;
  // A copy, because Split normalizes in place and AText must stay intact for the comparison below.
  split.assign(AText);
  IdURI::TIdURISplit fields = TIdURI::Split(split);
  TIdURI::GetFullURI(fields, {IdURI::ofAuthInfo, IdURI::ofBookmark},
                     AScratch.Composed); // throws for no protocol or host
  const bool same = SameText(AScratch.Composed, AText);
  if (!same) {
    split.assign(AScratch.Composed);
    fields = TIdURI::Split(split);
  }

  // PyObject_New sets up the object header but leaves the slots unset. They have to be null before
  // the owner takes over, since a throw from then on runs URLDealloc.
  TURL* self = PyObject_New(TURL, &GURLType);
  if (self == nullptr) throw py::error_already_set();
  self->Text = self->IPVersion = self->Fragment = nullptr;
  for (PyObject*& f : self->Fields) f = nullptr;
  py::object owner = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(self));

  // The caller's str saves making a new one, but it may serve only when the composition gave the
  // same text back.
  self->Text = same && ATextObject != nullptr ? NewRef(ATextObject) : NewStr(AScratch.Composed);
  PyObject** f = self->Fields; // in kFields' order
  f[0] = ProtocolStr(fields.Protocol);
  f[1] = NewStr(fields.Username);
  f[2] = NewStr(fields.Password);
  f[3] = NewStr(fields.Host);
  f[4] = NewStr(fields.Port);
  f[5] = NewStr(fields.Path);
  f[6] = NewStr(fields.Document);
  f[7] = NewStr(fields.Params);
  f[8] = NewStr(fields.Bookmark);
  // IPVersionStr's result is shared, so the slot takes a reference of its own.
  self->IPVersion = NewRef(IPVersionStr(fields.IPVersion));
  self->Fragment = fields.Bookmark.empty() ? NewStr(IdURI::Fragment(fields.Bookmark, fields.Params)) : NewRef(f[8]);
  return owner.release().ptr();
}

// The class's docstring, with examples that run as doctests.
constexpr char kURLDoc[] =
    "URL(text, /)\n--\n\n"
    "An absolute URL as a value: immutable, hashable, ordered and compared by its text.\n\n"
    "text (a str, or a URL) is read as urllist.parse reads it, and the URL holds the text that the\n"
    "record composes from those fields with user information and bookmark: backslashes in the path\n"
    "are \"/\" there and a default port (80 http, 443 https, 21 ftp) is left out. Every attribute is\n"
    "that text's field, raw (nothing decoded), so URL(str(url)) == url. Raises URIError when text\n"
    "has no protocol or no host (so for relative text).\n\n"
    ">>> url = URL('http://u@h:8/a/b.htm?x=1&y#top')\n"
    ">>> url.protocol, url.username, url.host, url.port, url.path, url.document\n"
    "('http', 'u', 'h', '8', '/a/', 'b.htm')\n"
    ">>> url.params, url.query, dict(url.query), url.fragment\n"
    "('x=1&y#top', [('x', '1'), ('y', '')], {'x': '1', 'y': ''}, 'top')\n"
    ">>> url.parent\n"
    "URL('http://h:8/a/')\n"
    ">>> str(URL('HTTP://[::1]:80/a/?q=1#f'))\n"
    "'HTTP://[::1]/a/?q=1#f'\n"
    ">>> URL('http://h/a?q=1#f').fragment, URL('http://h/a?q=1#f').query\n"
    "('f', [('q', '1')])\n"
    ">>> URL('http://h:80/') == URL('http://h/'), len({URL('http://h/'), URL('http://h/')})\n"
    "(True, 1)\n";

// Filled in during static initialization, but not usable as a type until the module's start has
// run PyType_Ready on it.
PyTypeObject GURLType = [] {
  PyTypeObject t = StaticType("urllist.URL", sizeof(TURL), URLDealloc, kURLDoc);
  t.tp_repr = URLRepr;
  t.tp_hash = URLHash;
  t.tp_str = URLStr;
  t.tp_richcompare = URLCompare;
  t.tp_methods = kMethods;
  t.tp_members = kMembers;
  t.tp_getset = kGetters;
  t.tp_new = URLNew;
  // Calling the type goes here instead of through tp_new, which remains for a direct
  // URL.__new__(URL, text). Both must accept the same arguments.
  t.tp_vectorcall = URLVectorcall;
  return t;
}();

} // namespace pyurllist
