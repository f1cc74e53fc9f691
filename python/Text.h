// Python str and the library's UTF-16 text, both ways, and the scratch
// texts and record that the per-URL calls reuse. Python text reaches the
// library as the same UTF-16 code units (a lone surrogate stays one), and
// comes back the same way.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "listing/ParentURL.h"
#include "uri/IdURI.h"

namespace pyurllist {

// Below this many code units the work takes less time than handing the GIL
// over to another thread and back; above it other threads may run meanwhile.
constexpr std::size_t kReleaseGilFrom = 1024;

// The code units of AText, a str (checked: a TypeError names AWhat for
// anything else). Code points above U+FFFF become surrogate pairs; a lone
// surrogate stays one code unit. The first form writes them into ABuffer,
// which only ever grows (so that a loop does not fill it with zeros again
// and again), and returns the view of them.
std::u16string_view ToUtf16(pybind11::handle AText, const char* AWhat, std::u16string& ABuffer);
std::u16string ToUtf16(pybind11::handle AText, const char* AWhat);

// A new str of UTF-16 text (a new reference; throws py::error_already_set
// when memory runs out): a surrogate pair becomes its code point, a lone
// surrogate stays a code point of its own. Empty text gives the one empty str.
PyObject* NewStr(std::u16string_view AText);
inline pybind11::str FromUtf16(std::u16string_view AText) {
  return pybind11::reinterpret_steal<pybind11::str>(NewStr(AText));
}

// Whether the str AText holds a backslash.
bool HasBackslash(PyObject* AText) noexcept;

// A == B, by memcmp: char_traits<char16_t> compares unit by unit.
bool SameText(std::u16string_view A, std::u16string_view B) noexcept;

// Whether AText, an exact str, is itself the str that NewStr gives for its
// ToUtf16 code units: true unless it holds a surrogate code point (two
// lone halves side by side come back as one character). Then the str in
// hand can stand for a result that equals its text.
bool WideRoundTrips(PyObject* AText) noexcept; // for two and four bytes a character
inline bool RoundTrips(PyObject* AText) noexcept {
  return PyUnicode_KIND(AText) == PyUnicode_1BYTE_KIND || WideRoundTrips(AText);
}

// The texts and the records of one call, kept from call to call so that
// a loop over URLs allocates only for a text longer than the ones before.
// There is one for the module, taken and given back with the GIL held (a
// listing may use it without the GIL in between, and keeps it taken); a
// call that comes while it is taken (from another thread then, or from
// Python code that making a str ran) gets a scratch of its own. One that
// grew large is given back to the allocator.
struct TScratch {
  std::u16string Text, Out, Composed;
  IdURI::TIdURI URI;
  TParentLister Lister;
};

class TScratchLease {
public:
  TScratchLease() {
    if (GTaken) {
      FOwn = std::make_unique<TScratch>();
      FScratch = FOwn.get();
    } else {
      GTaken = true;
      FScratch = &GShared;
    }
  }
  ~TScratchLease() {
    if (FOwn) return;
    if (GShared.Text.capacity() > kLarge || GShared.Out.capacity() > kLarge || GShared.Composed.capacity() > kLarge)
      GShared = TScratch();
    GTaken = false;
  }
  TScratchLease(const TScratchLease&) = delete;
  TScratchLease& operator=(const TScratchLease&) = delete;
  TScratch& operator*() const noexcept { return *FScratch; }
  TScratch* operator->() const noexcept { return FScratch; }

private:
  static constexpr std::size_t kLarge = 4 * kReleaseGilFrom;
  static TScratch GShared;
  static bool GTaken;
  std::unique_ptr<TScratch> FOwn; // only when the shared one was taken
  TScratch* FScratch;
};

} // namespace pyurllist
