// The platform's IDNA on Windows: IdnToAscii and IdnToUnicode (IDNA2003,
// without unassigned code points or the STD3 rules).
#include <windows.h>

#include <string>

#include "idna/Platform.h"
#include "rtl/Utf.h"

namespace idna::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

using TConvert = int(WINAPI*)(DWORD, LPCWSTR, int, LPWSTR, int);

std::u16string Reason(const char16_t* AFunction, DWORD AError) {
  const char16_t* what = AError == ERROR_INVALID_NAME             ? u"not a valid label"
                         : AError == ERROR_NO_UNICODE_TRANSLATION ? u"not valid Unicode"
                         : AError == ERROR_INSUFFICIENT_BUFFER    ? u"too long"
                                                                  : u"failed";
  return std::u16string(what) + u" (" + AFunction + u" error " + rtl::Decimal(AError) + u")";
}

bool Convert(TConvert AConvert, const char16_t* AFunction, std::u16string_view ALabel, std::u16string& AOut,
             std::u16string& AReason) {
  const auto* in = reinterpret_cast<LPCWSTR>(ALabel.data());
  const int inLength = static_cast<int>(ALabel.size());
  // The first call sizes the result; a label gives at most a few hundred units.
  const int length = AConvert(0, in, inLength, nullptr, 0);
  if (length > 0) {
    const std::size_t at = AOut.size();
    AOut.resize(at + static_cast<std::size_t>(length));
    if (AConvert(0, in, inLength, reinterpret_cast<LPWSTR>(AOut.data() + at), length) == length) return true;
    AOut.resize(at);
  }
  AReason = Reason(AFunction, GetLastError());
  return false;
}

} // namespace

bool LabelToAscii(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason) {
  return Convert(IdnToAscii, u"IdnToAscii", ALabel, AOut, AReason);
}

bool LabelToUnicode(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason) {
  return Convert(IdnToUnicode, u"IdnToUnicode", ALabel, AOut, AReason);
}

} // namespace idna::platform
