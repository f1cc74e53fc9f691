// Percent notation: PathEncode, ParamsEncode, URLEncode and URLDecode.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"
#include "uri/Percent.h"

namespace IdURI {

namespace {

using percent::kHexValue;
using percent::PutEscape;

// The characters the two encoders always escape. The path set adds "+",
// which in parameters commonly stands for a space and so must stay as is.
constexpr std::u16string_view kParamsEscapeSet = u"*<>#%\"{}|\\^[]`";
constexpr std::u16string_view kPathEscapeSet = u"*<>#%\"{}|\\^[]`+";
static_assert(kParamsEscapeSet.size() == 14 && kPathEscapeSet.size() == 15);
// A component (a query value, a path segment) keeps the unreserved
// characters only: everything from U+0021 to "~" but these.
constexpr std::u16string_view kComponentEscapeSet = u"!\"#$%&'()*+,/:;<=>?@[\\]^`{|}";
static_assert(kComponentEscapeSet.size() == 28);

// Which code units an encoder copies: Copy[c] for c up to U+0080, the end
// of the widest range; everything above is escaped.
struct TEscapeRule {
  std::array<bool, 0x81> Copy{};
  // The same, for eight code units at a time: copied are those from U+0021
  // to Last that lie in none of the Runs (ranges of escaped code units).
  struct TRun {
    char16_t First = 0, Last = 0;
  };
  char16_t Last = 0;
  std::array<TRun, 8> Runs{};
  std::size_t RunCount = 0;
};

constexpr TEscapeRule MakeRule(std::u16string_view ASet, char16_t ALastCopied) {
  TEscapeRule rule;
  for (char16_t c = 0x21; c <= ALastCopied; ++c) rule.Copy[c] = true;
  for (char16_t c : ASet) rule.Copy[c] = false;
  rule.Last = ALastCopied;
  for (char16_t c = 0x21; c <= ALastCopied; ++c) {
    if (rule.Copy[c]) continue;
    if (rule.RunCount > 0 && rule.Runs[rule.RunCount - 1].Last == c - 1) rule.Runs[rule.RunCount - 1].Last = c;
    else rule.Runs.at(rule.RunCount++) = {c, c}; // more runs do not compile
  }
  return rule;
}

// U+0080 is copied by ParamsEncode only; URLDecode gives it back as it is.
constexpr TEscapeRule kParamsRule = MakeRule(kParamsEscapeSet, 0x80);
constexpr TEscapeRule kPathRule = MakeRule(kPathEscapeSet, 0x7F);
constexpr TEscapeRule kComponentRule = MakeRule(kComponentEscapeSet, u'~');

inline bool Copies(const TEscapeRule& ARule, char16_t c) noexcept { return c <= 0x80 && ARule.Copy[c]; }

#if defined(__SSE2__)
// Lanes of 0xFFFF where ARule copies the code unit, of the 8 at AAt.
// Signed comparisons suffice: code units from U+8000 up compare as
// negative, below U+0021.
template <const TEscapeRule& ARule>
__m128i CopiedLanes(__m128i AUnits) noexcept {
  const __m128i v = AUnits;
  auto at = [](int AValue) { return _mm_set1_epi16(static_cast<short>(AValue)); };
  const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi16(v, at(0x20)), _mm_cmplt_epi16(v, at(ARule.Last + 1)));
  __m128i escaped = _mm_setzero_si128();
  for (std::size_t r = 0; r < ARule.RunCount; ++r) {
    const auto [first, last] = ARule.Runs[r];
    escaped = _mm_or_si128(
        escaped, first == last ? _mm_cmpeq_epi16(v, at(first))
                               : _mm_and_si128(_mm_cmpgt_epi16(v, at(first - 1)), _mm_cmplt_epi16(v, at(last + 1))));
  }
  return _mm_andnot_si128(escaped, inRange);
}

__m128i Load8(const char16_t* AAt) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt)); }

// Letters, digits, "-", ".", "/" and "_", nearly all of a path: both rules
// copy them, and they take fewer comparisons than the rules themselves.
constexpr TEscapeRule::TRun kCommon[] = {{u'a', u'z'}, {u'A', u'Z'}, {u'-', u'9'}, {u'_', u'_'}};

constexpr bool CopiesCommon(const TEscapeRule& ARule) {
  for (const auto [first, last] : kCommon)
    for (char16_t c = first; c <= last; ++c)
      if (!ARule.Copy[c]) return false;
  return true;
}
static_assert(CopiesCommon(kParamsRule) && CopiesCommon(kPathRule));

// Whether ARule copies all 8 code units at AAt.
template <const TEscapeRule& ARule>
bool CopiesBlock(const char16_t* AAt) noexcept {
  const __m128i v = Load8(AAt);
  if constexpr (CopiesCommon(ARule)) { // not the component rule, which escapes "/"
    __m128i common = _mm_setzero_si128();
    for (const auto [first, last] : kCommon)
      common = _mm_or_si128(common, _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(first - 1))),
                                                  _mm_cmplt_epi16(v, _mm_set1_epi16(static_cast<short>(last + 1)))));
    if (_mm_movemask_epi8(common) == 0xFFFF) return true;
  }
  return _mm_movemask_epi8(CopiedLanes<ARule>(v)) == 0xFFFF;
}

// The escaped length, in code units, of the 8 code units at AAt, none of
// them a surrogate: 1 copied, 3 for an escaped byte, 6 below U+0800, else 9.
// Returns -1 when there is a surrogate among them.
template <const TEscapeRule& ARule>
int EscapedLength8(const char16_t* AAt) noexcept {
  const __m128i v = Load8(AAt);
  auto at = [](int AValue) { return _mm_set1_epi16(static_cast<short>(AValue)); };
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, at(0xF800)), at(0xD800))) != 0) return -1;
  const __m128i below800 = _mm_cmpeq_epi16(_mm_and_si128(v, at(0xF800)), zero);
  const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(v, at(0xFF80)), zero);
  __m128i w = _mm_sub_epi16(at(9), _mm_and_si128(below800, at(3)));
  w = _mm_sub_epi16(w, _mm_and_si128(below80, at(3)));
  const __m128i copied = CopiedLanes<ARule>(v); // U+0080 too, for the parameters
  w = _mm_or_si128(_mm_andnot_si128(copied, w), _mm_and_si128(copied, at(1)));
  const __m128i sums = _mm_madd_epi16(w, at(1)); // four 32-bit sums of pairs
  const __m128i half = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0x4E));
  return _mm_cvtsi128_si32(_mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1)));
}
#endif

[[noreturn]] void ThrowLoneSurrogate(std::size_t AIndex) {
  throw rtl::EArgumentException(rtl::TErrorCode::LoneSurrogate,
                                u"Lone surrogate at position " + rtl::Decimal(AIndex + 1));
}

// Code units in the character at ASrc[i]: 2 for a surrogate pair, else 1.
// Throws for a high surrogate without a low one after it and for a low one
// (a low that follows a high is taken with it, so is never asked about).
inline std::size_t CharLength(std::u16string_view ASrc, std::size_t i) {
  const char16_t c = ASrc[i];
  if (!rtl::IsSurrogate(c)) return 1;
  if (rtl::IsSurrogatePairAt(ASrc, i)) return 2;
  ThrowLoneSurrogate(i);
}

// UTF-8 straight into the result: one pass to size it exactly (and to
// find a lone surrogate before anything is allocated), one to fill it.
template <const TEscapeRule& ARule>
std::u16string EncodeUtf8(std::u16string_view ASrc, std::size_t AFirst) {
  const std::size_t n = ASrc.size();
  std::size_t size = AFirst;
  for (std::size_t i = AFirst; i < n; ++i) {
#if defined(__SSE2__)
    // Eight at a time while no surrogate is among them.
    if (i + 8 <= n) {
      if (const int length = EscapedLength8<ARule>(ASrc.data() + i); length >= 0) {
        size += static_cast<std::size_t>(length);
        i += 7;
        continue;
      }
    }
#endif
    const char16_t c = ASrc[i];
    if (Copies(ARule, c)) size += 1;
    else if (c < 0x80) size += 3;
    else if (c < 0x800) size += 6;
    else if (!rtl::IsSurrogate(c)) size += 9;
    else size += 12, i += CharLength(ASrc, i) - 1;
  }

  std::u16string result(size, u'\0');
  char16_t* out = result.data();
  std::memcpy(out, ASrc.data(), AFirst * sizeof(char16_t));
  out += AFirst;
  for (std::size_t i = AFirst; i < n; ++i) {
    const char16_t c = ASrc[i];
    if (Copies(ARule, c)) {
      *out++ = c;
    } else if (c < 0x80) {
      out = PutEscape(out, static_cast<unsigned char>(c));
    } else if (c < 0x800) {
      out = PutEscape(out, static_cast<unsigned char>(0xC0 | (c >> 6)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else if (!rtl::IsSurrogate(c)) {
      out = PutEscape(out, static_cast<unsigned char>(0xE0 | (c >> 12)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    } else { // a pair: checked by the sizing pass
      const char32_t cp = rtl::SurrogatePairValue(c, ASrc[++i]);
      out = PutEscape(out, static_cast<unsigned char>(0xF0 | (cp >> 18)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
      out = PutEscape(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    }
  }
  return result;
}

// Any other encoding: asked for the bytes of one character at a time, as
// an encoding may treat characters differently in context. Also the way of
// AKeepEscapes, which copies a "%" that starts an escape with its digits.
std::u16string EncodeWith(std::u16string_view ASrc, std::size_t AFirst, const rtl::TEncoding& AEncoding,
                          const TEscapeRule& ARule, bool AKeepEscapes = false) {
  const std::size_t n = ASrc.size();
  std::u16string result;
  result.reserve(AFirst + (n - AFirst) * 3);
  result.append(ASrc.substr(0, AFirst));
  std::string bytes; // reused for every character
  for (std::size_t i = AFirst; i < n;) {
    const char16_t c = ASrc[i];
    if (Copies(ARule, c)) {
      result.push_back(c);
      ++i;
      continue;
    }
    if (AKeepEscapes && percent::IsEscapeAt(ASrc, i)) {
      result.append(ASrc.substr(i, 3));
      i += 3;
      continue;
    }
    const std::size_t len = CharLength(ASrc, i);
    bytes.clear();
    AEncoding.GetBytes(ASrc.substr(i, len), bytes);
    const std::size_t at = result.size();
    result.resize(at + bytes.size() * 3);
    char16_t* out = result.data() + at;
    for (char b : bytes) out = PutEscape(out, static_cast<unsigned char>(b));
    i += len;
  }
  return result;
}

bool IsUtf8(const rtl::TEncoding* AEncoding) noexcept {
  return AEncoding == nullptr || AEncoding == rtl::TEncoding::UTF8();
}

// How many code units at the start of ASrc ARule copies.
template <const TEscapeRule& ARule>
std::size_t CopiedPrefix(std::u16string_view ASrc) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  while (i + 8 <= ASrc.size() && CopiesBlock<ARule>(ASrc.data() + i)) i += 8;
#endif
  while (i < ASrc.size() && Copies(ARule, ASrc[i])) ++i;
  return i;
}

template <const TEscapeRule& ARule>
std::u16string Encode(std::u16string_view ASrc, const rtl::TEncoding* AEncoding, bool AKeepEscapes = false) {
  // Text that needs no escape, most paths, is returned as is.
  const std::size_t first = CopiedPrefix<ARule>(ASrc);
  if (first == ASrc.size()) return std::u16string(ASrc);
  if (AKeepEscapes) return EncodeWith(ASrc, first, AEncoding ? *AEncoding : *rtl::TEncoding::UTF8(), ARule, true);
  if (IsUtf8(AEncoding)) return EncodeUtf8<ARule>(ASrc, first);
  return EncodeWith(ASrc, first, *AEncoding, ARule);
}

// Whether any of the four code units in AWord is "%" or above U+007F: a
// code unit of zero after the XOR is a "%".
inline bool HasPercentOrNonAscii(std::uint64_t AWord) noexcept {
  const std::uint64_t word = AWord ^ 0x0025002500250025u;
  return ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) != 0 || (AWord & 0xFF80FF80FF80FF80u) != 0;
}

// The value of the ALen (at most 4) code units at AUnits read as hex, after
// dropping trailing code units at or below U+0020; -1 unless what is left
// is one or more hex digits and nothing else.
inline int ReadHex(const char16_t* AUnits, std::size_t ALen) noexcept {
  while (ALen > 0 && AUnits[ALen - 1] <= u' ') --ALen;
  if (ALen == 0) return -1;
  int value = 0;
  for (std::size_t k = 0; k < ALen; ++k) {
    const char16_t c = AUnits[k];
    const int d = c < 128 ? kHexValue[c] : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// Reads the escape that starts with the "%" at AText[i] and moves i past
// the positions it takes: 6 for "%u" and four hex digits (AUnit true; the
// value is one UTF-16 code unit), else 3 for two hex digits (a byte). Fewer
// positions are taken where the text ends first. Returns -1, the escape
// dropped, when its digits do not read as hex.
int TakeEscape(const char16_t* AText, std::size_t& i, std::size_t ALength, bool& AUnit) noexcept {
  AUnit = i + 1 < ALength && (AText[i + 1] == u'u' || AText[i + 1] == u'U');
  const std::size_t from = AUnit ? i + 2 : i + 1;
  const std::size_t digits = AUnit ? 4 : 2;
  const int value = ReadHex(AText + from, std::min(digits, ALength - std::min(from, ALength)));
  i += AUnit ? 6 : 3;
  return value;
}

// Where a run of literal code units stops in UTF-8 decoding: at "%", and at
// a surrogate, which needs its partner or becomes U+FFFD. Every other code
// unit is a character of its own that decodes to itself.
inline bool EndsLiteralRun(char16_t c) noexcept { return c == u'%' || rtl::IsSurrogate(c); }

#if defined(__SSE2__)
// Bit 2k (and 2k+1) set where code unit k of the 8 in AUnits ends a run.
inline unsigned RunEnds(__m128i AUnits) noexcept {
  const __m128i percent = _mm_cmpeq_epi16(AUnits, _mm_set1_epi16(u'%'));
  const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(AUnits, _mm_set1_epi16(static_cast<short>(0xF800))),
                                            _mm_set1_epi16(static_cast<short>(0xD800)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(percent, surrogate)));
}
#endif

// How many code units at the start of AText no run end is among.
inline std::size_t LiteralRunLength(const char16_t* AText, std::size_t ALength) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen at a time, then the last few in a block that overlaps the one
  // before, which was clean; 8 to 15 code units as two blocks of 8.
  auto first = [](std::size_t AAt, unsigned AEnds) {
    return AAt + static_cast<std::size_t>(std::countr_zero(AEnds)) / 2;
  };
  auto ends16 = [AText](std::size_t AAt) {
    return RunEnds(Load8(AText + AAt)) | RunEnds(Load8(AText + AAt + 8)) << 16;
  };
  if (ALength >= 16) {
    for (; i + 16 <= ALength; i += 16)
      if (const unsigned ends = ends16(i); ends != 0) return first(i, ends);
    if (i < ALength)
      if (const unsigned ends = ends16(ALength - 16); ends != 0) return first(ALength - 16, ends);
    return ALength;
  }
  if (ALength >= 8) {
    if (const unsigned ends = RunEnds(Load8(AText)); ends != 0) return first(0, ends);
    if (const unsigned ends = RunEnds(Load8(AText + ALength - 8)); ends != 0) return first(ALength - 8, ends);
    return ALength;
  }
#endif
  while (i < ALength && !EndsLiteralRun(AText[i])) ++i;
  return i;
}

// Strict UTF-8 decoding fed one byte at a time, writing UTF-16 as each
// character completes. It accepts exactly what rtl::AppendUtf16 accepts.
class TUtf8Sink {
public:
  explicit TUtf8Sink(char16_t* AOut) noexcept : FOut(AOut) {}

  // False once the bytes so far cannot be well-formed UTF-8.
  bool Put(unsigned char AByte) noexcept {
    if (FNeed == 0) {
      if (AByte < 0x80) {
        *FOut++ = AByte;
        return true;
      }
      FSeq = rtl::Utf8Lead(AByte);
      if (!FSeq.Valid) return false;
      FNeed = FSeq.Need;
      return true;
    }
    if (!rtl::Utf8Continue(FSeq, AByte)) return false;
    if (--FNeed == 0) FOut = rtl::PutUtf16(FOut, FSeq.Bits);
    return true;
  }

  // At a character boundary: copies the code units from AFrom up to the
  // first run end or AEnd, and returns where it stopped. The output is
  // never ahead of the input (each step writes no more code units than it
  // reads) and has room for as many as the input, so whole blocks of 8 are
  // stored; what a block puts past the run is overwritten or cut off later.
  const char16_t* PutLiteralRun(const char16_t* AFrom, const char16_t* AEnd) noexcept {
#if defined(__SSE2__)
    while (AEnd - AFrom >= 8) {
      const __m128i v = Load8(AFrom);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(FOut), v);
      if (const unsigned ends = RunEnds(v); ends != 0) {
        const std::size_t k = static_cast<std::size_t>(std::countr_zero(ends)) / 2;
        FOut += k;
        return AFrom + k;
      }
      FOut += 8;
      AFrom += 8;
    }
#endif
    for (; AFrom != AEnd && !EndsLiteralRun(*AFrom); ++AFrom) *FOut++ = *AFrom;
    return AFrom;
  }

  // At a character boundary: writes the character ACode, known to be a
  // scalar value, or one code unit as it is.
  void PutCode(char32_t ACode) noexcept { FOut = rtl::PutUtf16(FOut, ACode); }
  void PutUnit(char16_t AUnit) noexcept { *FOut++ = AUnit; }

  // Whether the bytes ended on a character boundary.
  bool Complete() const noexcept { return FNeed == 0; }
  char16_t* End() const noexcept { return FOut; }

private:
  char16_t* FOut;
  rtl::TUtf8Lead FSeq{}; // the sequence under way, while FNeed > 0
  unsigned FNeed = 0;
};

// The byte of the two-digit escape at AText[i], or -1 when there is none
// of that common form there (not "%", fewer than two units left, or not
// two hex digits).
inline int EscapedByteAt(const char16_t* AText, std::size_t i, std::size_t ALength) noexcept {
  if (i + 2 >= ALength || AText[i] != u'%' || AText[i + 1] >= 128 || AText[i + 2] >= 128) return -1;
  const int high = kHexValue[AText[i + 1]], low = kHexValue[AText[i + 2]];
  return (high | low) < 0 ? -1 : high * 16 + low;
}

// A whole UTF-8 sequence written as escapes, led by ALead at AText[i]: its
// character, and the code units it takes, or 0 when the escapes that follow
// do not complete a well-formed sequence (the caller then goes byte by
// byte, which finds the same bytes and the same fault).
inline std::size_t EscapedSequenceAt(const char16_t* AText, std::size_t i, std::size_t ALength, int ALead,
                                     char32_t& ACode) noexcept {
  rtl::TUtf8Lead seq = rtl::Utf8Lead(static_cast<unsigned char>(ALead));
  if (!seq.Valid || seq.Need == 0) return 0;
  for (std::size_t k = 1; k <= seq.Need; ++k)
    if (!rtl::Utf8Continue(seq, EscapedByteAt(AText, i + 3 * k, ALength))) return 0;
  ACode = seq.Bits;
  return 3 * (seq.Need + 1);
}

// Decodes AText from AFrom on, at a character boundary, writing at AOut.
// Returns the end of what it wrote, or null when the bytes are not
// well-formed UTF-8. Everything but a two-digit escape gives a whole
// character, whose first byte is never a continuation byte, so it may stand
// only at a character boundary.
[[gnu::noinline]] char16_t* DecodeUtf8From(const char16_t* AText, std::size_t ALength, std::size_t AFrom,
                                           char16_t* AOut) noexcept {
  const char16_t* const src = AText;
  const std::size_t n = ALength;
  TUtf8Sink sink(AOut);
  for (std::size_t i = AFrom; i < n;) {
    const char16_t c = src[i];
    if (c != u'%') {
      if (!sink.Complete()) return nullptr;
      if (!EndsLiteralRun(c)) {
        i = static_cast<std::size_t>(sink.PutLiteralRun(src + i, src + n) - src);
      } else if (rtl::IsHighSurrogate(c) && i + 1 < n && rtl::IsLowSurrogate(src[i + 1])) {
        sink.PutUnit(c);
        sink.PutUnit(src[i + 1]);
        i += 2;
      } else {
        sink.PutUnit(u'\uFFFD'); // what the UTF-8 bytes of a lone surrogate give
        ++i;
      }
      continue;
    }
    // The common escape, two hex digits, read at once, and a character
    // written as such escapes decoded at once; all others as the general
    // reading has it (fewer digits, trailing blanks).
    if (const int b = EscapedByteAt(src, i, n); b >= 0) {
      char32_t code;
      if (b >= 0x80 && sink.Complete()) {
        if (const std::size_t taken = EscapedSequenceAt(src, i, n, b, code); taken > 0) {
          sink.PutCode(code);
          i += taken;
          continue;
        }
      }
      if (!sink.Put(static_cast<unsigned char>(b))) return nullptr;
      i += 3;
      continue;
    }
    bool unit;
    const int value = TakeEscape(src, i, n, unit);
    if (value < 0) continue;
    if (!unit) {
      if (!sink.Put(static_cast<unsigned char>(value))) return nullptr;
      continue;
    }
    // One code unit on its own: a surrogate half gives U+FFFD's bytes.
    if (!sink.Complete()) return nullptr;
    const auto u = static_cast<char16_t>(value);
    sink.PutUnit(rtl::IsSurrogate(u) ? u'\uFFFD' : u);
  }
  return sink.Complete() ? sink.End() : nullptr;
}

// URLDecode with UTF-8: the bytes are decoded as they are collected, so
// there is no byte buffer. The result is allocated once, as a copy of the
// source: it never needs more code units (an escape gives at most one for
// the three or six it takes, a literal character as many as it has), and
// the text before the first "%" or surrogate, most often all of it, is its
// own decoding and so already in place. DecodeUtf8Copied decodes into
// ADest, which holds a copy of ASrc and which ASrc does not view.
inline void DecodeUtf8Copied(std::u16string_view ASrc, std::u16string& ADest) {
  const std::size_t plain = LiteralRunLength(ASrc.data(), ASrc.size());
  if (plain == ASrc.size()) return;
  char16_t* const end = DecodeUtf8From(ASrc.data(), ASrc.size(), plain, ADest.data() + plain);
  ADest.resize(end ? static_cast<std::size_t>(end - ADest.data()) : 0);
}

std::u16string DecodeUtf8(std::u16string_view ASrc) {
  std::u16string text(ASrc);
  DecodeUtf8Copied(ASrc, text);
  return text;
}

// URLDecode with any other encoding: the bytes are collected, and the
// encoding turns them into text at the end. Kept out of line, as is the
// UTF-8 decoder's slow part, so that the common case stays a short call.
[[gnu::noinline]] std::u16string DecodeWith(std::u16string_view ASrc, const rtl::TEncoding& AEncoding) {
  const std::size_t n = ASrc.size();
  const char16_t* src = ASrc.data();

  // Escapes and ASCII literals write at most one byte per code unit they
  // consume, so the buffer is sized once; only the bytes the encoding gives
  // for a %u code unit or a literal character may need more room.
  std::string bytes(n, '\0');
  std::size_t k = 0;
  std::string charBytes; // the encoding's bytes of one character

  // Appends the encoding's bytes for AChars, the code units from AAt on,
  // dropping them, as a bad escape is, when it cannot write them.
  auto appendEncoded = [&](std::u16string_view AChars, std::size_t AAt) {
    charBytes.clear();
    try {
      AEncoding.GetBytes(AChars, charBytes);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      return;
    }
    const std::size_t rest = AAt < n ? n - AAt : 0;
    if (k + charBytes.size() + rest > bytes.size()) bytes.resize(k + charBytes.size() + rest);
    std::memcpy(bytes.data() + k, charBytes.data(), charBytes.size());
    k += charBytes.size();
  };

  for (std::size_t i = 0; i < n;) {
    const char16_t c = src[i];
    if (c < 0x80 && c != u'%') { // a run of ASCII literals: a byte each
      char* out = bytes.data() + k;
      const std::size_t from = i;
      if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= n; i += 4) {
          std::uint64_t word;
          std::memcpy(&word, src + i, 8);
          if (HasPercentOrNonAscii(word)) break;
          const std::uint32_t low = static_cast<std::uint32_t>((word & 0xFF) | ((word >> 8) & 0xFF00) |
                                                               ((word >> 16) & 0xFF0000) | ((word >> 24) & 0xFF000000));
          std::memcpy(out + (i - from), &low, 4);
        }
      }
      for (; i < n && src[i] < 0x80 && src[i] != u'%'; ++i) out[i - from] = static_cast<char>(src[i]);
      k += i - from;
      continue;
    }
    if (c != u'%') { // a literal character, a surrogate pair taken whole
      const std::size_t len = rtl::IsSurrogatePairAt(ASrc, i) ? 2 : 1;
      i += len;
      appendEncoded(ASrc.substr(i - len, len), i);
      continue;
    }
    bool isUnit;
    const int value = TakeEscape(src, i, n, isUnit);
    if (value < 0) continue;
    if (isUnit) {
      const auto unit = static_cast<char16_t>(value);
      appendEncoded(std::u16string_view(&unit, 1), i);
      continue;
    }
    bytes[k++] = static_cast<char>(value);
  }
  return AEncoding.GetString(std::string_view(bytes.data(), k));
}

} // namespace

std::u16string percent::Encode(TEscapeSet ASet, std::u16string_view ASrc, const rtl::TEncoding* AEncoding,
                               bool AKeepEscapes) {
  switch (ASet) {
  case TEscapeSet::Path: return IdURI::Encode<kPathRule>(ASrc, AEncoding, AKeepEscapes);
  case TEscapeSet::Params: return IdURI::Encode<kParamsRule>(ASrc, AEncoding, AKeepEscapes);
  case TEscapeSet::Component: break;
  }
  return IdURI::Encode<kComponentRule>(ASrc, AEncoding, AKeepEscapes);
}

void percent::ThrowLoneSurrogateInURL(std::u16string_view ASrc, const TIdURI& AURI) {
  // Path, document, bookmark and params end the text in this order, with
  // "/", "#" or "?" at each seam, so a surrogate pairs up the same in its
  // field as in ASrc; the first lone one of a field is then told by how
  // many lone ones follow it up to the end of ASrc.
  auto lone = [](std::u16string_view AText) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < AText.size(); ++i) {
      if (rtl::IsSurrogatePairAt(AText, i)) ++i;
      else if (rtl::IsSurrogate(AText[i])) at.push_back(i);
    }
    return at;
  };
  const std::size_t inField[] = {lone(AURI.Path()).size(), lone(AURI.Document()).size(), lone(AURI.Bookmark()).size(),
                                 lone(AURI.Params()).size()};
  for (const std::size_t field : {0, 1, 3}) { // the bookmark is not encoded
    if (inField[field] == 0) continue;
    std::size_t fromEnd = 0;
    for (std::size_t k = field; k < 4; ++k) fromEnd += inField[k];
    const std::vector<std::size_t> all = lone(ASrc);
    if (fromEnd <= all.size()) ThrowLoneSurrogate(all[all.size() - fromEnd]);
  }
}

std::u16string TIdURI::PathEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  return Encode<kPathRule>(ASrc, AByteEncoding);
}

std::u16string TIdURI::ParamsEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  return Encode<kParamsRule>(ASrc, AByteEncoding);
}

std::u16string TIdURI::URLEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  // A local record: gone on every way out, exceptions included.
  TIdURI uri(ASrc);
  std::u16string path, document, params;
  try {
    path = PathEncode(uri.Fpath, AByteEncoding);
    document = PathEncode(uri.FDocument, AByteEncoding);
    params = ParamsEncode(uri.FParams, AByteEncoding);
  } catch (const rtl::EArgumentException&) {
    percent::ThrowLoneSurrogateInURL(ASrc, uri); // the position in ASrc, which the caller knows
    throw;
  }
  uri.Fpath = std::move(path);
  uri.FDocument = std::move(document);
  uri.FParams = std::move(params);
  return uri.URI();
}

std::u16string TIdURI::URLDecode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding) {
  return IsUtf8(AByteEncoding) ? DecodeUtf8(ASrc) : DecodeWith(ASrc, *AByteEncoding);
}

void TIdURI::URLDecode(std::u16string_view ASrc, std::u16string& AResult, const rtl::TEncoding* AByteEncoding) {
  // The decoder reads ASrc while it writes AResult: text it views is
  // decoded into a new string instead.
  const std::less_equal<const char16_t*> notAfter;
  const bool inResult = notAfter(AResult.data(), ASrc.data()) && notAfter(ASrc.data(), AResult.data() + AResult.size());
  if (!IsUtf8(AByteEncoding) || inResult) {
    AResult = URLDecode(ASrc, AByteEncoding);
    return;
  }
  AResult.assign(ASrc);
  DecodeUtf8Copied(ASrc, AResult);
}

} // namespace IdURI
