#include "listing/ParentURL.h"

#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace {

using IdURI::TIdURI;
using IdURI::TIdURISplit;

// The code units of the first AN at AText up to and including the last
// "/" among them; 0 without one.
std::size_t UpToLastSlash(const char16_t* AText, std::size_t AN) noexcept {
  while (AN > 0 && AText[AN - 1] != u'/') --AN;
  return AN;
}

// Where the parent of a split URL stands: its server (protocol, "://",
// host, in brackets when IPv6, and ":" port when there is one), then the
// first Keep code units of path + document. Found means there is one.
struct TParent {
  std::size_t Server = 0, Keep = 0;
  bool Found = false;
  std::size_t Length() const noexcept { return Server + Keep; }
};

// The parent of the text (of ALength code units) that AURI is the split of,
// by GetParentURL's rule.
TParent ParentOf(const TIdURISplit& AURI, std::size_t ALength, bool AWithTrailingSlash) noexcept {
  TParent parent;
  // The server as written, so that the parent names the same one; an IPv6
  // host without its brackets would read back as host and port.
  parent.Server = AURI.Protocol.size() + 3 + AURI.Host.size() + (AURI.IPVersion == IdURI::Id_IPv6 ? 2 : 0) +
                  (AURI.Port.empty() ? 0 : AURI.Port.size() + 1);
  // http://host/ is one code unit longer than http://host and has no parent.
  if (parent.Server + 1 >= ALength) return parent;
  parent.Found = true;

  // Of path + document, one trailing "/" is dropped, and the rest kept up
  // to its last "/". The parse leaves a path that is empty or ends with
  // "/", and a document that holds none (it is what follows the last): so
  // with a document that "/" ends the path, and without one it is the last
  // "/" of the path before its own last code unit.
  const std::u16string_view path = AURI.Path;
  std::size_t keep = 0; // up to and including that "/"
  if (!path.empty()) keep = AURI.Document.empty() ? UpToLastSlash(path.data(), path.size() - 1) : path.size();
  if (keep > 0) parent.Keep = AWithTrailingSlash ? keep : keep - 1;
  return parent;
}

// Whether AText, which AURI is the split of and which the split has
// normalized, begins with the parent's server as the parent writes it,
// with the path right after it (nothing dropped: no user information, no
// text around the brackets, no ":" without a port), so that the parent is
// the first AParent.Length() code units of AText. So it is for most URLs.
bool IsPrefix(const TIdURISplit& AURI, TParent AParent, std::u16string_view AText) noexcept {
  const char16_t* const start = AText.data();
  if (AURI.Protocol.data() != start) return false; // the relative form: "://" is not in the text
  const bool brackets = AURI.IPVersion == IdURI::Id_IPv6;
  // The host follows "://", or "://[", and "]" follows it.
  if (AURI.Host.data() != start + AURI.Protocol.size() + (brackets ? 4 : 3)) return false;
  const char16_t* serverEnd = AURI.Host.data() + AURI.Host.size() + (brackets ? 1 : 0);
  if (!AURI.Port.empty()) {
    if (AURI.Port.data() != serverEnd + 1) return false;
    serverEnd = AURI.Port.data() + AURI.Port.size();
  }
  // Path and document follow each other in the text, so only the path's
  // start counts; without a path to keep, neither does that.
  return AParent.Keep == 0 || AURI.Path.data() == serverEnd;
}

// Writes the parent into AOut.
void Write(const TIdURISplit& AURI, TParent AParent, std::u16string& AOut) {
  AOut.clear();
  if (!AParent.Found) return;
  AOut.reserve(AParent.Length());
  AOut.append(AURI.Protocol).append(u"://");
  if (AURI.IPVersion == IdURI::Id_IPv6) AOut.append(1, u'[').append(AURI.Host).append(1, u']');
  else AOut.append(AURI.Host);
  if (!AURI.Port.empty()) AOut.append(1, u':').append(AURI.Port);
  const std::size_t fromPath = std::min(AParent.Keep, AURI.Path.size());
  AOut.append(AURI.Path.substr(0, fromPath)).append(AURI.Document.substr(0, AParent.Keep - fromPath));
}

} // namespace

std::u16string GetParentURL(std::u16string_view AURL, bool AWithTrailingSlash) {
  std::u16string text(AURL); // the parse normalizes its text in place
  const TIdURISplit split = TIdURI::Split(text);
  std::u16string result;
  Write(split, ParentOf(split, AURL.size(), AWithTrailingSlash), result);
  return result;
}

void TParentLister::List(std::u16string_view AText, const std::function<void(std::u16string_view)>& AOnLine,
                         std::size_t AMaxLines) {
  // Each line is GetParentURL(the line before, true), the first that of
  // the trimmed text. Lines are parsed until one begins with its parent's
  // server as the parent writes it, with its path right after: for most
  // URLs the text itself, else the first line. Such a line, and each cut of
  // it back to a "/", parses to that server with the rest as its path, so
  // from there every parent is the line before cut back by GetParentURL's
  // own rule. (Only relative text, whose first line can hold what reads as
  // user information with a "#" before a backslash, may need more parses.)
  const std::u16string_view start = rtl::Trim(AText);
  FText.clear(); // and append: no aliasing test, no old contents to keep
  FText.append(start.data(), start.size());
  std::size_t server;
  std::size_t listed = 0;
  for (;;) {
    if (listed == AMaxLines) return;
    const std::size_t length = FText.size();
    const TIdURISplit split = TIdURI::Split(FText); // normalizes FText in place
    const TParent parent = ParentOf(split, length, true);
    if (!parent.Found) return;
    ++listed;
    if (IsPrefix(split, parent, FText)) {
      FText.resize(parent.Length());
      AOnLine(FText);
      server = parent.Server;
      break;
    }
    Write(split, parent, FLine);
    FText.swap(FLine);
    AOnLine(FText);
  }

  for (; listed < AMaxLines; ++listed) {
    // The guard: a line one code unit longer than its server has no parent.
    const std::size_t path = FText.size() - server;
    if (path < 2) return;
    // Drop one trailing "/", then keep up to the last "/" (none: the server).
    FText.resize(server + UpToLastSlash(FText.data() + server, path - (FText.back() == u'/')));
    AOnLine(FText);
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
