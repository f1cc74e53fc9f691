// The limit rows' widening: each byte of a text into one UTF-16 code unit,
// of a new std::u16string or of one used again: the least work any
// operation that gives text of that length in that form must do. The
// result is sized once and filled 16 bytes at a time, as fast as the
// library's own copies, so that the floor is honest. Also the rows of the
// two floors, for any input set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "bench/Corpus.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bench {

// Each of the AN bytes at AIn into a code unit at AOut.
inline void Widen(const char* AIn, std::size_t AN, char16_t* AOut) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto widen16 = [&](std::size_t AAt) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn + AAt));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt + 8), _mm_unpackhi_epi8(v, zero));
  };
  if (AN >= 16) {
    for (; i + 16 <= AN; i += 16) widen16(i);
    if (i < AN) widen16(AN - 16); // the last few, overlapping the block before
    return;
  }
  if (AN >= 8) { // 8 to 15: two blocks of 8 that may overlap
    auto widen8 = [&](std::size_t AAt) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(AIn + AAt));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt), _mm_unpacklo_epi8(v, zero));
    };
    widen8(0);
    widen8(AN - 8);
    return;
  }
#endif
  for (; i < AN; ++i) AOut[i] = static_cast<unsigned char>(AIn[i]);
}

inline std::u16string Widened(std::string_view ABytes) {
  std::u16string wide(ABytes.size(), u'\0');
  Widen(ABytes.data(), ABytes.size(), wide.data());
  return wide;
}

// The same into AWide, whose storage is used again: the floor of an
// operation that writes into a text it is given.
inline void WidenInto(std::string_view ABytes, std::u16string& AWide) {
  AWide.resize(ABytes.size());
  Widen(ABytes.data(), ABytes.size(), AWide.data());
}

// The two floors as rows: each text of AInput widened into a new
// std::u16string, or into one used again.
template <const TCorpus& (*AInput)()>
std::size_t WidenRow() {
  for (const std::string& text : AInput().utf8) {
    const std::u16string wide = Widened(text);
    benchmark::DoNotOptimize(wide.data());
  }
  return AInput().utf8.size();
}

template <const TCorpus& (*AInput)()>
std::size_t WidenReusedRow() {
  std::u16string wide;
  for (const std::string& text : AInput().utf8) {
    WidenInto(text, wide);
    benchmark::DoNotOptimize(wide.data());
  }
  return AInput().utf8.size();
}

} // namespace bench
