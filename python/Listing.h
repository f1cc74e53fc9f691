// The listing for Python: every parent of a text as a list, at most a
// given number of them, and the iterator that gives one line at a time.
#pragma once

#include <Python.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "python/Text.h"

namespace pyurllist {

constexpr std::size_t kNoDepthLimit = std::numeric_limits<std::size_t>::max();

// A max_depth argument: None (or not given) for no limit, else an int of
// at least 0. Throws TypeError or ValueError for anything else.
std::size_t MaxDepth(PyObject* AValue);

// The results of one listing, collected before the list is made at its
// size. Most listings are short: their objects stay in place, with no
// allocation besides the objects and the list.
class TLines {
public:
  TLines() = default;
  TLines(const TLines&) = delete;
  TLines& operator=(const TLines&) = delete;
  ~TLines();
  std::size_t Size() const noexcept { return FCount; }
  // Takes the new reference AItem (nullptr is not allowed).
  void Add(PyObject* AItem);
  PyObject* Release(); // the list, a new reference; this is empty after

private:
  static constexpr std::size_t kInPlace = 16;
  PyObject* At(std::size_t AIndex) const { return AIndex < kInPlace ? FInPlace[AIndex] : FMore[AIndex - kInPlace]; }
  PyObject* FInPlace[kInPlace];
  std::vector<PyObject*> FMore;
  std::size_t FCount = 0;
};

// The listing of AText as urllist.parents gives it, the nearest AMaxDepth
// lines, each made into an object by AMake(line) (a new reference) and
// added to ALines. AScratch.Text may hold AText. Long texts are listed
// without the GIL, which is taken back for each batch of lines made.
template <class TMake>
void ListParents(TScratch& AScratch, std::u16string_view AText, std::size_t AMaxDepth, TMake&& AMake, TLines& ALines);

// The type of what urllist.iter_parents returns.
extern PyTypeObject GParentIteratorType;
PyObject* NewParentIterator(PyObject* AText, std::size_t AMaxDepth);

// --- Implementation ---

namespace detail {
// Thrown from a listing's callback once it has the lines it wants.
struct TEnough {};
} // namespace detail

template <class TMake>
void ListParents(TScratch& AScratch, std::u16string_view AText, std::size_t AMaxDepth, TMake&& AMake, TLines& ALines) {
  if (AMaxDepth == 0) return;
  // The lister takes a std::function: its callbacks capture one pointer,
  // so that it holds them in place instead of allocating.
  struct TState {
    TMake& Make;
    TLines& Lines;
    std::size_t Left;
    std::vector<std::u16string> Batch;
    std::size_t Batched = 0;
    void Enough() {
      if (--Left == 0) throw detail::TEnough();
    }
    void Flush() {
      pybind11::gil_scoped_acquire locked;
      for (const std::u16string& line : Batch) Lines.Add(Make(line));
      Batch.clear();
      Batched = 0;
    }
  } state{AMake, ALines, AMaxDepth, {}};
  try {
    if (AText.size() < kReleaseGilFrom) {
      AScratch.Lister.List(AText, [s = &state](std::u16string_view ALine) {
        s->Lines.Add(s->Make(ALine));
        s->Enough();
      });
      return;
    }
    // A long path lists lines whose lengths add up to the square of its
    // depth: a batch of lines waits in UTF-16 only up to a bounded size.
    constexpr std::size_t kBatch = std::size_t(1) << 20; // code units
    {
      pybind11::gil_scoped_release unlocked;
      try {
        AScratch.Lister.List(AText, [s = &state](std::u16string_view ALine) {
          s->Batch.emplace_back(ALine);
          s->Batched += ALine.size();
          if (s->Batched >= kBatch) s->Flush();
          s->Enough();
        });
      } catch (const detail::TEnough&) {}
    }
    state.Flush();
  } catch (const detail::TEnough&) {}
}

} // namespace pyurllist
