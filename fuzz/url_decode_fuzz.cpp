// URLDecode never throws, and gives what the decoding rules give when
// followed step by step: no longer than its input, the same through another
// UTF-8 encoding object.
#include "fuzz/FuzzText.h"
#include "fuzz/Reference.h"
#include "uri/IdURI.h"

namespace {

using IdURI::TIdURI;

std::u16string Decode(const std::u16string& text, const rtl::TEncoding* AEncoding) {
  return fuzz::MustNotThrow("URLDecode", text,
                            [&](const std::u16string& t) { return TIdURI::URLDecode(t, AEncoding); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::u16string text = fuzz::TextFromBytes(AData, ASize);
  const std::u16string got = Decode(text, nullptr);
  fuzz::Check(got == fuzz::Decoded(text), "not the reference decoding", text, fuzz::Show(got));
  fuzz::Check(got.size() <= text.size(), "the decoding is longer than its input", text);
  fuzz::Check(fuzz::FirstLoneSurrogate(got) == std::u16string::npos, "a lone surrogate in the output", text);
  fuzz::Check(Decode(text, &fuzz::kForwardingUTF8) == got, "another UTF-8 encoding object decodes otherwise", text,
              fuzz::Show(Decode(text, &fuzz::kForwardingUTF8)));
  return 0;
}
