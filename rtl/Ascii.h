// The ASCII runs of the UTF converters, many code units at a time: nearly
// every URL is ASCII from end to end, and a converter spends its time on
// them. Internal to rtl. Each step has a portable form and, on x86-64
// (every such target has SSE2, the Windows one too), an SSE2 form; the
// converters take the best one there is, and the tests hold the SSE2 form
// against the portable one.
//
// Each step copies the ASCII units at the start of AIn[0, AN) into AOut,
// widened or narrowed, and returns how many there were (AN when all are).
// AOut must have room for AN units: a step may write past the count it
// returns, but never past AN, so that it can write a whole block before it
// knows where the run ends; the caller writes over what lies past the
// count, or cuts it off.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtl::detail {

// The last few units of every form, one at a time from AFrom.
template <class TIn, class TOut>
std::size_t AsciiByUnit(const TIn* AIn, std::size_t AFrom, std::size_t AN, TOut* AOut) noexcept {
  std::size_t i = AFrom;
  for (; i < AN && static_cast<std::make_unsigned_t<TIn>>(AIn[i]) < 0x80; ++i) AOut[i] = static_cast<TOut>(AIn[i]);
  return i;
}

// Bytes to UTF-16 code units.
inline std::size_t WidenAsciiPortable(const char* AIn, std::size_t AN, char16_t* AOut) noexcept {
  std::size_t i = 0;
  // Eight bytes tested as one word; on a little-endian machine widened as
  // one too, each byte spread into a 16-bit lane.
  for (; i + 8 <= AN; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, AIn + i, 8);
    if (word & 0x8080808080808080u) break;
    if constexpr (std::endian::native == std::endian::little) {
      auto spread = [](std::uint64_t AFour) {
        AFour = (AFour | (AFour << 16)) & 0x0000FFFF0000FFFFu;
        return (AFour | (AFour << 8)) & 0x00FF00FF00FF00FFu;
      };
      const std::uint64_t units[2] = {spread(word & 0xFFFFFFFFu), spread(word >> 32)};
      std::memcpy(AOut + i, units, 16);
    } else {
      for (std::size_t k = 0; k < 8; ++k) AOut[i + k] = static_cast<unsigned char>(AIn[i + k]);
    }
  }
  return AsciiByUnit(AIn, i, AN, AOut);
}

// UTF-16 code units to bytes.
inline std::size_t NarrowAsciiPortable(const char16_t* AIn, std::size_t AN, char* AOut) noexcept {
  std::size_t i = 0;
  for (; i + 4 <= AN; i += 4) {
    std::uint64_t word; // four units, tested at once
    std::memcpy(&word, AIn + i, 8);
    if (word & 0xFF80FF80FF80FF80u) break;
    for (std::size_t k = 0; k < 4; ++k) AOut[i + k] = static_cast<char>(AIn[i + k]);
  }
  return AsciiByUnit(AIn, i, AN, AOut);
}

#if defined(__SSE2__)

// The walk of both SSE2 steps, 16 units a block: ABlock(at) converts the
// 16 units at at and returns a mask with bit k set when unit at + k is at
// 0x80 or above; AHalf(at) does the same for 8. Texts of 16 units or more
// end in a block that overlaps the one before (its first units are known
// to be ASCII, so the first other unit it finds is the run's end); 8 to 15
// units take two blocks of 8 that may overlap the same way.
template <class TIn, class TOut, class TBlock, class THalf>
std::size_t AsciiByBlock(const TIn* AIn, std::size_t AN, TOut* AOut, TBlock ABlock, THalf AHalf) noexcept {
  auto end = [](std::size_t AAt, unsigned AOther) { return AAt + static_cast<std::size_t>(std::countr_zero(AOther)); };
  if (AN >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= AN; i += 16)
      if (const unsigned other = ABlock(i)) return end(i, other);
    if (i == AN) return AN;
    const unsigned other = ABlock(AN - 16);
    return other ? end(AN - 16, other) : AN;
  }
  if (AN >= 8) {
    if (const unsigned other = AHalf(0)) return end(0, other);
    const unsigned other = AHalf(AN - 8);
    return other ? end(AN - 8, other) : AN;
  }
  return AsciiByUnit(AIn, 0, AN, AOut);
}

inline std::size_t WidenAsciiSse2(const char* AIn, std::size_t AN, char16_t* AOut) noexcept {
  const __m128i zero = _mm_setzero_si128();
  auto block = [&](std::size_t AAt) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn + AAt));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt + 8), _mm_unpackhi_epi8(v, zero));
    return static_cast<unsigned>(_mm_movemask_epi8(v));
  };
  auto half = [&](std::size_t AAt) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(AIn + AAt));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt), _mm_unpacklo_epi8(v, zero));
    return static_cast<unsigned>(_mm_movemask_epi8(v)); // the upper 8 bytes are zero
  };
  return AsciiByBlock(AIn, AN, AOut, block, half);
}

// The units are packed into bytes with unsigned saturation, which would
// read U+8000 and above as negative, so a second pack of each unit plus
// 0x7F80 with unsigned saturation marks every unit at 0x80 or above with
// its sign bit, whatever its value.
inline std::size_t NarrowAsciiSse2(const char16_t* AIn, std::size_t AN, char* AOut) noexcept {
  const __m128i lift = _mm_set1_epi16(0x7F80);
  auto block = [&](std::size_t AAt) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn + AAt));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn + AAt + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + AAt), _mm_packus_epi16(a, b));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_adds_epu16(a, lift), _mm_adds_epu16(b, lift))));
  };
  auto half = [&](std::size_t AAt) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn + AAt));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(AOut + AAt), _mm_packus_epi16(a, a));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_adds_epu16(a, lift), a))) & 0xFF;
  };
  return AsciiByBlock(AIn, AN, AOut, block, half);
}

#endif

// The forms the converters use.
inline std::size_t WidenAscii(const char* AIn, std::size_t AN, char16_t* AOut) noexcept {
#if defined(__SSE2__)
  return WidenAsciiSse2(AIn, AN, AOut);
#else
  return WidenAsciiPortable(AIn, AN, AOut);
#endif
}

inline std::size_t NarrowAscii(const char16_t* AIn, std::size_t AN, char* AOut) noexcept {
#if defined(__SSE2__)
  return NarrowAsciiSse2(AIn, AN, AOut);
#else
  return NarrowAsciiPortable(AIn, AN, AOut);
#endif
}

} // namespace rtl::detail
