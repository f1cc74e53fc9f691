#include "rtl/Utf.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace rtl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Four bytes spread into four 16-bit lanes, as UTF-16 code units in a
// little-endian word.
inline std::uint64_t Widen(std::uint32_t ABytes) noexcept {
  std::uint64_t x = ABytes;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFu;
  return (x | (x << 8)) & 0x00FF00FF00FF00FFu;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at ABytes[i], or 0 if there is
// none. The second-byte ranges are those of the Unicode standard's table of
// well-formed sequences; they exclude overlongs, surrogates and values
// above U+10FFFF.
std::size_t SequenceAt(std::string_view ABytes, std::size_t i, char32_t& ACode) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(ABytes[k]); };
  const std::size_t left = ABytes.size() - i;
  const unsigned c0 = b(i);
  if (c0 < 0x80) {
    ACode = c0;
    return 1;
  }
  std::size_t n;
  unsigned lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 2;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 3;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 4;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (left < n) return 0;
  const unsigned c1 = b(i + 1);
  if (c1 < lo || c1 > hi) return 0;
  char32_t code = c0 & (0x7F >> n);
  code = (code << 6) | (c1 & 0x3F);
  for (std::size_t k = 2; k < n; ++k) {
    const unsigned ck = b(i + k);
    if ((ck & 0xC0) != 0x80) return 0;
    code = (code << 6) | (ck & 0x3F);
  }
  ACode = code;
  return n;
}

} // namespace

void AppendUtf8(std::string& AOut, char32_t ACode) {
  if ((ACode >= 0xD800 && ACode <= 0xDFFF) || ACode > 0x10FFFF) ACode = kReplacement;
  if (ACode < 0x80) {
    AOut.push_back(static_cast<char>(ACode));
  } else if (ACode < 0x800) {
    const char s[2] = {static_cast<char>(0xC0 | (ACode >> 6)),
                       static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 2);
  } else if (ACode < 0x10000) {
    const char s[3] = {static_cast<char>(0xE0 | (ACode >> 12)),
                       static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 3);
  } else {
    const char s[4] = {static_cast<char>(0xF0 | (ACode >> 18)),
                       static_cast<char>(0x80 | ((ACode >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 4);
  }
}

void AppendUtf8(std::string& AOut, std::u16string_view AText) {
  AOut.reserve(AOut.size() + AText.size());
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c < 0x80) {
      AOut.push_back(static_cast<char>(c));
    } else if (IsHighSurrogate(c) && i + 1 < AText.size() && IsLowSurrogate(AText[i + 1])) {
      AppendUtf8(AOut, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(AText[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(AOut, char32_t(c)); // a lone surrogate becomes U+FFFD
    }
  }
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string out;
  AppendUtf8(out, AText);
  return out;
}

bool AppendUtf16(std::u16string& AOut, std::string_view ABytes) {
  // Never more code units than bytes: sized once, written through a
  // pointer, cut to length at the end.
  const std::size_t start = AOut.size();
  AOut.resize(start + ABytes.size());
  char16_t* out = AOut.data() + start;
  const char* src = ABytes.data();
  for (std::size_t i = 0; i < ABytes.size();) {
    // Eight ASCII bytes at once, tested and widened as one word.
    if (std::endian::native == std::endian::little && i + 8 <= ABytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, src + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        const std::uint64_t units[2] = {Widen(static_cast<std::uint32_t>(word)),
                                        Widen(static_cast<std::uint32_t>(word >> 32))};
        std::memcpy(out, units, 16);
        out += 8;
        i += 8;
        continue;
      }
    }
    const auto c0 = static_cast<unsigned char>(ABytes[i]);
    if (c0 < 0x80) { // the common case, kept out of SequenceAt
      *out++ = c0;
      ++i;
      continue;
    }
    char32_t code;
    const std::size_t n = SequenceAt(ABytes, i, code);
    if (n == 0) {
      AOut.resize(start);
      return false;
    }
    if (code < 0x10000) {
      *out++ = static_cast<char16_t>(code);
    } else {
      code -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    i += n;
  }
  AOut.resize(static_cast<std::size_t>(out - AOut.data()));
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view ABytes) {
  std::u16string out;
  if (!AppendUtf16(out, ABytes)) return std::nullopt;
  return out;
}

std::size_t FindInvalidUtf8(std::string_view ABytes) {
  for (std::size_t i = 0; i < ABytes.size();) {
    char32_t code;
    const std::size_t n = SequenceAt(ABytes, i, code);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::u16string_view Trim(std::u16string_view AText) {
  std::size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return AText.substr(b, e - b);
}

} // namespace rtl
