// Idna: the host split into labels; only the labels that need the
// platform reach it.
#include "idna/Idna.h"

#include "idna/Platform.h"

namespace idna {

namespace {

using Text = std::u16string_view;

constexpr char16_t Lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool IsAscii(Text AText) noexcept {
  for (char16_t c : AText)
    if (c >= 0x80) return false;
  return true;
}

bool IsAce(Text ALabel) noexcept {
  return ALabel.size() >= 4 && Lower(ALabel[0]) == u'x' && Lower(ALabel[1]) == u'n' && ALabel[2] == u'-' &&
         ALabel[3] == u'-';
}

[[noreturn]] void Fail(rtl::TErrorCode ACode, Text ALabel, const char16_t* ADirection, Text AReason) {
  throw EIdna(ACode, u"cannot convert the host label \"" + std::u16string(ALabel) + u"\" to " + ADirection + u": " +
                         std::u16string(AReason));
}

// Calls AConvert(label) for each label that ANeeds, copying the others and
// the dots between them.
template <class TNeeds, class TConvert>
void EachLabel(Text AHost, std::u16string& AOut, TNeeds&& ANeeds, TConvert&& AConvert) {
  AOut.clear();
  for (std::size_t from = 0;;) {
    const std::size_t dot = AHost.find(u'.', from);
    const Text label = AHost.substr(from, dot == Text::npos ? Text::npos : dot - from);
    if (ANeeds(label)) AConvert(label);
    else AOut.append(label);
    if (dot == Text::npos) return;
    AOut.push_back(u'.');
    from = dot + 1;
  }
}

} // namespace

void HostToAscii(std::u16string_view AHost, std::u16string& AOut) {
  if (IsAscii(AHost)) {
    AOut.assign(AHost);
    return;
  }
  std::u16string reason;
  EachLabel(
      AHost, AOut, [](Text ALabel) { return !IsAscii(ALabel); },
      [&](Text ALabel) {
        if (!platform::LabelToAscii(ALabel, AOut, reason)) Fail(rtl::TErrorCode::IdnaToAscii, ALabel, u"ASCII", reason);
      });
}

void HostToUnicode(std::u16string_view AHost, std::u16string& AOut) {
  std::u16string ace, back, reason;
  EachLabel(AHost, AOut, IsAce, [&](Text ALabel) {
    ace.clear();
    for (char16_t c : ALabel) ace.push_back(Lower(c));
    const std::size_t at = AOut.size();
    if (!platform::LabelToUnicode(ace, AOut, reason)) Fail(rtl::TErrorCode::IdnaToUnicode, ALabel, u"Unicode", reason);
    // Decoding alone accepts what no encoder writes ("xn--a" gives empty
    // text): the label must be what its Unicode form converts to.
    const Text decoded = Text(AOut).substr(at);
    back.clear();
    if (decoded.empty() || IsAscii(decoded) || !platform::LabelToAscii(decoded, back, reason) || back != ace)
      Fail(rtl::TErrorCode::IdnaToUnicode, ALabel, u"Unicode", u"not the ASCII form of any label");
  });
}

std::u16string HostToAscii(std::u16string_view AHost) {
  std::u16string out;
  HostToAscii(AHost, out);
  return out;
}

std::u16string HostToUnicode(std::u16string_view AHost) {
  std::u16string out;
  HostToUnicode(AHost, out);
  return out;
}

} // namespace idna
