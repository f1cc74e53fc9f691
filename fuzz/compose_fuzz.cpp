// Composition throws only EIdURIException, with the protocol message when
// the protocol is empty and the host message when only the host is, and
// otherwise writes the fields as the reference concatenation does. Reading
// URI stores the full text, or leaves the stored text alone when it throws.
// URLEncode, which composes too, throws only those two and the encoders'
// invalid-argument error. What the checked composition of urlkit and the
// Python package accepts is the plain composition, and parsed again gives
// the same protocol, user information, host, port, and path and document.
//
// Input: one byte, then UTF-16 text. Bits 0 and 1 of the byte are the
// optional fields; with bit 2 clear the text is parsed, with it set the
// text holds the nine fields themselves, separated by "|", so that
// compositions no parse can produce come up too, and bit 3 makes such a
// record's host IPv6.
#include <array>
#include <exception>
#include <string>

#include "fuzz/FuzzText.h"
#include "fuzz/Probe.h"
#include "fuzz/Reference.h"
#include "rtl/Exception.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"

namespace {

using namespace IdURI;
using fuzz::Check;

constexpr std::u16string_view kNoProtocol = u"プロトコル フィールドが空です";
constexpr std::u16string_view kNoHost = u"ホスト フィールドが空です";

using fuzz::Probe;

std::array<std::u16string, 9> Fields(const TIdURI& u) {
  return {u.Protocol(), u.Username(), u.Password(), u.Host(),    u.Port(),
          u.Path(),     u.Document(), u.Params(),   u.Bookmark()};
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

std::u16string PathAndParams(const TIdURI& u) {
  std::u16string s = u.Path() + u.Document();
  if (!u.Params().empty()) s += u"?" + u.Params();
  return s;
}

// The message the composition of u must fail with, or empty when it must
// not fail.
std::u16string_view ExpectedError(const TIdURI& u) {
  if (u.Protocol().empty()) return kNoProtocol;
  if (u.Host().empty()) return kNoHost;
  return {};
}

std::u16string Composed(const TIdURI& u, TIdURIOptionalFieldsSet AOptional) {
  std::u16string s = u.Protocol() + u"://";
  if (AOptional.Contains(ofAuthInfo) && !u.Username().empty()) {
    s += u.Username();
    if (!u.Password().empty()) s += u":" + u.Password();
    s += u"@";
  }
  if (u.IPVersion() == Id_IPv6 && u.Host().front() != u'[') s += u"[" + u.Host() + u"]";
  else s += u.Host();
  bool isDefault = false;
  for (const auto& [protocol, port] : {std::pair{u"HTTP", u"80"}, {u"HTTPS", u"443"}, {u"FTP", u"21"}})
    if (SameTextAscii(u.Protocol(), protocol)) {
      isDefault = u.Port() == port;
      break;
    }
  if (!u.Port().empty() && !isDefault) s += u":" + u.Port();
  s += PathAndParams(u);
  if (AOptional.Contains(ofBookmark) && !u.Bookmark().empty()) s += u"#" + u.Bookmark();
  return s;
}

// Runs AStep; true when it returned, false when it threw EIdURIException
// with the message AMessage. Anything else fails.
template <class F>
bool Returns(F AStep, std::u16string_view AExpected, const std::u16string& text, const char* AWhat) {
  try {
    AStep();
  } catch (const EIdURIException& e) {
    Check(!AExpected.empty(), AWhat, text, "threw EIdURIException for a composable record");
    Check(e.Message() == AExpected, AWhat, text, std::string("EIdURIException with another message: ") + e.what());
    return false;
  } catch (const std::exception& e) {
    fuzz::Fail(AWhat, text, std::string("threw something other than EIdURIException: ") + e.what());
  } catch (...) {
    fuzz::Fail(AWhat, text, "threw a non-standard exception");
  }
  Check(AExpected.empty(), AWhat, text, "returned although a field is missing");
  return true;
}

void CheckRecord(Probe& u, TIdURIOptionalFieldsSet AOptional, const std::u16string& text) {
  const auto fields = Fields(u);
  const std::u16string_view error = ExpectedError(u);

  Check(u.GetPathAndParams() == PathAndParams(u), "GetPathAndParams", text);

  std::u16string got;
  if (Returns([&] { got = u.GetFullURI(AOptional); }, error, text, "GetFullURI"))
    Check(got == Composed(u, AOptional), "GetFullURI differs from the reference", text, fuzz::Show(got));

  const std::u16string before = u.Stored();
  if (Returns([&] { got = u.URI(); }, error, text, "reading URI")) {
    Check(got == Composed(u, {}), "URI differs from the reference", text, fuzz::Show(got));
    Check(u.Stored() == Composed(u, {ofAuthInfo, ofBookmark}), "URI stored another full text", text);
  } else {
    Check(u.Stored() == before, "a failed URI read changed the stored text", text);
  }
  Check(Fields(u) == fields, "composition changed a field", text);
}

// What a composition accepted by ComposeChecked reads back as.
void CheckComposeChecked(const TIdURI& u, TIdURIOptionalFieldsSet AOptional, const std::u16string& text) {
  std::u16string got;
  try {
    got = IdURI::ComposeChecked(u, AOptional);
  } catch (const EIdURIException& e) {
    const std::u16string_view expected = ExpectedError(u);
    Check(expected.empty() || e.Message() == expected, "ComposeChecked's message for a missing field", text, e.what());
    return;
  } catch (const std::exception& e) {
    fuzz::Fail("ComposeChecked threw something other than EIdURIException", text, e.what());
  }
  Check(ExpectedError(u).empty(), "ComposeChecked composed without protocol or host", text);
  Check(got == u.GetFullURI(AOptional), "ComposeChecked differs from GetFullURI", text, fuzz::Show(got));

  const TIdURI back(got);
  const bool auth = AOptional.Contains(ofAuthInfo) && !u.Username().empty();
  std::u16string_view host = u.Host();
  const bool brackets = u.IPVersion() == Id_IPv6 || host.front() == u'[';
  if (host.front() == u'[') host = host.substr(1, host.size() - 2);
  bool isDefault = false;
  for (const auto& [protocol, port] : {std::pair{u"HTTP", u"80"}, {u"HTTPS", u"443"}, {u"FTP", u"21"}})
    if (SameTextAscii(u.Protocol(), protocol)) isDefault = u.Port() == port;
  std::u16string path = u.Path() + u.Document();
  if (path.empty()) path = u"/";
  auto differs = [&](const char* AField) { fuzz::Fail(AField, text, fuzz::Show(got)); };
  if (back.Protocol() != u.Protocol()) differs("ComposeChecked's URL reads back with another protocol");
  if (back.Username() != (auth ? u.Username() : u"") || back.Password() != (auth ? u.Password() : u""))
    differs("ComposeChecked's URL reads back with other user information");
  if (back.Host() != host || (back.IPVersion() == Id_IPv6) != brackets)
    differs("ComposeChecked's URL reads back with another host");
  if (back.Port() != (isDefault ? u"" : u.Port())) differs("ComposeChecked's URL reads back with another port");
  if (back.Path() + back.Document() != path) differs("ComposeChecked's URL reads back with another path");
}

void CheckURLEncode(const std::u16string& text) {
  const Probe parsed(text);
  bool lone = false;
  for (const std::u16string* f : {&parsed.Path(), &parsed.Document(), &parsed.Params()})
    lone |= fuzz::FirstLoneSurrogate(*f) != std::u16string::npos;
  std::u16string got;
  try {
    got = TIdURI::URLEncode(text);
  } catch (const rtl::EArgumentException&) {
    Check(lone, "URLEncode threw the invalid-argument error without a lone surrogate", text);
    return;
  } catch (const EIdURIException& e) {
    Check(!lone, "URLEncode composed before encoding", text);
    Check(e.Message() == ExpectedError(parsed) && !ExpectedError(parsed).empty(), "URLEncode's message", text,
          e.what());
    return;
  } catch (const std::exception& e) {
    fuzz::Fail("URLEncode threw something else", text, e.what());
  } catch (...) {
    fuzz::Fail("URLEncode threw a non-standard exception", text);
  }
  Check(!lone && ExpectedError(parsed).empty(), "URLEncode returned for a record it cannot encode", text);
  Probe encoded(text);
  encoded.SetPath(fuzz::Encoded(parsed.Path(), fuzz::kPathRule));
  encoded.SetDocument(fuzz::Encoded(parsed.Document(), fuzz::kPathRule));
  encoded.SetParams(fuzz::Encoded(parsed.Params(), fuzz::kParamsRule));
  Check(got == Composed(encoded, {}), "URLEncode differs from the reference", text, fuzz::Show(got));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize == 0) return 0;
  const auto optional = TIdURIOptionalFieldsSet::FromBits(AData[0] & 3u);
  const bool byHand = (AData[0] & 4u) != 0, ipv6 = (AData[0] & 8u) != 0;
  const std::u16string text = fuzz::TextFromBytes(AData + 1, ASize - 1);

  Probe u;
  if (byHand) {
    std::u16string_view rest = text;
    void (TIdURI::*setters[])(std::u16string_view) = {&TIdURI::SetProtocol, &TIdURI::SetUsername, &TIdURI::SetPassword,
                                                      &TIdURI::SetHost,     &TIdURI::SetPort,     &TIdURI::SetPath,
                                                      &TIdURI::SetDocument, &TIdURI::SetParams,   &TIdURI::SetBookmark};
    for (auto set : setters) {
      const std::size_t bar = rest.find(u'|');
      (u.*set)(rest.substr(0, bar));
      rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
    }
    if (ipv6) u.SetIPVersion(Id_IPv6);
  } else {
    u.SetURI(text);
    CheckURLEncode(text);
  }
  CheckRecord(u, optional, text);
  CheckComposeChecked(u, optional, text);
  return 0;
}
