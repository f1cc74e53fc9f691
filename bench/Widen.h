// The limit rows' widening: each byte of a text into one UTF-16 code unit
// of an owned std::u16string, the least work any operation that returns
// owned text of that length must do. The result is sized once and filled
// 16 bytes at a time, as fast as the library's own copies, so that the
// floor is honest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bench {

inline std::u16string Widened(std::string_view ABytes) {
  const std::size_t n = ABytes.size();
  std::u16string wide(n, u'\0');
  char16_t* const out = wide.data();
  const char* const in = ABytes.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto widen16 = [&](std::size_t AAt) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + AAt));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AAt), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AAt + 8), _mm_unpackhi_epi8(v, zero));
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) widen16(i);
    if (i < n) widen16(n - 16); // the last few, overlapping the block before
    return wide;
  }
  if (n >= 8) { // 8 to 15: two blocks of 8 that may overlap
    auto widen8 = [&](std::size_t AAt) {
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + AAt));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + AAt), _mm_unpacklo_epi8(v, zero));
    };
    widen8(0);
    widen8(n - 8);
    return wide;
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<unsigned char>(in[i]);
  return wide;
}

} // namespace bench
