#include "rtl/Utf.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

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

// Length of the well-formed UTF-8 sequence at ABytes[i], or 0 if there is
// none. The second-byte ranges are those of the Unicode standard's table of
// well-formed sequences; they exclude overlongs, surrogates and values
// above U+10FFFF.
std::size_t SequenceAt(std::string_view ABytes, std::size_t i, char32_t& ACode) {
  TUtf8Lead seq = Utf8Lead(static_cast<unsigned char>(ABytes[i]));
  if (!seq.Valid || ABytes.size() - i < seq.Need + 1) return 0;
  for (std::size_t k = 1; k <= seq.Need; ++k)
    if (!Utf8Continue(seq, static_cast<unsigned char>(ABytes[i + k]))) return 0;
  ACode = seq.Bits;
  return seq.Need + 1;
}

} // namespace

void AppendUtf8(std::string& AOut, char32_t ACode) {
  if (IsSurrogate(ACode) || ACode > 0x10FFFF) ACode = kReplacement;
  if (ACode < 0x80) {
    AOut.push_back(static_cast<char>(ACode));
  } else if (ACode < 0x800) {
    const char s[2] = {static_cast<char>(0xC0 | (ACode >> 6)), static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 2);
  } else if (ACode < 0x10000) {
    const char s[3] = {static_cast<char>(0xE0 | (ACode >> 12)), static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 3);
  } else {
    const char s[4] = {static_cast<char>(0xF0 | (ACode >> 18)), static_cast<char>(0x80 | ((ACode >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((ACode >> 6) & 0x3F)), static_cast<char>(0x80 | (ACode & 0x3F))};
    AOut.append(s, 4);
  }
}

void AppendUtf8(std::string& AOut, std::u16string_view AText) {
  // ASCII, nearly every URL, is narrowed unit by unit; both that and the
  // test for it are branch-free passes that the compiler vectorizes.
  char16_t bits = 0;
  for (const char16_t c : AText) bits |= c;
  if (bits < 0x80) {
    const std::size_t at = AOut.size();
    AOut.resize(at + AText.size());
    char* out = AOut.data() + at;
    for (std::size_t i = 0; i < AText.size(); ++i) out[i] = static_cast<char>(AText[i]);
    return;
  }
  AOut.reserve(AOut.size() + AText.size());
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c < 0x80) {
      AOut.push_back(static_cast<char>(c));
    } else if (IsSurrogatePairAt(AText, i)) {
      AppendUtf8(AOut, SurrogatePairValue(c, AText[i + 1]));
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
    out = PutUtf16(out, code);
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

std::u16string Decimal(std::size_t AValue) {
  char16_t digits[std::numeric_limits<std::size_t>::digits10 + 1];
  char16_t* const end = digits + sizeof digits / sizeof digits[0];
  char16_t* at = end;
  do {
    *--at = static_cast<char16_t>(u'0' + AValue % 10);
    AValue /= 10;
  } while (AValue != 0);
  return std::u16string(at, end);
}

} // namespace rtl
