#include "cli/DefaultScheme.h"

#include "rtl/Utf.h"

namespace urlkit {

namespace {

bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Whether AText, the text after a ":", starts with what reads as a port:
// one to five digits, then the end or the start of a path, query or
// fragment.
bool StartsWithPort(std::u16string_view AText) noexcept {
  std::size_t digits = 0;
  while (digits < AText.size() && IsDigit(AText[digits])) ++digits;
  if (digits == 0 || digits > 5) return false;
  return digits == AText.size() || AText[digits] == u'/' || AText[digits] == u'?' || AText[digits] == u'#';
}

} // namespace

bool IsSchemeName(std::u16string_view AName) noexcept {
  if (AName.empty() || !IsAsciiLetter(AName[0])) return false;
  for (const char16_t c : AName)
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
  return true;
}

namespace {

// Whether the trimmed AText has a scheme for --default-scheme (see
// WithDefaultScheme).
bool HasSchemeForDefault(std::u16string_view AText) noexcept {
  const std::size_t colon = AText.find_first_of(u":/?#");
  if (colon == std::u16string_view::npos || AText[colon] != u':') return false;
  return IsSchemeName(AText.substr(0, colon)) && !StartsWithPort(AText.substr(colon + 1));
}

} // namespace

std::u16string_view WithDefaultScheme(std::u16string_view AText, std::u16string_view AScheme, std::u16string& ABuffer) {
  const std::u16string_view text = rtl::Trim(AText);
  if (text.empty() || HasSchemeForDefault(text)) return AText;
  const bool protocolRelative = text.size() >= 2 && text[0] == u'/' && text[1] == u'/';
  if (!protocolRelative && (text[0] == u'/' || text[0] == u'?' || text[0] == u'#')) return AText;
  ABuffer.assign(AScheme);
  ABuffer.append(protocolRelative ? u":" : u"://");
  ABuffer.append(text);
  return ABuffer;
}

std::shared_ptr<std::string> AddDefaultScheme(CLI::App& ACommand, const std::string& ADescription) {
  auto scheme = std::make_shared<std::string>();
  ACommand.add_option("--default-scheme", *scheme, ADescription)
      ->type_name("SCHEME")
      ->check(CLI::Validator(
          [](std::string& AValue) -> std::string {
            const std::optional<std::u16string> name = rtl::Utf8ToUtf16(AValue);
            if (name && IsSchemeName(*name)) return {};
            return "expected a scheme name such as https, got '" + AValue + "'";
          },
          ""));
  return scheme;
}

TEachInput ReadWithDefaultScheme(const std::string& AScheme, TEachInput AEach) {
  if (AScheme.empty()) return AEach;
  // Each worker runs a copy, with a text of its own for all its inputs.
  return [scheme = *rtl::Utf8ToUtf16(AScheme), each = std::move(AEach),
          buffer = std::u16string()](std::u16string_view AText, const TInputPlace& APlace, TOutput& AOut) mutable {
    each(WithDefaultScheme(AText, scheme, buffer), APlace, AOut);
  };
}

} // namespace urlkit
