// Composition: the fields of a TIdURI back into URL text.
#include "uri/IdURI.h"

namespace IdURI {

namespace {

struct TDefaultPort {
  std::u16string_view Protocol; // upper case
  std::u16string_view Port;
};

// Looked up in this order; ports are compared as text, never as numbers.
constexpr TDefaultPort kDefaultPorts[] = {
    {u"HTTP", u"80"},
    {u"HTTPS", u"443"},
    {u"FTP", u"21"},
};

// Whole-text comparison ignoring ASCII letter case; AUpper is upper case.
bool SameTextAscii(std::u16string_view AText, std::u16string_view AUpper) noexcept {
  if (AText.size() != AUpper.size()) return false;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    char16_t c = AText[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
    if (c != AUpper[i]) return false;
  }
  return true;
}

bool IsDefaultPort(std::u16string_view AProtocol, std::u16string_view APort) noexcept {
  for (const TDefaultPort& row : kDefaultPorts)
    if (SameTextAscii(AProtocol, row.Protocol)) return APort == row.Port;
  return false;
}

} // namespace

std::u16string TIdURI::GetFullURI(TIdURIOptionalFieldsSet AOptionalFields) const {
  if (FProtocol.empty()) EIdURIException::Toss(u"プロトコル フィールドが空です");
  if (FHost.empty()) EIdURIException::Toss(u"ホスト フィールドが空です");

  const bool auth = AOptionalFields.Contains(ofAuthInfo) && !FUserName.empty();
  const bool password = auth && !FPassword.empty();
  const bool port = !FPort.empty() && !IsDefaultPort(FProtocol, FPort);
  const bool params = !FParams.empty();
  const bool bookmark = AOptionalFields.Contains(ofBookmark) && !FBookmark.empty();
  // An IPv6 host without its brackets would read back as host and port;
  // one stored with them by hand is written as it stands.
  const bool brackets = FIPVersion == Id_IPv6 && FHost.front() != u'[';

  // Sized once, then written through a pointer: cheaper than appends,
  // which test the capacity each time.
  std::size_t size = FProtocol.size() + 3 + FHost.size() + Fpath.size() + FDocument.size();
  if (brackets) size += 2;
  if (auth) size += FUserName.size() + 1;
  if (password) size += 1 + FPassword.size();
  if (port) size += 1 + FPort.size();
  if (params) size += 1 + FParams.size();
  if (bookmark) size += 1 + FBookmark.size();

  std::u16string result(size, u'\0');
  char16_t* w = result.data();
  auto put = [&w](std::u16string_view AText) {
    std::char_traits<char16_t>::copy(w, AText.data(), AText.size());
    w += AText.size();
  };
  put(FProtocol);
  put(u"://");
  if (auth) {
    put(FUserName);
    if (password) {
      *w++ = u':';
      put(FPassword);
    }
    *w++ = u'@';
  }
  if (brackets) *w++ = u'[';
  put(FHost);
  if (brackets) *w++ = u']';
  if (port) {
    *w++ = u':';
    put(FPort);
  }
  put(Fpath);
  put(FDocument);
  if (params) {
    *w++ = u'?';
    put(FParams);
  }
  if (bookmark) {
    *w++ = u'#';
    put(FBookmark);
  }
  return result;
}

std::u16string TIdURI::GetPathAndParams() const {
  std::u16string result;
  result.reserve(Fpath.size() + FDocument.size() + (FParams.empty() ? 0 : 1 + FParams.size()));
  result.append(Fpath).append(FDocument);
  if (!FParams.empty()) result.append(1, u'?').append(FParams);
  return result;
}

std::u16string TIdURI::URI() {
  // Composed into a local first, so that FURI stays as it was if this throws.
  std::u16string full = GetFullURI({ofAuthInfo, ofBookmark});
  std::u16string result = GetFullURI({});
  FURI = std::move(full);
  return result;
}

} // namespace IdURI
