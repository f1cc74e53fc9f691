/*
 * Converts between Python strs and UTF-16, and answers a few questions about a text without
 * converting it. Both directions depend on CPython's storage of one, two or four bytes a
 * character: ToUtf16 reads whichever the str has, and NewStr works out the narrowest that fits,
 * the form CPython expects of a str. The functions that take or make a Python object need the GIL.
 */
#include "python/Text.h"

#include <cstring>

#include "rtl/Utf.h"

namespace py = pybind11;

namespace pyurllist {

// The view points into ABuffer and holds only until that changes; the buffer may be longer than
// the view.
std::u16string_view ToUtf16(const py::handle AText, const char* AWhat, std::u16string& ABuffer) {
  PyObject* const s = AText.ptr();
  if (!PyUnicode_Check(s)) throw py::type_error(std::string(AWhat) + " must be str, not " + Py_TYPE(s)->tp_name);
  const std::size_t n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(s));
  const int kind = PyUnicode_KIND(s);
  std::size_t units = n;
  if (kind == PyUnicode_4BYTE_KIND) {
    const Py_UCS4* p = PyUnicode_4BYTE_DATA(s);
    // Each code point above U+FFFF takes one more unit: "a" and U+1F600 are 2 characters but 3
    // units.
    for (std::size_t i = 0; i < n; ++i) units += p[i] > 0xFFFF;
  }
  if (ABuffer.size() < units) ABuffer.resize(units);
  char16_t* __restrict w = ABuffer.data();
  switch (kind) {
  case PyUnicode_1BYTE_KIND: {
    const Py_UCS1* __restrict p = PyUnicode_1BYTE_DATA(s);
    for (std::size_t i = 0; i < n; ++i) w[i] = p[i];
    break;
  }
  case PyUnicode_2BYTE_KIND: std::memcpy(w, PyUnicode_2BYTE_DATA(s), n * sizeof(char16_t)); break;
  default: {
    const Py_UCS4* p = PyUnicode_4BYTE_DATA(s);
    for (std::size_t i = 0; i < n; ++i) w = rtl::PutUtf16(w, p[i]);
  }
  }
  return std::u16string_view(ABuffer.data(), units);
}

std::u16string ToUtf16(const py::handle AText, const char* AWhat) {
  std::u16string out;
  const std::u16string_view text = ToUtf16(AText, AWhat, out);
  out.resize(text.size()); // what it wrote: out was empty
  return out;
}

namespace {
constexpr std::size_t kShort = 64;
} // namespace

PyObject* NewStr(std::u16string_view AText) {
  const std::size_t n = AText.size();
  if (n == 0) { // many fields are empty: the one empty str, with no work
    static PyObject* const empty = PyUnicode_New(0, 0);
    if (empty == nullptr) throw py::error_already_set();
    return Py_NewRef(empty);
  }
  // Most fields are short ASCII: written into an ASCII str while their
  // bits are gathered, in one pass; any other text is made again below.
  if (n <= kShort) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n), 0x7F);
    if (s == nullptr) throw py::error_already_set();
    Py_UCS1* __restrict w = PyUnicode_1BYTE_DATA(s);
    const char16_t* __restrict r = AText.data();
    unsigned bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
      bits |= r[i];
      w[i] = static_cast<Py_UCS1>(r[i]);
    }
    // The OR of the units is below 0x80 only when each unit is. Otherwise the casts above may have
    // cut units short, and the str, not yet handed out, is dropped.
    if (bits < 0x80) return s;
    Py_DECREF(s);
  }
  // One pass that vectorizes tells the storage of the others: below U+0100
  // one byte a unit, and without any unit from U+D800 up (so without
  // surrogates) two bytes, copied as they are.
  unsigned bits = 0;
  for (const char16_t c : AText) bits |= c;
  if (bits < 0x100) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n), bits < 0x80 ? 0x7F : 0xFF);
    if (s == nullptr) throw py::error_already_set();
    Py_UCS1* __restrict w = PyUnicode_1BYTE_DATA(s);
    const char16_t* __restrict r = AText.data();
    for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<Py_UCS1>(r[i]);
    return s;
  }
  // The OR is never smaller than its largest unit, so below 0xD800 there is no surrogate. The
  // reverse does not hold: U+5800 and U+8000 together give 0xD800 and take the slower path below,
  // which still stores them in two bytes.
  if (bits < 0xD800) {
    PyObject* s = PyUnicode_New(static_cast<Py_ssize_t>(n), 0xFFFF);
    if (s == nullptr) throw py::error_already_set();
    std::memcpy(PyUnicode_2BYTE_DATA(s), AText.data(), n * sizeof(char16_t));
    return s;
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
  // A pair is two units but one character: "a" and a pair have n = 3, pairs = 1 and length 2.
  // Without pairs widest is at least 0x8000 here, because the OR has that bit, so the storage is
  // two bytes.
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
  return s;
}

bool HasBackslash(PyObject* AText) noexcept {
  const std::size_t n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(AText));
  switch (PyUnicode_KIND(AText)) {
  case PyUnicode_1BYTE_KIND: return std::memchr(PyUnicode_1BYTE_DATA(AText), '\\', n) != nullptr;
  case PyUnicode_2BYTE_KIND:
    // Whole units are compared, because a byte search would also find 0x5C inside other
    // characters, such as U+5C71.
    return std::u16string_view(reinterpret_cast<const char16_t*>(PyUnicode_2BYTE_DATA(AText)), n).find(u'\\') !=
           std::u16string_view::npos;
  default:
    return std::u32string_view(reinterpret_cast<const char32_t*>(PyUnicode_4BYTE_DATA(AText)), n).find(U'\\') !=
           std::u32string_view::npos;
  }
}

bool SameText(std::u16string_view A, std::u16string_view B) noexcept {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}

// A one-byte str must not come here, as the default case would read it as four-byte; RoundTrips
// answers for those itself. U+D83D and U+DE00 as two characters would come back as the single
// U+1F600.
bool WideRoundTrips(PyObject* AText) noexcept {
  const std::size_t n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(AText));
  switch (PyUnicode_KIND(AText)) {
  case PyUnicode_2BYTE_KIND: {
    const Py_UCS2* p = PyUnicode_2BYTE_DATA(AText);
    bool surrogate = false;
    for (std::size_t i = 0; i < n; ++i) surrogate |= rtl::IsSurrogate(p[i]);
    return !surrogate;
  }
  default: {
    const Py_UCS4* p = PyUnicode_4BYTE_DATA(AText);
    bool surrogate = false;
    for (std::size_t i = 0; i < n; ++i) surrogate |= rtl::IsSurrogate(p[i]);
    return !surrogate;
  }
  }
}

// Taken and given back under the GIL, which is why a plain bool is enough for GTaken.
TScratch TScratchLease::GShared;
bool TScratchLease::GTaken = false;

} // namespace pyurllist
