// The body of the PathEncode and ParamsEncode targets. An encoder throws
// nothing but the invalid-argument error, and that exactly for text with a
// lone surrogate, naming its position; otherwise its output is the
// reference encoding: ASCII apart from the copied U+0080 of ParamsEncode,
// and decoded it gives the input back.
#pragma once

#include <exception>
#include <string>

#include "fuzz/FuzzText.h"
#include "fuzz/Reference.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace fuzz {

using TEncoder = std::u16string (*)(std::u16string_view, const rtl::TEncoding*);

// The outcome of one call: the text, or the message of the invalid-argument
// error; anything else thrown fails at once.
struct TEncoded {
  bool Threw = false;
  std::u16string Text;
};

inline TEncoded CallEncoder(TEncoder AEncode, const std::u16string& AText, const rtl::TEncoding* AEncoding) {
  try {
    return {false, AEncode(AText, AEncoding)};
  } catch (const rtl::EArgumentException& e) {
    return {true, e.Message()};
  } catch (const std::exception& e) {
    Fail("the encoder threw something other than the invalid-argument error", AText, e.what());
  } catch (...) {
    Fail("the encoder threw a non-standard exception", AText);
  }
}

// Whether AText holds ANumber in decimal, not as part of a longer number.
inline bool NamesNumber(std::u16string_view AText, std::size_t ANumber) {
  const std::u16string digits = rtl::Decimal(ANumber);
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t at = AText.find(digits); at != std::u16string_view::npos; at = AText.find(digits, at + 1)) {
    const std::size_t end = at + digits.size();
    if ((at == 0 || !isDigit(AText[at - 1])) && (end == AText.size() || !isDigit(AText[end]))) return true;
  }
  return false;
}

inline void CheckEncoder(TEncoder AEncode, const TEncodeRule& ARule, const std::u16string& text) {
  const TEncoded got = CallEncoder(AEncode, text, nullptr);
  const std::size_t lone = FirstLoneSurrogate(text);
  if (lone != std::u16string::npos) {
    Check(got.Threw, "a lone surrogate was not rejected", text);
    Check(NamesNumber(got.Text, lone + 1), "the error does not name the lone surrogate's position", text,
          Show(got.Text));
  } else {
    Check(!got.Threw, "the encoder threw for text without a lone surrogate", text, Show(got.Text));
    Check(got.Text == Encoded(text, ARule), "the output is not the reference encoding", text, Show(got.Text));
    for (const char16_t c : got.Text)
      Check(c < 0x80 || (c == 0x80 && ARule.LastCopied == 0x80), "a non-ASCII unit was not escaped", text);
    Check(IdURI::TIdURI::URLDecode(got.Text) == text, "decoding does not give the input back", text,
          Show(IdURI::TIdURI::URLDecode(got.Text)));
  }

  // Another encoding object takes the general path: the same outcome.
  const TEncoded general = CallEncoder(AEncode, text, &kForwardingUTF8);
  Check(general.Threw == got.Threw && general.Text == got.Text, "another UTF-8 encoding object gives another outcome",
        text, Show(general.Text));
  const TEncoded named = CallEncoder(AEncode, text, rtl::TEncoding::UTF8());
  Check(named.Threw == got.Threw && named.Text == got.Text, "UTF8() and null give other outcomes", text);
}

} // namespace fuzz
