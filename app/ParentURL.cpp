#include "app/ParentURL.h"

#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace {

// The parent of the text AURL (of ALength code units) that AURI holds
// parsed, written into AOut; empty AOut when there is none. AOut is built
// once at its final size, from the fields themselves: path and document
// are read as one text without joining them first.
void ParentInto(const IdURI::TIdURI& AURI, std::size_t ALength, bool AWithTrailingSlash, std::u16string& AOut) {
  AOut.clear();
  // base: the server as written, so that the parent names the same one;
  // an IPv6 host without its brackets would read back as host and port.
  const std::u16string& protocol = AURI.Protocol();
  const std::u16string& host = AURI.Host();
  const std::u16string& port = AURI.Port();
  const bool brackets = AURI.IPVersion() == IdURI::Id_IPv6;
  const std::size_t baseLength =
      protocol.size() + 3 + host.size() + (brackets ? 2 : 0) + (port.empty() ? 0 : port.size() + 1);
  // http://host/ is one code unit longer than http://host and has no parent.
  if (baseLength + 1 >= ALength) return;

  // path = Path + Document, of which one trailing "/" is dropped.
  const std::u16string_view path = AURI.Path();
  const std::u16string_view document = AURI.Document();
  std::size_t length = path.size() + document.size();
  if (length > 0 && (document.empty() ? path.back() : document.back()) == u'/') --length;

  // The last "/" of the first `length` code units of path + document.
  std::size_t slash = std::u16string_view::npos;
  if (length > path.size()) {
    const std::size_t at = document.substr(0, length - path.size()).rfind(u'/');
    if (at != std::u16string_view::npos) slash = path.size() + at;
  }
  if (slash == std::u16string_view::npos) slash = path.substr(0, length).rfind(u'/');

  std::size_t keep = 0; // code units of path + document to keep
  if (slash != std::u16string_view::npos) keep = AWithTrailingSlash ? slash + 1 : slash;

  AOut.reserve(baseLength + keep);
  AOut.append(protocol).append(u"://");
  if (brackets) AOut.append(1, u'[').append(host).append(1, u']');
  else AOut.append(host);
  if (!port.empty()) AOut.append(1, u':').append(port);
  const std::size_t fromPath = std::min(keep, path.size());
  AOut.append(path.substr(0, fromPath)).append(document.substr(0, keep - fromPath));
}

} // namespace

std::u16string GetParentURL(std::u16string_view AURL, bool AWithTrailingSlash) {
  const IdURI::TIdURI uri(AURL); // freed on every path out
  std::u16string result;
  ParentInto(uri, AURL.size(), AWithTrailingSlash, result);
  return result;
}

void TParentLister::List(std::u16string_view AText, const std::function<void(std::u16string_view)>& AOnLine) {
  // Each step is GetParentURL(current, true). One record and one text
  // serve the whole listing: once parsed, the current text lives on in
  // the record's fields, so the next result is written over it; and the
  // results grow shorter (after at most one longer step for text without
  // "://"), so the first steps' buffers hold all later ones.
  std::u16string_view current = rtl::Trim(AText);
  for (;;) {
    FURI.SetURI(current); // every field anew: the empty text empties them all
    ParentInto(FURI, current.size(), true, FLine);
    if (FLine.empty()) return;
    AOnLine(FLine);
    current = FLine;
  }
}

void ListParentURLs(std::u16string_view AText, const std::function<void(std::u16string_view)>& AOnLine) {
  TParentLister().List(AText, AOnLine);
}

std::vector<std::u16string> ListParentURLs(std::u16string_view AText) {
  std::vector<std::u16string> lines;
  ListParentURLs(AText, [&](std::u16string_view ALine) { lines.emplace_back(ALine); });
  return lines;
}

EListingTooLong::EListingTooLong(std::size_t ALineLimit, std::size_t ALimit)
    : rtl::Exception(rtl::TErrorCode::ListingTooLong,
                     u"一覧が長すぎるため、途中で打ち切りました (1 行は " + rtl::Decimal(ALineLimit) +
                         u" 文字まで、全体で " + rtl::Decimal(ALimit) + u" 文字まで)",
                     u"the listing is too long and was cut short (at most " + rtl::Decimal(ALineLimit) +
                         u" characters a line, " + rtl::Decimal(ALimit) + u" in all)") {}

void ListParentURLsLimited(std::u16string_view AText, std::size_t ALineLimit, std::size_t ALimit,
                           const std::function<void(std::u16string_view)>& AOnLine) {
  std::size_t total = 0;
  // The throw leaves ListParentURLs before it computes the next parent,
  // so a stopped press costs no more than what it listed plus one step.
  ListParentURLs(AText, [&](std::u16string_view ALine) {
    if (ALine.size() > ALineLimit || ALine.size() + 2 > ALimit - total) throw EListingTooLong(ALineLimit, ALimit);
    total += ALine.size() + 2;
    AOnLine(ALine);
  });
}
