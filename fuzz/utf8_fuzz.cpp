// The UTF-8 codec under urlkit's input and the decoder's final step. The
// fuzzer's bytes are read both ways: as bytes, which the strict decoder
// either rejects (and FindInvalidUtf8 then points into them) or accepts,
// and then encoding gives exactly those bytes back, so no overlong form,
// encoded surrogate or value above U+10FFFF slips through; and as UTF-16,
// which without lone surrogates comes back unchanged through UTF-8. The
// converters' ASCII runs, a block at a time, must end where the portable
// runs end and write the same units before that.
#include <string>

#include "fuzz/FuzzText.h"
#include "fuzz/Reference.h"
#include "rtl/Ascii.h"
#include "rtl/Encoding.h"
#include "rtl/Utf.h"

namespace {

// Both forms of one ASCII step over AIn, each into a buffer of its own
// with a guard unit past the end; the run length and the units before it
// must agree, and the guard must stand.
template <class TIn, class TOut, class TStep>
bool SameRuns(const TIn* AIn, std::size_t AN, TStep AFast, TStep APortable) {
  constexpr TOut kGuard = static_cast<TOut>(0x5A);
  std::basic_string<TOut> fast(AN + 1, kGuard), portable(AN + 1, kGuard);
  const std::size_t n = AFast(AIn, AN, fast.data());
  return n == APortable(AIn, AN, portable.data()) && fast.compare(0, n, portable, 0, n) == 0 && fast[AN] == kGuard;
}

} // namespace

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
#if defined(__SSE2__)
  fuzz::Check(SameRuns<char, char16_t>(bytes.data(), bytes.size(), rtl::detail::WidenAsciiSse2,
                                       rtl::detail::WidenAsciiPortable),
              "the SSE2 and the portable ASCII runs differ", shown);
#endif

  const std::u16string units = fuzz::TextFromBytes(AData, ASize);
  std::string encoded;
  rtl::TEncoding::UTF8()->GetBytes(units, encoded);
  fuzz::Check(encoded == rtl::Utf16ToUtf8(units), "GetBytes differs from Utf16ToUtf8", units);
#if defined(__SSE2__)
  fuzz::Check(SameRuns<char16_t, char>(units.data(), units.size(), rtl::detail::NarrowAsciiSse2,
                                       rtl::detail::NarrowAsciiPortable),
              "the SSE2 and the portable ASCII runs differ", units);
#endif
  const auto back = rtl::Utf8ToUtf16(encoded);
  fuzz::Check(back.has_value(), "the encoder wrote ill-formed UTF-8", units);
  if (fuzz::FirstLoneSurrogate(units) == std::u16string::npos)
    fuzz::Check(*back == units, "text does not come back through UTF-8", units);
  return 0;
}
