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

// The composition of AFields (a record, or a split seen through
// TSplitFields: one text of the rules for both, and a record's fields read
// straight from it), written into AMake(length), a new text of that length
// or a text made that long, which is returned. Throws for an empty
// protocol or host.
template <class TFields, class TMake>
decltype(auto) Compose(const TFields& AFields, TIdURIOptionalFieldsSet AOptionalFields, TMake&& AMake) {
  if (AFields.Protocol().empty())
    EIdURIException::Toss(rtl::TErrorCode::ProtocolEmpty, u"プロトコル フィールドが空です", u"empty protocol");
  if (AFields.Host().empty())
    EIdURIException::Toss(rtl::TErrorCode::HostEmpty, u"ホスト フィールドが空です", u"empty host");

  const bool auth = AOptionalFields.Contains(ofAuthInfo) && !AFields.Username().empty();
  const bool password = auth && !AFields.Password().empty();
  const bool port = !AFields.Port().empty() && !IsDefaultPort(AFields.Protocol(), AFields.Port());
  const bool params = !AFields.Params().empty();
  const bool bookmark = AOptionalFields.Contains(ofBookmark) && !AFields.Bookmark().empty();
  // An IPv6 host without its brackets would read back as host and port;
  // one stored with them by hand is written as it stands.
  const bool brackets = AFields.IPVersion() == Id_IPv6 && AFields.Host().front() != u'[';

  // Sized once, then written through a pointer: cheaper than appends,
  // which test the capacity each time.
  std::size_t size =
      AFields.Protocol().size() + 3 + AFields.Host().size() + AFields.Path().size() + AFields.Document().size();
  if (brackets) size += 2;
  if (auth) size += AFields.Username().size() + 1;
  if (password) size += 1 + AFields.Password().size();
  if (port) size += 1 + AFields.Port().size();
  if (params) size += 1 + AFields.Params().size();
  if (bookmark) size += 1 + AFields.Bookmark().size();

  decltype(auto) out = AMake(size);
  char16_t* w = out.data();
  auto put = [&w](std::u16string_view AText) {
    std::char_traits<char16_t>::copy(w, AText.data(), AText.size());
    w += AText.size();
  };
  put(AFields.Protocol());
  put(u"://");
  if (auth) {
    put(AFields.Username());
    if (password) {
      *w++ = u':';
      put(AFields.Password());
    }
    *w++ = u'@';
  }
  if (brackets) *w++ = u'[';
  put(AFields.Host());
  if (brackets) *w++ = u']';
  if (port) {
    *w++ = u':';
    put(AFields.Port());
  }
  put(AFields.Path());
  put(AFields.Document());
  if (params) {
    *w++ = u'?';
    put(AFields.Params());
  }
  if (bookmark) {
    *w++ = u'#';
    put(AFields.Bookmark());
  }
  return out;
}

// A split's views through the accessors of a record.
struct TSplitFields {
  const TIdURISplit& F;
  std::u16string_view Protocol() const noexcept { return F.Protocol; }
  std::u16string_view Username() const noexcept { return F.Username; }
  std::u16string_view Password() const noexcept { return F.Password; }
  std::u16string_view Host() const noexcept { return F.Host; }
  std::u16string_view Port() const noexcept { return F.Port; }
  std::u16string_view Path() const noexcept { return F.Path; }
  std::u16string_view Document() const noexcept { return F.Document; }
  std::u16string_view Params() const noexcept { return F.Params; }
  std::u16string_view Bookmark() const noexcept { return F.Bookmark; }
  TIdIPVersion IPVersion() const noexcept { return F.IPVersion; }
};

} // namespace

std::u16string TIdURI::GetFullURI(TIdURIOptionalFieldsSet AOptionalFields) const {
  return Compose(*this, AOptionalFields, [](std::size_t ASize) { return std::u16string(ASize, u'\0'); });
}

void TIdURI::GetFullURI(const TIdURISplit& AFields, TIdURIOptionalFieldsSet AOptionalFields, std::u16string& AOut) {
  Compose(TSplitFields{AFields}, AOptionalFields, [&AOut](std::size_t ASize) -> std::u16string& {
    AOut.resize(ASize);
    return AOut;
  });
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
