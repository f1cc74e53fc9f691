#include "uri/Fields.h"

#include <string>

#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace IdURI {

const std::array<TField, 9> kFields{{
    {"protocol", &TIdURI::Protocol, &TIdURI::SetProtocol},
    {"username", &TIdURI::Username, &TIdURI::SetUsername},
    {"password", &TIdURI::Password, &TIdURI::SetPassword},
    {"host", &TIdURI::Host, &TIdURI::SetHost},
    {"port", &TIdURI::Port, &TIdURI::SetPort},
    {"path", &TIdURI::Path, &TIdURI::SetPath},
    {"document", &TIdURI::Document, &TIdURI::SetDocument},
    {"params", &TIdURI::Params, &TIdURI::SetParams},
    {"bookmark", &TIdURI::Bookmark, &TIdURI::SetBookmark},
}};

const TField* FindField(std::string_view AName) noexcept {
  for (const TField& f : kFields)
    if (AName == f.Name) return &f;
  return nullptr;
}

const char* IPVersionName(IdURI::TIdIPVersion AVersion) noexcept {
  return AVersion == IdURI::Id_IPv6 ? "IPv6" : "IPv4";
}

namespace {

// What a record's key names: a field, ipVersion, or a key that a parse
// derives (Field and IPVersion both null). Throws for any other name.
struct TKey {
  const TField* Field = nullptr;
  bool IPVersion = false;
};

TKey FindKey(std::string_view AName) {
  if (const TField* f = FindField(AName)) return {f, false};
  if (AName == "ipVersion") return {nullptr, true};
  if (AName == "normalized" || AName == "query" || AName == "fragment") return {};
  throw rtl::EArgumentException(rtl::TErrorCode::UnknownField,
                                u"unknown field \"" + rtl::Utf8ToUtf16(AName).value_or(u"\uFFFD") + u"\"");
}

void Set(TIdURI& AURI, TKey AKey, std::u16string_view AValue) {
  if (AKey.Field != nullptr) {
    (AURI.*AKey.Field->Set)(AValue);
  } else if (AKey.IPVersion) {
    if (AValue != u"IPv4" && AValue != u"IPv6")
      throw rtl::EArgumentException(rtl::TErrorCode::BadIPVersion, u"ipVersion is neither \"IPv4\" nor \"IPv6\"");
    AURI.SetIPVersion(AValue == u"IPv6" ? Id_IPv6 : Id_IPv4);
  }
}

// The code for a refused field, by its name.
rtl::TErrorCode InvalidCode(std::string_view AField) noexcept {
  using rtl::TErrorCode;
  constexpr struct {
    std::string_view Field;
    TErrorCode Code;
  } kCodes[] = {
      {"protocol", TErrorCode::ProtocolInvalid}, {"username", TErrorCode::UsernameInvalid},
      {"password", TErrorCode::PasswordInvalid}, {"host", TErrorCode::HostInvalid},
      {"port", TErrorCode::PortInvalid},         {"path", TErrorCode::PathInvalid},
      {"document", TErrorCode::DocumentInvalid}, {"params", TErrorCode::ParamsInvalid},
      {"bookmark", TErrorCode::BookmarkInvalid},
  };
  for (const auto& row : kCodes)
    if (row.Field == AField) return row.Code;
  return TErrorCode::Unspecified;
}

[[noreturn]] void Refuse(std::string_view AField, std::string_view AWhy) {
  std::u16string message;
  for (const char c : AField) message.push_back(static_cast<char16_t>(c));
  message += u' ';
  for (const char c : AWhy) message.push_back(static_cast<char16_t>(c));
  IdURI::EIdURIException::Toss(InvalidCode(AField), message);
}

// Refuses a control character in AText, and any code unit of AUnits; a
// space among AUnits is named as one.
void RefuseAny(std::string_view AField, std::u16string_view AText, std::u16string_view AUnits) {
  for (const char16_t c : AText) {
    if (c < 0x20) Refuse(AField, "must not hold a control character");
    if (AUnits.find(c) == std::u16string_view::npos) continue;
    if (c == u' ') Refuse(AField, "must not hold a space");
    Refuse(AField, std::string("must not hold \"") + static_cast<char>(c) + '"');
  }
}

bool IsAsciiLetter(char16_t c) noexcept { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

} // namespace

void CheckHost(std::u16string_view AHost, bool ABrackets) {
  if (!ABrackets) {
    if (AHost.find(u':') != std::u16string_view::npos)
      Refuse("host", "must not hold \":\" (an IPv6 address needs ipVersion \"IPv6\")");
    RefuseAny("host", AHost, u"/?#\\@[] ");
    return;
  }
  if (AHost.front() == u'[') { // stored with its brackets, written as it stands
    if (AHost.size() < 2 || AHost.back() != u']') Refuse("host", "must end with \"]\" when it begins with \"[\"");
    AHost = AHost.substr(1, AHost.size() - 2);
  }
  if (AHost.empty()) Refuse("host", "must not be empty in brackets");
  RefuseAny("host", AHost, u"/?#\\@[] ");
}

void CheckPort(std::u16string_view APort) {
  for (const char16_t c : APort)
    if (!IsAsciiDigit(c)) Refuse("port", "must be digits");
}

void SetField(TIdURI& AURI, std::string_view AName, std::u16string_view AValue) { Set(AURI, FindKey(AName), AValue); }

void SetField(TIdURI& AURI, std::string_view AName, const std::function<std::u16string()>& AValue) {
  const TKey key = FindKey(AName);
  Set(AURI, key, AValue());
}

std::u16string ComposeChecked(const IdURI::TIdURI& AURI, IdURI::TIdURIOptionalFieldsSet AOptionalFields) {
  // An empty protocol or host: the library's own messages.
  if (AURI.Protocol().empty() || AURI.Host().empty()) return AURI.GetFullURI(AOptionalFields);

  const std::u16string_view protocol = AURI.Protocol();
  if (!IsAsciiLetter(protocol.front())) Refuse("protocol", "must start with a letter");
  for (const char16_t c : protocol)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
      Refuse("protocol", "must hold only letters, digits, \"+\", \"-\" and \".\"");

  // The user information ends at the last "@" before a "[", and an
  // authority at "/", "?", or "\" (read as "/"); a "#" starts a fragment.
  if (AOptionalFields.Contains(IdURI::ofAuthInfo) && !AURI.Username().empty()) {
    RefuseAny("username", AURI.Username(), u":/?#\\[");
    RefuseAny("password", AURI.Password(), u"/?#\\[");
  }
  CheckHost(AURI.Host(), AURI.IPVersion() == IdURI::Id_IPv6 || AURI.Host().front() == u'[');
  CheckPort(AURI.Port()); // GetFullURI leaves out only the default port, which is digits

  const std::u16string_view path = AURI.Path(), document = AURI.Document();
  if (!path.empty() && path.front() != u'/') Refuse("path", "must be empty or start with \"/\"");
  if (path.empty() && !document.empty() && document.front() != u'/')
    Refuse("document", "must start with \"/\" when the path is empty");
  RefuseAny("path", path, u"?#\\");
  RefuseAny("document", document, u"?#\\");
  RefuseAny("params", AURI.Params(), u"");

  // Without params, the parse looks for "/" and "#" in the bookmark as in
  // the path: a "/" would move it into the path, and with no path at all
  // the bookmark would join the host.
  if (AOptionalFields.Contains(IdURI::ofBookmark) && !AURI.Bookmark().empty()) {
    RefuseAny("bookmark", AURI.Bookmark(), u"");
    if (AURI.Params().empty()) {
      if (AURI.Bookmark().find(u'/') != std::u16string_view::npos)
        Refuse("bookmark", "must not hold \"/\" without params");
      if (path.empty() && document.empty()) Refuse("path", "must not be empty before a bookmark without params");
    }
  }
  return AURI.GetFullURI(AOptionalFields);
}

} // namespace IdURI
