/// \file
/// Byte encodings: the conversion between UTF-16 text and bytes that
/// percent notation escapes and collects.
///
/// ```cpp
///   std::string bytes;
///   rtl::TEncoding::UTF8()->GetBytes(u"\u00e9", bytes);   // "\xC3\xA9"
///   rtl::TEncoding::UTF8()->GetString("\xC3\xA9");        // u"\u00e9"
///   rtl::TEncoding::UTF8()->GetString("\xE9");            // u"" (ill-formed)
/// ```
#pragma once

#include <string>
#include <string_view>

namespace rtl {

class TEncoding {
public:
  virtual ~TEncoding() = default;

  /// Appends the bytes of AChars (no byte-order mark) to AOut. The UTF-8
  /// instance writes standard UTF-8, one 4-byte sequence for a surrogate pair
  /// and EF BF BD (U+FFFD) for a lone surrogate, so it never throws for text.
  virtual void GetBytes(std::u16string_view AChars, std::string& AOut) const = 0;

  /// The text of ABytes. The UTF-8 instance is strict: ill-formed bytes
  /// anywhere (stray or missing continuation bytes, overlongs, encoded
  /// surrogates, values above U+10FFFF) give empty text, and nothing throws.
  virtual std::u16string GetString(std::string_view ABytes) const = 0;

  /// The process-wide UTF-8 instance. It lives as long as the process;
  /// callers never own or free it.
  static const TEncoding* UTF8() noexcept;

protected:
  TEncoding() = default;
  TEncoding(const TEncoding&) = default;
  TEncoding& operator=(const TEncoding&) = default;
};

} // namespace rtl
