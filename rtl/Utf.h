// UTF-16 <-> UTF-8 conversion and blank trimming.
//
// Decoding is strict: overlong forms, encoded surrogates, code points above
// U+10FFFF and truncated sequences make the whole input invalid. Encoding
// is lenient because UTF-16 text in this system may hold lone surrogates
// (they come out as U+FFFD, EF BF BD).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Appends the UTF-8 form of one scalar value (U+FFFD for a surrogate or a
// value above U+10FFFF).
void AppendUtf8(std::string& AOut, char32_t ACode);

// Appends the UTF-8 form of a UTF-16 text; lone surrogates become U+FFFD.
void AppendUtf8(std::string& AOut, std::u16string_view AText);
std::string Utf16ToUtf8(std::u16string_view AText);

// Appends the UTF-16 form of well-formed UTF-8. Returns false, and leaves
// AOut as it was, when any byte sequence is ill-formed.
bool AppendUtf16(std::u16string& AOut, std::string_view ABytes);

// The UTF-16 form of well-formed UTF-8, or nothing for ill-formed input.
std::optional<std::u16string> Utf8ToUtf16(std::string_view ABytes);

// Offset of the first byte of the first ill-formed sequence, or npos when
// ABytes is well-formed.
std::size_t FindInvalidUtf8(std::string_view ABytes);

// Drops every leading and trailing code unit at or below U+0020 (space and
// the control characters); U+00A0, U+3000 and other spaces stay.
std::u16string_view Trim(std::u16string_view AText);

} // namespace rtl
