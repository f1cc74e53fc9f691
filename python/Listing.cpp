/*
 * Gives Python the parents of a text, as a list or one line per next(). MaxDepth turns the
 * argument into a number of lines. For a list, TLines gathers owned references until Release hands
 * them over; for the iterator, NewParentIterator stores the trimmed text and IteratorNext replaces
 * it with its parent at each step.
 */
#include "python/Listing.h"

#include <new>

#include "listing/ParentURL.h"
#include "python/Errors.h"
#include "rtl/Utf.h"

namespace py = pybind11;

namespace pyurllist {

std::size_t MaxDepth(PyObject* AValue) {
  if (AValue == nullptr || AValue == Py_None) return kNoDepthLimit;
  if (!PyLong_Check(AValue))
    throw py::type_error(std::string("max_depth must be None or an int, not ") + Py_TYPE(AValue)->tp_name);
  int overflow = 0;
  const long long depth = PyLong_AsLongLongAndOverflow(AValue, &overflow);
  if (overflow > 0) return kNoDepthLimit; // more than any listing has
  // On overflow depth is -1, so the large case is answered before this test: 2**70 means no limit,
  // -2**70 is an error.
  if (overflow < 0 || depth < 0) throw py::value_error("max_depth must be None or at least 0");
  return static_cast<std::size_t>(depth);
}

TLines::~TLines() {
  for (std::size_t i = 0; i < FCount; ++i) Py_DECREF(At(i));
}

void TLines::Add(PyObject* AItem) {
  if (FCount >= kInPlace) {
    try {
      FMore.push_back(AItem);
    } catch (...) {
      // The reference is owned from the call on, and FCount does not count it yet, so the
      // destructor would miss it.
      Py_DECREF(AItem);
      throw;
    }
  } else {
    FInPlace[FCount] = AItem;
  }
  ++FCount;
}

PyObject* TLines::Release() {
  PyObject* out = PyList_New(static_cast<Py_ssize_t>(FCount));
  if (out == nullptr) throw py::error_already_set();
  for (std::size_t i = 0; i < FCount; ++i) PyList_SET_ITEM(out, static_cast<Py_ssize_t>(i), At(i));
  // The list now owns the references; a count of 0 keeps the destructor from dropping them again.
  // If PyList_New failed, they are still counted and the destructor drops them.
  FCount = 0;
  FMore.clear();
  return out;
}

namespace {

// One step of the listing per next(): the line before is parsed again,
// so the iterator holds one line, whatever the depth.
struct TParentIterator {
  PyObject_HEAD std::u16string Current; // the text whose parent comes next
  std::size_t Left;                     // lines still to give
  bool Running;                         // a next() is under way without the GIL
};

void IteratorDealloc(PyObject* ASelf) {
  reinterpret_cast<TParentIterator*>(ASelf)->Current.~basic_string();
  Py_TYPE(ASelf)->tp_free(ASelf);
}

PyObject* IteratorNext(PyObject* ASelf) {
  auto* self = reinterpret_cast<TParentIterator*>(ASelf);
  return Guarded([&]() -> PyObject* {
    if (self->Left == 0) return nullptr; // exhausted: StopIteration
    if (self->Running) throw py::value_error("iter_parents iterator already executing");
    std::u16string line;
    {
      // While the GIL is released another thread may call next() on this object; the flag makes
      // that call fail before it touches Current. TDone clears it even when GetParentURL throws,
      // and after the GIL is back.
      self->Running = true;
      struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
      } done{self->Running};
      if (self->Current.size() < kReleaseGilFrom) {
        line = GetParentURL(self->Current, true);
      } else {
        py::gil_scoped_release unlocked;
        line = GetParentURL(self->Current, true);
      }
    }
    if (line.empty()) {
      self->Left = 0;
      std::u16string().swap(self->Current);
      return nullptr;
    }
    PyObject* out = NewStr(line);
    // Current moves on only once the str exists, so after a throw from NewStr the next call tries
    // the same line again.
    self->Current = std::move(line);
    if (self->Left != kNoDepthLimit) --self->Left;
    if (self->Left == 0) std::u16string().swap(self->Current);
    return out;
  });
}

} // namespace

PyTypeObject GParentIteratorType = [] {
  PyTypeObject t = StaticType("urllist.ParentIterator", sizeof(TParentIterator), IteratorDealloc,
                              "The lines of urllist.iter_parents, one per next().");
  t.tp_iter = PyObject_SelfIter;
  t.tp_iternext = IteratorNext;
  return t;
}();

PyObject* NewParentIterator(PyObject* AText, std::size_t AMaxDepth) {
  const std::u16string text = ToUtf16(AText, "text");
  std::u16string trimmed(rtl::Trim(text));
  auto* self = PyObject_New(TParentIterator, &GParentIteratorType);
  if (self == nullptr) throw py::error_already_set();
  // PyObject_New runs no constructors, so the string is built in place. The text was converted
  // before, so a TypeError leaves no half-made object for IteratorDealloc.
  new (&self->Current) std::u16string(std::move(trimmed));
  self->Left = AMaxDepth;
  self->Running = false;
  return reinterpret_cast<PyObject*>(self);
}

} // namespace pyurllist
