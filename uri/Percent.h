// Percent notation's shared pieces, internal to the URI module: hex digits
// both ways, and the one encoder (uri/IdURIPercent.cpp) behind every escape
// set the module offers.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rtl/Encoding.h"
#include "uri/IdURI.h"

namespace IdURI::percent {

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// 0..15 for an ASCII hex digit of either case, -1 for anything else.
inline constexpr std::array<signed char, 128> kHexValue = [] {
  std::array<signed char, 128> t{};
  for (auto& v : t) v = -1;
  for (int d = 0; d < 10; ++d) t['0' + d] = static_cast<signed char>(d);
  for (int d = 0; d < 6; ++d) {
    t['A' + d] = static_cast<signed char>(10 + d);
    t['a' + d] = static_cast<signed char>(10 + d);
  }
  return t;
}();

constexpr int HexValue(char16_t c) noexcept { return c < 128 ? kHexValue[c] : -1; }

// Writes "%XX" for AByte, upper-case, and returns the position after it.
inline char16_t* PutEscape(char16_t* AOut, unsigned char AByte) noexcept {
  AOut[0] = u'%';
  AOut[1] = kHex[AByte >> 4];
  AOut[2] = kHex[AByte & 0xF];
  return AOut + 3;
}

// Whether a "%" and two hex digits start at AText[i].
constexpr bool IsEscapeAt(std::u16string_view AText, std::size_t i) noexcept {
  return i + 2 < AText.size() && AText[i] == u'%' && HexValue(AText[i + 1]) >= 0 && HexValue(AText[i + 2]) >= 0;
}

// Which characters an encoder copies; everything else becomes "%XX" per
// byte of its encoding.
enum class TEscapeSet {
  Path,      // PathEncode's
  Params,    // ParamsEncode's
  Component, // the unreserved characters only: A-Z a-z 0-9 - . _ ~
};

// ASrc encoded with ASet (AEncoding null for UTF-8). With AKeepEscapes,
// a "%" that starts an escape (two hex digits follow) is copied with its
// digits as written, instead of becoming %25. Throws rtl::EArgumentException
// for a lone surrogate, as PathEncode does.
std::u16string Encode(TEscapeSet ASet, std::u16string_view ASrc, const rtl::TEncoding* AEncoding, bool AKeepEscapes);

// For the encoders of a whole URL, which encode the path, document and
// params of AURI, the record of ASrc, one by one: when one of them holds a
// lone surrogate, throws the encoders' rtl::EArgumentException for the
// first that they meet, naming its position in ASrc rather than in its
// field. Returns when none of the three holds one.
void ThrowLoneSurrogateInURL(std::u16string_view ASrc, const TIdURI& AURI);

} // namespace IdURI::percent
