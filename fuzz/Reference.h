// Plain, slow restatements of the percent rules and of composition, for the
// fuzz targets to compare the library against, plus a byte encoding that
// makes the library take its general path instead of the UTF-8 one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rtl/Encoding.h"
#include "rtl/Utf.h"

namespace fuzz {

// UTF-8, but not the library's own instance: the encoders then ask for the
// bytes of one character at a time and the decoder converts through it,
// and the results must be those of the UTF-8 fast path.
class TForwardingUTF8 final : public rtl::TEncoding {
public:
  void GetBytes(std::u16string_view AChars, std::string& AOut) const override {
    rtl::TEncoding::UTF8()->GetBytes(AChars, AOut);
  }
  std::u16string GetString(std::string_view ABytes) const override { return rtl::TEncoding::UTF8()->GetString(ABytes); }
};

inline const TForwardingUTF8 kForwardingUTF8;

// Index of the first surrogate that is not half of a pair, or npos.
inline std::size_t FirstLoneSurrogate(std::u16string_view AText) {
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (rtl::IsSurrogatePairAt(AText, i)) {
      ++i;
      continue;
    }
    if (rtl::IsSurrogate(AText[i])) return i;
  }
  return std::u16string_view::npos;
}

// The escape sets and ranges of the encoders: PathEncode's, ParamsEncode's
// and ComponentEncode's (everything but the unreserved characters).
struct TEncodeRule {
  std::u16string_view Set;
  char16_t LastCopied;
};
inline constexpr TEncodeRule kPathRule{u"*<>#%\"{}|\\^[]`+", 0x7F};
inline constexpr TEncodeRule kParamsRule{u"*<>#%\"{}|\\^[]`", 0x80};
inline constexpr TEncodeRule kComponentRule{u"!\"#$%&'()*+,/:;<=>?@[\\]^`{|}", u'~'};

inline bool Copied(const TEncodeRule& ARule, char16_t c) {
  return c >= 0x21 && c <= ARule.LastCopied && ARule.Set.find(c) == std::u16string_view::npos;
}

// The encoding of text without lone surrogates: copied units as they are,
// every other character as "%XX" per UTF-8 byte, upper-case hex.
inline std::u16string Encoded(std::u16string_view AText, const TEncodeRule& ARule) {
  static constexpr char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (Copied(ARule, AText[i])) {
      out.push_back(AText[i]);
      continue;
    }
    const std::size_t n = rtl::IsHighSurrogate(AText[i]) ? 2 : 1;
    for (const unsigned char b : rtl::Utf16ToUtf8(AText.substr(i, n))) {
      out.push_back(u'%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    }
    i += n - 1;
  }
  return out;
}

// Hex reading of the decoder: trailing units up to U+0020 dropped, then one
// or more ASCII hex digits and nothing else; -1 otherwise.
inline long ReadHex(std::u16string_view AUnits) {
  while (!AUnits.empty() && AUnits.back() <= u' ') AUnits.remove_suffix(1);
  if (AUnits.empty()) return -1;
  long value = 0;
  for (const char16_t c : AUnits) {
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return -1;
    value = value * 16 + d;
  }
  return value;
}

// The decoding, step by step as it is described: bytes collected from
// literal characters (ASCII as its byte, any other character, a surrogate
// pair as one, as its UTF-8 bytes), "%XX" and "%uXXXX" (one code unit
// alone), a lone surrogate as U+FFFD, then decoded strictly as UTF-8.
inline std::u16string Decoded(std::u16string_view AText) {
  std::string bytes;
  std::size_t i = 0;
  while (i < AText.size()) {
    if (AText[i] != u'%') {
      const std::size_t n = rtl::IsSurrogatePairAt(AText, i) ? 2 : 1;
      rtl::AppendUtf8(bytes, AText.substr(i, n));
      i += n;
    } else if (i + 1 < AText.size() && (AText[i + 1] == u'u' || AText[i + 1] == u'U')) {
      const long v = ReadHex(AText.substr(std::min(i + 2, AText.size()), 4));
      if (v >= 0) rtl::AppendUtf8(bytes, static_cast<char32_t>(v));
      i += 6;
    } else {
      const long v = ReadHex(AText.substr(i + 1, 2));
      if (v >= 0) bytes.push_back(static_cast<char>(v));
      i += 3;
    }
  }
  return rtl::Utf8ToUtf16(bytes).value_or(u"");
}

} // namespace fuzz
