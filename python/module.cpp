// The extension module behind the Python package urllist: the library's
// functions over str. Python text reaches the library as the same UTF-16
// code units (a lone surrogate stays one), and comes back the same way.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "listing/ParentURL.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"
#include "uri/Query.h"

namespace py = pybind11;
using IdURI::TIdURI;
using IdURI::kFields;
using IdURI::TField;

namespace {

// Below this many code units the work takes less time than handing the GIL
// over to another thread and back; above it other threads may run meanwhile.
constexpr std::size_t kReleaseGilFrom = 1024;

PyObject* GURIError = nullptr;

// The code units of a str, read from its storage (one, two or four bytes a
// code point). Code points above U+FFFF become surrogate pairs; a lone
// surrogate stays the one code unit it is. AOut's buffer is reused.
void ToUtf16(const py::handle AText, const char* AWhat, std::u16string& AOut) {
  PyObject* s = AText.ptr();
  if (!PyUnicode_Check(s)) throw py::type_error(std::string(AWhat) + " must be str, not " + Py_TYPE(s)->tp_name);
  const std::size_t n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(s));
  // resize and plain loops: assign() from another character type would
  // build a temporary string first.
  std::u16string& out = AOut;
  switch (PyUnicode_KIND(s)) {
  case PyUnicode_1BYTE_KIND: {
    const Py_UCS1* __restrict p = PyUnicode_1BYTE_DATA(s);
    out.resize(n);
    char16_t* __restrict w = out.data();
    for (std::size_t i = 0; i < n; ++i) w[i] = p[i];
    break;
  }
  case PyUnicode_2BYTE_KIND:
    out.resize(n);
    std::memcpy(out.data(), PyUnicode_2BYTE_DATA(s), n * sizeof(char16_t));
    break;
  default: {
    const Py_UCS4* p = PyUnicode_4BYTE_DATA(s);
    std::size_t units = n;
    for (std::size_t i = 0; i < n; ++i) units += p[i] > 0xFFFF;
    out.resize(units);
    char16_t* w = out.data();
    for (std::size_t i = 0; i < n; ++i) w = rtl::PutUtf16(w, p[i]);
  }
  }
}

std::u16string ToUtf16(const py::handle AText, const char* AWhat) {
  std::u16string out;
  ToUtf16(AText, AWhat, out);
  return out;
}

// A new str of UTF-16 text: a surrogate pair becomes its code point, a lone
// surrogate stays a code point of its own (as 'surrogatepass' decodes).
py::str FromUtf16(std::u16string_view AText) {
  const std::size_t n = AText.size();
  // One pass that vectorizes tells the storage of most results: below
  // U+0100 one byte a unit, and without any unit from U+D800 up (so without
  // surrogates) two bytes, copied as they are.
  unsigned bits = 0;
  for (const char16_t c : AText) bits |= c;
  if (bits < 0x100) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n), bits < 0x80 ? 0x7F : 0xFF);
    if (s == nullptr) throw py::error_already_set();
    Py_UCS1* __restrict w = PyUnicode_1BYTE_DATA(s);
    const char16_t* __restrict r = AText.data();
    for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<Py_UCS1>(r[i]);
    return py::reinterpret_steal<py::str>(s);
  }
  if (bits < 0xD800) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n), 0xFFFF);
    if (s == nullptr) throw py::error_already_set();
    std::memcpy(PyUnicode_2BYTE_DATA(s), AText.data(), n * sizeof(char16_t));
    return py::reinterpret_steal<py::str>(s);
  }
  char16_t widest = 0;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = AText[i];
    if (c > widest) widest = c;
    if (rtl::IsSurrogatePairAt(AText, i)) {
      ++pairs;
      ++i;
    }
  }
  PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n - pairs), pairs ? 0x10FFFF : widest);
  if (s == nullptr) throw py::error_already_set();
  if (PyUnicode_KIND(s) == PyUnicode_2BYTE_KIND) {
    std::memcpy(PyUnicode_2BYTE_DATA(s), AText.data(), n * sizeof(char16_t));
  } else {
    Py_UCS4* w = PyUnicode_4BYTE_DATA(s);
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = AText[i];
      if (rtl::IsSurrogatePairAt(AText, i)) {
        *w++ = rtl::SurrogatePairValue(c, AText[i + 1]);
        ++i;
      } else {
        *w++ = c;
      }
    }
  }
  return py::reinterpret_steal<py::str>(s);
}

// Runs AWork without the GIL when the text is long enough for that to pay.
template <class F>
auto Work(std::size_t ALength, F&& AWork) {
  if (ALength < kReleaseGilFrom) return AWork();
  py::gil_scoped_release unlocked;
  return AWork();
}

// The results of one listing, collected before the list is made at its
// size. Most listings are short: their strs stay in place, with no
// allocation besides the strs and the list.
class TLines {
public:
  TLines() = default;
  TLines(const TLines&) = delete;
  TLines& operator=(const TLines&) = delete;
  ~TLines() {
    for (std::size_t i = 0; i < FCount; ++i) Py_DECREF(At(i));
  }
  void Add(std::u16string_view ALine) {
    py::str line = FromUtf16(ALine);
    if (FCount >= kInPlace) FMore.push_back(nullptr); // may throw while line still owns the str
    (FCount < kInPlace ? FInPlace[FCount] : FMore.back()) = line.release().ptr();
    ++FCount;
  }
  py::list Release() {
    py::list out(FCount);
    for (std::size_t i = 0; i < FCount; ++i) PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), At(i));
    FCount = 0;
    return out;
  }

private:
  static constexpr std::size_t kInPlace = 16;
  PyObject* At(std::size_t AIndex) const { return AIndex < kInPlace ? FInPlace[AIndex] : FMore[AIndex - kInPlace]; }
  PyObject* FInPlace[kInPlace];
  std::vector<PyObject*> FMore;
  std::size_t FCount = 0;
};

py::object Parents(const py::handle AText) {
  // The one call made per URL of a corpus: its text keeps its buffer from
  // call to call, unless a long text made it large.
  thread_local std::u16string text;
  struct TTrim {
    ~TTrim() {
      if (text.capacity() > kReleaseGilFrom) std::u16string().swap(text);
    }
  } trim;
  ToUtf16(AText, "text", text);
  TLines lines;
  if (text.size() < kReleaseGilFrom) {
    // And so does the lister, unless a call runs inside this one: making a
    // line's str may run Python code (a collection, a finalizer) that
    // calls parents again.
    thread_local TParentLister lister;
    thread_local bool listing = false;
    auto add = [&](std::u16string_view ALine) { lines.Add(ALine); };
    if (listing) {
      ListParentURLs(text, add);
    } else {
      struct TBusy {
        TBusy() { listing = true; }
        ~TBusy() { listing = false; }
      } busy;
      lister.List(text, add);
    }
  } else {
    for (const std::u16string& line : Work(text.size(), [&] { return ListParentURLs(text); })) lines.Add(line);
  }
  return lines.Release();
}

py::str Parent(const py::handle AURL, bool ATrailingSlash) {
  const std::u16string url = ToUtf16(AURL, "url");
  return FromUtf16(Work(url.size(), [&] { return GetParentURL(url, ATrailingSlash); }));
}

// The pairs of the raw parameters, as urlkit parse's "query" gives them.
py::list Query(std::u16string_view AParams) {
  py::list out;
  IdURI::ForEachQueryPair(AParams, [&](std::u16string_view AKey, std::u16string_view AValue) {
    py::dict pair;
    pair["key"] = FromUtf16(AKey);
    pair["value"] = FromUtf16(AValue);
    out.append(pair);
  });
  return out;
}

py::object Parse(const py::handle AURL) {
  std::u16string url = ToUtf16(AURL, "url");
  const TIdURI uri(url);
  py::dict out;
  for (const TField& f : kFields) out[f.Name] = FromUtf16((uri.*f.Get)());
  out["ipVersion"] = IdURI::IPVersionName(uri.IPVersion());
  TIdURI::NormalizePath(url);
  out["normalized"] = FromUtf16(url);
  out["query"] = Query(uri.Params());
  out["fragment"] = FromUtf16(IdURI::Fragment(uri));
  return out;
}

// A field name for a message: UTF-8, anything that is not escaped.
std::string Shown(const py::handle AName) {
  const py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(AName.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

py::str Compose(const py::handle AFields, bool AAuth, bool ABookmark) {
  if (!PyMapping_Check(AFields.ptr()) || PyUnicode_Check(AFields.ptr()) || PySequence_Check(AFields.ptr()))
    throw py::type_error(std::string("fields must be a dict, not ") + Py_TYPE(AFields.ptr())->tp_name);
  const py::list items = py::reinterpret_steal<py::list>(PyMapping_Items(AFields.ptr()));
  if (!items) throw py::error_already_set();
  TIdURI uri;
  for (const py::handle item : items) {
    if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2)
      throw py::type_error("fields.items() must give (name, value) pairs");
    const py::handle key = PyTuple_GET_ITEM(item.ptr(), 0), value = PyTuple_GET_ITEM(item.ptr(), 1);
    if (!PyUnicode_Check(key.ptr()))
      throw py::type_error(std::string("field names must be str, not ") + Py_TYPE(key.ptr())->tp_name);
    const std::string name = Shown(key);
    if (name == "query") continue; // derived from params, as parse gives it
    IdURI::SetField(uri, name, [&] {
      if (!PyUnicode_Check(value.ptr()))
        throw py::type_error("field \"" + name + "\" is not a string but " + Py_TYPE(value.ptr())->tp_name);
      return ToUtf16(value, "field value");
    });
  }
  IdURI::TIdURIOptionalFieldsSet optional;
  if (AAuth) optional.Include(IdURI::ofAuthInfo);
  if (ABookmark) optional.Include(IdURI::ofBookmark);
  return FromUtf16(IdURI::ComposeChecked(uri, optional));
}

// One text in, one text out, through a class operation of TIdURI.
template <std::u16string (*F)(std::u16string_view, const rtl::TEncoding*)>
py::object Percent(const py::handle AText) {
  const std::u16string text = ToUtf16(AText, "text");
  return FromUtf16(Work(text.size(), [&] { return F(text, nullptr); }));
}

void SetMessage(PyObject* AType, const rtl::Exception& AError) noexcept {
  try {
    PyErr_SetObject(AType, FromUtf16(AError.Message()).ptr());
  } catch (...) {
    // The message could not be made; PyUnicode_New has set MemoryError.
  }
}

// Sets the Python error for the C++ exception being handled: the library's
// own classes as the module documents them, pybind11's as pybind11 would.
void SetError() noexcept {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const IdURI::EIdURIException& e) {
    SetMessage(GURIError, e);
  } catch (const rtl::EArgumentException& e) {
    SetMessage(PyExc_ValueError, e);
  } catch (const rtl::Exception& e) {
    SetMessage(PyExc_RuntimeError, e);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
  }
}

// The one-argument functions as plain METH_O functions: pybind11's
// dispatcher costs more than a listing of a short URL takes, and these are
// the ones called once per URL in a loop.
template <py::object (*F)(py::handle)>
PyObject* Unary(PyObject*, PyObject* AArg) noexcept {
  try {
    return F(AArg).release().ptr();
  } catch (...) {
    SetError();
    return nullptr;
  }
}

PyMethodDef kUnary[] = {
    {"parents", &Unary<&Parents>, METH_O,
     "parents($module, text, /)\n--\n\n"
     "parents(text: str) -> list[str]\n\n"
     "The enclosing directory URLs of text, nearest first, up to the site root,\n"
     "as the window lists them: characters up to U+0020 are trimmed from both\n"
     "ends first, and each parent is derived from the one before. Each keeps the\n"
     "server as written (the port, and the brackets of an IPv6 host); user\n"
     "information, parameters and bookmark never reach a result. Empty list for\n"
     "empty text or a site root. Never raises for any str."},
    {"parse", &Unary<&Parse>, METH_O,
     "parse($module, url, /)\n--\n\n"
     "parse(url: str) -> dict[str, Any]\n\n"
     "The fields of url, raw (nothing decoded): protocol, username, password, host,\n"
     "port, path, document, params, bookmark; ipVersion (\"IPv6\" when the host\n"
     "was in brackets, else \"IPv4\"); normalized (url with backslashes turned\n"
     "into \"/\" up to the query); query (params up to their first \"#\", split at\n"
     "\"&\", each piece at its first \"=\", as {\"key\": ..., \"value\": ...}; a piece\n"
     "without \"=\" has an empty value, empty pieces are skipped, no params give\n"
     "[]); fragment (the bookmark, or else what follows the first \"#\" of the\n"
     "params). A missing part is \"\". Never raises for any str."},
    {"path_encode", &Unary<&Percent<&TIdURI::PathEncode>>, METH_O,
     "path_encode($module, text, /)\n--\n\n"
     "path_encode(text: str) -> str\n\n"
     "text percent-encoded as UTF-8 for a path or document: A-Z a-z 0-9 and\n"
     "!$&'(),-./:;=?@_~ and U+007F stay, everything else (\"+\" and \"%\" too)\n"
     "becomes upper-case %XX per byte. Raises ValueError for a lone surrogate,\n"
     "naming its 1-based position in UTF-16 code units."},
    {"params_encode", &Unary<&Percent<&TIdURI::ParamsEncode>>, METH_O,
     "params_encode($module, text, /)\n--\n\n"
     "params_encode(text: str) -> str\n\n"
     "As path_encode, for the text after \"?\": \"+\" and U+0080 also stay.\n"
     "Raises ValueError for a lone surrogate, naming its position."},
    {"url_encode", &Unary<&Percent<&TIdURI::URLEncode>>, METH_O,
     "url_encode($module, url, /)\n--\n\n"
     "url_encode(url: str) -> str\n\n"
     "url parsed, its path and document encoded as path_encode does and its\n"
     "params as params_encode, and read back without user information,\n"
     "bookmark and default port. Raises URIError when url has no protocol or\n"
     "host (so for empty or relative text), ValueError for a lone surrogate."},
    {"url_decode", &Unary<&Percent<&TIdURI::URLDecode>>, METH_O,
     "url_decode($module, text, /)\n--\n\n"
     "url_decode(text: str) -> str\n\n"
     "%XX and %uXXXX escapes of text decoded, the bytes read as UTF-8. \"+\"\n"
     "stays \"+\"; a malformed escape is dropped; bytes that are not well-formed\n"
     "UTF-8 give \"\". Never raises for any str."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

PYBIND11_MODULE(_urllist, m) {
  py::options options;
  options.disable_function_signatures(); // the docstrings carry typed ones

  m.doc() = "The URI record library of urllist over str.";
  m.attr("__version__") = URLLIST_VERSION;

  GURIError = PyErr_NewExceptionWithDoc(
      "urllist.URIError",
      "A URL could not be composed: its protocol or host is empty, or a field would make another URL. The "
      "message says which.",
      PyExc_ValueError, nullptr);
  if (GURIError == nullptr) throw py::error_already_set();
  m.add_object("URIError", py::handle(GURIError));

  py::register_exception_translator([](std::exception_ptr AError) {
    try {
      if (AError) std::rethrow_exception(AError);
    } catch (const rtl::Exception&) {
      SetError();
    }
  });
  if (PyModule_AddFunctions(m.ptr(), kUnary) != 0) throw py::error_already_set();

  m.def("parent", &Parent, py::arg("url"), py::arg("trailing_slash") = true,
        "parent(url: str, trailing_slash: bool = True) -> str\n\n"
        "The URL of the directory that encloses url: its server (protocol, \"://\",\n"
        "host, in brackets when IPv6, and \":\" port when there is one), then the\n"
        "path up to its last \"/\" (one trailing \"/\" of the path dropped first);\n"
        "without that \"/\" when trailing_slash is false. url is used as given (not\n"
        "trimmed). Empty when url is not at least two code units longer than that\n"
        "server. Never raises for any str.");
  m.def("compose", &Compose, py::arg("fields"), py::arg("auth") = false, py::arg("bookmark") = false,
        "compose(fields: dict[str, Any], auth: bool = False, bookmark: bool = False) -> str\n\n"
        "The URL of the fields, keyed as parse gives them (a missing one is empty),\n"
        "concatenated as stored: nothing is escaped, an IPv6 host is written in\n"
        "brackets, and a default port (80 http, 443 https, 21 ftp) is left out. User\n"
        "information only with auth, the bookmark only with bookmark. ipVersion\n"
        "(\"IPv4\" or \"IPv6\") sets the IP version; normalized, query and fragment\n"
        "are ignored.\n\n"
        "Each field written is checked first, as urlkit compose checks it, so that\n"
        "the URL reads back with the same fields: a protocol of a letter, then\n"
        "letters, digits, \"+\", \"-\", \".\"; a port of digits; a path, or without\n"
        "one a document, that starts with \"/\"; no \"/\", \"?\", \"#\", \"\\\", \"@\",\n"
        "\"[\", \"]\", space or (outside brackets) \":\" in the host; no \"?\", \"#\" or\n"
        "\"\\\" in path and document; no \"/\", \"?\", \"#\", \"\\\" or \"[\" in the user\n"
        "information (nor \":\" in the username); a bookmark without \"/\" and after\n"
        "a path when there are no params; no control character anywhere.\n\n"
        "Raises URIError (a ValueError) with the library's message when protocol or\n"
        "host is empty (protocol first), or with one that names the field that\n"
        "fails a check (\"port must be digits\"); ValueError for an unknown field or\n"
        "an ipVersion other than \"IPv4\"/\"IPv6\"; TypeError for a value that is not str.");
}
