// The UTF-8 codec under urlkit's input and the decoder's final step. The
// fuzzer's bytes are read both ways: as bytes, which the strict decoder
// either rejects (and FindInvalidUtf8 then points into them) or accepts,
// and then encoding gives exactly those bytes back, so no overlong form,
// encoded surrogate or value above U+10FFFF slips through; and as UTF-16,
// which without lone surrogates comes back unchanged through UTF-8.
#include <string>

#include "fuzz/FuzzText.h"
#include "fuzz/Reference.h"
#include "rtl/Encoding.h"
#include "rtl/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  const std::u16string shown = fuzz::TextFromBytes(AData, ASize); // for reports only

  const auto text = rtl::Utf8ToUtf16(bytes);
  const std::size_t bad = rtl::FindInvalidUtf8(bytes);
  if (text) {
    fuzz::Check(bad == std::string::npos, "accepted, but FindInvalidUtf8 finds a fault", shown);
    fuzz::Check(rtl::Utf16ToUtf8(*text) == bytes, "accepted bytes do not come back", shown);
    fuzz::Check(fuzz::FirstLoneSurrogate(*text) == std::u16string::npos, "decoded to a lone surrogate", shown);
  } else {
    fuzz::Check(bad < bytes.size(), "rejected, but FindInvalidUtf8 finds no fault", shown);
    // Everything before the fault is well-formed.
    fuzz::Check(rtl::Utf8ToUtf16(std::string_view(bytes).substr(0, bad)).has_value(),
                "the text before the reported fault is rejected", shown);
  }
  fuzz::Check(rtl::TEncoding::UTF8()->GetString(bytes) == text.value_or(u""), "GetString differs", shown);

  const std::u16string units = fuzz::TextFromBytes(AData, ASize);
  std::string encoded;
  rtl::TEncoding::UTF8()->GetBytes(units, encoded);
  fuzz::Check(encoded == rtl::Utf16ToUtf8(units), "GetBytes differs from Utf16ToUtf8", units);
  const auto back = rtl::Utf8ToUtf16(encoded);
  fuzz::Check(back.has_value(), "the encoder wrote ill-formed UTF-8", units);
  if (fuzz::FirstLoneSurrogate(units) == std::u16string::npos)
    fuzz::Check(*back == units, "text does not come back through UTF-8", units);
  return 0;
}
