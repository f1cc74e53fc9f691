#include "cli/Json.h"

#include <algorithm>
#include <bit>

#include "rtl/Utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace urlkit {

namespace {

constexpr bool Escaped(char16_t c) noexcept { return c < 0x20 || c == u'"' || c == u'\\'; }

// The first unit of [AIn, AEnd) that JSON escapes, or AEnd. With SSE2,
// eight units a block; from eight units on, the last block overlaps the
// one before, whose units are known to need nothing.
const char16_t* FindEscaped(const char16_t* AIn, const char16_t* AEnd) noexcept {
#if defined(__SSE2__)
  if (AEnd - AIn >= 8) {
    // A unit below U+0020 is one that subtracting 0x1F, saturating at 0,
    // takes to 0 (a signed compare would take U+8000 and above too).
    const __m128i quote = _mm_set1_epi16(u'"'), backslash = _mm_set1_epi16(u'\\'), controls = _mm_set1_epi16(0x1F);
    const __m128i zero = _mm_setzero_si128();
    auto escaped = [&](const char16_t* AAt) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)),
                                       _mm_cmpeq_epi16(_mm_subs_epu16(v, controls), zero));
      return static_cast<unsigned>(_mm_movemask_epi8(hit)); // two bits a unit
    };
    for (; AEnd - AIn >= 8; AIn += 8)
      if (const unsigned hit = escaped(AIn)) return AIn + std::countr_zero(hit) / 2;
    if (AIn == AEnd) return AEnd;
    const unsigned hit = escaped(AEnd - 8);
    return hit ? AEnd - 8 + std::countr_zero(hit) / 2 : AEnd;
  }
#endif
  while (AIn != AEnd && !Escaped(*AIn)) ++AIn;
  return AIn;
}

} // namespace

char* PutJsonChars(char* AOut, std::u16string_view AText) noexcept {
  const char16_t* in = AText.data();
  const char16_t* const end = in + AText.size();
  while (true) {
    // The run up to the next escape, converted as a whole: the room of six
    // bytes a unit holds the three that UTF-8 may take. The escaped units
    // are ASCII, so no run ends inside a surrogate pair.
    const char16_t* const stop = FindEscaped(in, end);
    AOut = rtl::PutUtf8(AOut, std::u16string_view(in, static_cast<std::size_t>(stop - in)));
    if (stop == end) break;
    in = stop + 1;
    *AOut++ = '\\';
    switch (const char16_t c = *stop) {
    case u'"':
    case u'\\': *AOut++ = static_cast<char>(c); break;
    case u'\b': *AOut++ = 'b'; break;
    case u'\f': *AOut++ = 'f'; break;
    case u'\n': *AOut++ = 'n'; break;
    case u'\r': *AOut++ = 'r'; break;
    case u'\t': *AOut++ = 't'; break;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      std::memcpy(AOut, "u00", 3);
      AOut[3] = kHex[c >> 4];
      AOut[4] = kHex[c & 0xF];
      AOut += 5;
    }
    }
  }
  return AOut;
}

TJsonLine& TJsonLine::LongString(std::u16string_view AText) {
  char* at = Room(2 + 6 * kPiece); // the quotes and the first piece
  *at++ = '"';
  while (AText.size() > kPiece) {
    const std::size_t n = rtl::IsHighSurrogate(AText[kPiece - 1]) ? kPiece - 1 : kPiece; // no pair split
    at = PutJsonChars(at, AText.substr(0, n));
    AText.remove_prefix(n);
    FAt = static_cast<std::size_t>(at - FBuffer.data());
    at = Room(1 + 6 * std::min(AText.size(), kPiece)); // the closing quote and the next piece
  }
  at = PutJsonChars(at, AText);
  *at++ = '"';
  FAt = static_cast<std::size_t>(at - FBuffer.data());
  return *this;
}

void AppendJsonString(std::string& AOut, std::u16string_view AText) {
  TJsonLine line(AOut, AOut.size());
  AOut.resize(line.String(AText).Text().size());
}

} // namespace urlkit
