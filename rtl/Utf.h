/// \file
/// UTF-16 <-> UTF-8 conversion, the pieces of both forms that other code
/// walks on its own (surrogates, UTF-8 leads and continuation bytes), blank
/// trimming and decimal numbers as text.
///
/// Decoding is strict: overlong forms, encoded surrogates, code points above
/// U+10FFFF and truncated sequences make the whole input invalid. Encoding
/// is lenient because UTF-16 text in this system may hold lone surrogates
/// (they come out as U+FFFD, EF BF BD).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

/// The halves of a surrogate pair: high (D800..DBFF), then low (DC00..DFFF).
/// They take char32_t, so that a code point may be asked about as well.
constexpr bool IsSurrogate(char32_t ACode) noexcept { return ACode >= 0xD800 && ACode <= 0xDFFF; }
constexpr bool IsHighSurrogate(char32_t ACode) noexcept { return ACode >= 0xD800 && ACode <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t ACode) noexcept { return ACode >= 0xDC00 && ACode <= 0xDFFF; }

/// Whether AText[i], which must exist, and the unit after it are a high and
/// a low surrogate: the two halves of one character. False at the last unit.
constexpr bool IsSurrogatePairAt(std::u16string_view AText, std::size_t i) noexcept {
  return IsHighSurrogate(AText[i]) && i + 1 < AText.size() && IsLowSurrogate(AText[i + 1]);
}

/// The code point of the pair AHigh, ALow.
constexpr char32_t SurrogatePairValue(char16_t AHigh, char16_t ALow) noexcept {
  return 0x10000 + ((char32_t(AHigh) - 0xD800) << 10) + (char32_t(ALow) - 0xDC00);
}

/// What a UTF-8 lead byte starts: how many continuation bytes follow, the
/// payload bits of the lead, and the bounds of the second byte, which are
/// narrower after E0, ED, F0 and F4 (no overlongs, no encoded surrogates,
/// nothing above U+10FFFF). Valid is false for a byte that cannot lead; an
/// ASCII byte leads a sequence of its own (Need 0). Every strict decoder of
/// the system goes through this one table.
struct TUtf8Lead {
  bool Valid;
  unsigned Need;
  char32_t Bits;
  unsigned char Low, High;
};

constexpr TUtf8Lead Utf8Lead(unsigned char ALead) noexcept {
  if (ALead < 0x80) return {true, 0, ALead, 0x80, 0xBF};
  if (ALead >= 0xC2 && ALead <= 0xDF) return {true, 1, char32_t(ALead & 0x1F), 0x80, 0xBF};
  if (ALead >= 0xE0 && ALead <= 0xEF)
    return {true, 2, char32_t(ALead & 0x0F), static_cast<unsigned char>(ALead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(ALead == 0xED ? 0x9F : 0xBF)};
  if (ALead >= 0xF0 && ALead <= 0xF4)
    return {true, 3, char32_t(ALead & 0x07), static_cast<unsigned char>(ALead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(ALead == 0xF4 ? 0x8F : 0xBF)};
  return {false, 0, 0, 0, 0};
}

/// Takes the next continuation byte AByte of the sequence that ASeq (from
/// Utf8Lead) describes. False when AByte is outside ASeq's bounds, and so
/// for any value outside 0..255 (-1 for "no byte"); otherwise its six bits
/// join ASeq.Bits and the bounds widen to 80..BF, which hold after the
/// second byte. The count of bytes still to come (Need) is the caller's.
constexpr bool Utf8Continue(TUtf8Lead& ASeq, int AByte) noexcept {
  if (AByte < ASeq.Low || AByte > ASeq.High) return false;
  ASeq.Low = 0x80;
  ASeq.High = 0xBF;
  ASeq.Bits = (ASeq.Bits << 6) | static_cast<char32_t>(AByte & 0x3F);
  return true;
}

/// Writes the scalar value ACode at AOut as one or two UTF-16 code units and
/// returns the position after them.
constexpr char16_t* PutUtf16(char16_t* AOut, char32_t ACode) noexcept {
  if (ACode < 0x10000) {
    *AOut++ = static_cast<char16_t>(ACode);
  } else {
    *AOut++ = static_cast<char16_t>(0xD800 + ((ACode - 0x10000) >> 10));
    *AOut++ = static_cast<char16_t>(0xDC00 + ((ACode - 0x10000) & 0x3FF));
  }
  return AOut;
}

/// Writes the UTF-8 form of one scalar value at AOut, one to four bytes
/// (those of U+FFFD for a surrogate or a value above U+10FFFF), and returns
/// the position after them.
constexpr char* PutUtf8(char* AOut, char32_t ACode) noexcept {
  if (IsSurrogate(ACode) || ACode > 0x10FFFF) ACode = 0xFFFD;
  if (ACode < 0x80) {
    *AOut++ = static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    *AOut++ = static_cast<char>(0xC0 | (ACode >> 6));
    *AOut++ = static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    *AOut++ = static_cast<char>(0xE0 | (ACode >> 12));
    *AOut++ = static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    *AOut++ = static_cast<char>(0xF0 | (ACode >> 18));
    *AOut++ = static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | (ACode & 0x3F));
  }
  return AOut;
}

/// Writes the UTF-8 form of a UTF-16 text at AOut, which must have room for
/// three bytes per code unit (a surrogate pair's four bytes come from two
/// units), and returns the position after it; lone surrogates become
/// U+FFFD. ASCII runs go over many units at a time.
char* PutUtf8(char* AOut, std::u16string_view AText) noexcept;

/// Appends the UTF-8 form of one scalar value, as PutUtf8 writes it.
void AppendUtf8(std::string& AOut, char32_t ACode);

/// Appends the UTF-8 form of a UTF-16 text; lone surrogates become U+FFFD.
void AppendUtf8(std::string& AOut, std::u16string_view AText);
std::string Utf16ToUtf8(std::u16string_view AText);

/// Appends the UTF-16 form of well-formed UTF-8, ASCII runs many bytes at a
/// time. Returns false, and leaves AOut as it was, when any byte sequence
/// is ill-formed.
bool AppendUtf16(std::u16string& AOut, std::string_view ABytes);

/// The UTF-16 form of well-formed UTF-8, or nothing for ill-formed input.
std::optional<std::u16string> Utf8ToUtf16(std::string_view ABytes);

/// Offset of the first byte of the first ill-formed sequence, or npos when
/// ABytes is well-formed.
std::size_t FindInvalidUtf8(std::string_view ABytes);

/// Drops every leading and trailing code unit at or below U+0020 (space and
/// the control characters); U+00A0, U+3000 and other spaces stay. Inline:
/// the listing trims every URL it is given, and the call cost more than the
/// two tests a URL without blanks takes.
inline std::u16string_view Trim(std::u16string_view AText) {
  std::size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return std::u16string_view(AText.data() + b, e - b);
}

/// The decimal digits of AValue, without sign or grouping ("0" for 0).
std::u16string Decimal(std::size_t AValue);

} // namespace rtl
