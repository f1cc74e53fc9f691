#include "rtl/Encoding.h"

#include "rtl/Utf.h"

namespace rtl {

namespace {

class TUTF8Encoding final : public TEncoding {
public:
  constexpr TUTF8Encoding() = default;

  void GetBytes(std::u16string_view AChars, std::string& AOut) const override { AppendUtf8(AOut, AChars); }

  std::u16string GetString(std::string_view ABytes) const override {
    std::u16string text;
    if (!AppendUtf16(text, ABytes)) text.clear();
    return text;
  }
};

// Constant-initialised, so it is ready before any static constructor of
// another unit asks for it, and never destroyed, so that static destructors
// may still use it at exit.
union TUTF8Holder {
  constexpr TUTF8Holder() : Value() {}
  ~TUTF8Holder() {}
  TUTF8Encoding Value;
};
constinit TUTF8Holder kUTF8;

} // namespace

const TEncoding* TEncoding::UTF8() noexcept { return &kUTF8.Value; }

} // namespace rtl
