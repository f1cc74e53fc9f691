// The platform's IDNA natively: libidn2, with the non-transitional
// processing of UTS #46 and NFC, as browsers map host names.
#include <idn2.h>

#include "idna/Platform.h"
#include "rtl/Utf.h"

namespace idna::platform {

namespace {

using TConvert = int (*)(const char*, char**, int);

bool Convert(TConvert AConvert, int AFlags, std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason) {
  char* out = nullptr;
  const int rc = AConvert(rtl::Utf16ToUtf8(ALabel).c_str(), &out, AFlags);
  const bool ok = rc == IDN2_OK && out != nullptr && rtl::AppendUtf16(AOut, out);
  if (!ok) AReason = rtl::Utf8ToUtf16(idn2_strerror(rc)).value_or(u"libidn2 error " + rtl::Decimal(-rc));
  idn2_free(out);
  return ok;
}

} // namespace

bool LabelToAscii(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason) {
  return Convert(idn2_to_ascii_8z, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT, ALabel, AOut, AReason);
}

bool LabelToUnicode(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason) {
  return Convert(idn2_to_unicode_8z8z, 0, ALabel, AOut, AReason);
}

} // namespace idna::platform
