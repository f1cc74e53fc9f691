// get's templates: compiled once per run, then rendered for each URL by a
// renderer of each worker's own.
//
//   "{protocol}://{host}{:port}{path}"  for http://h:81/a/b.htm  "http://h:81/a/"
//                                       for http://h/a/b.htm     "http://h/a/"
//
// A placeholder is "{" [PREFIX] [DECODER] NAME "}":
//   - PREFIX, one character: a space or ASCII punctuation other than the
//     braces (!"#$%&'()*+,-./:;<=>?@[\]^_`|~). It is written before the
//     value when the value is not empty, and not at all when it is, so
//     "{:port}" gives ":81" or nothing, "{?params}" "?q=1" or nothing.
//   - DECODER: "decoded:" percent-decodes the value as decode does;
//     "form:" reads it as an HTML form sends it, "+" as a space, then
//     decodes it.
//   - NAME: a field (protocol username password host port path document
//     params bookmark), url, url:noquery, parent, fragment, authority, origin,
//     query:KEY, query-all:KEY, segment:N, domain, tld, host:ascii,
//     host:unicode (see the get command's help for each).
// "{{" and "}}" write braces. Everything else is literal text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "psl/PublicSuffix.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"

namespace urlkit {

class TTemplate {
public:
  // Compiles ATemplate (UTF-8). Throws CLI::ValidationError("TEMPLATE", ...)
  // for a brace left open or alone, a placeholder it does not know (with
  // the nearest known one as a hint), a segment number that is no whole
  // number or 0, and text that is not UTF-8.
  explicit TTemplate(std::string_view ATemplate);

  // Whether a placeholder reads the Public Suffix List ({domain}, {tld}):
  // then SetSuffixList must be called before the first Render.
  bool NeedsSuffixList() const noexcept { return FNeedsSuffixList; }
  void SetSuffixList(std::shared_ptr<const psl::TPublicSuffixList> AList) { FSuffixList = std::move(AList); }

  enum class TKind : std::uint8_t {
    Text,
    Field,
    Url,
    UrlNoQuery,
    Parent,
    Fragment,
    Query,
    QueryAll,
    Authority,
    Origin,
    Segment,
    Domain,
    Tld,
    HostAscii,
    HostUnicode,
  };
  enum class TDecode : std::uint8_t { None, Percent, Form };
  // One piece: literal text, or a placeholder.
  struct TPiece {
    TKind What = TKind::Text;
    TDecode Decode = TDecode::None;
    char16_t Prefix = 0; // written before a value that is not empty; 0 for none
    int Segment = 0;     // segment:N, N counted from 1, or back from -1
    std::u16string Text; // the literal, or the key of a query placeholder
    const IdURI::TField* From = nullptr;
  };
  const std::vector<TPiece>& Pieces() const noexcept { return FPieces; }
  const psl::TPublicSuffixList* SuffixList() const noexcept { return FSuffixList.get(); }

private:
  std::vector<TPiece> FPieces;
  bool FNeedsSuffixList = false;
  std::shared_ptr<const psl::TPublicSuffixList> FSuffixList;
};

// Renders a template for URL after URL. Keeps its buffers from one URL to
// the next, so one belongs to one thread; many may share the template.
class TRenderer {
public:
  explicit TRenderer(std::shared_ptr<const TTemplate> ATemplate) : FTemplate(std::move(ATemplate)) {}

  // The template for AURI, parsed from AText, into ALine (replaced). Throws
  // rtl::Exception for a value that cannot be given: {url} and
  // {url:noquery} without protocol or host (EIdURIException), a host that
  // {host:ascii} or {host:unicode} cannot convert (idna::EIdna).
  void Render(const IdURI::TIdURI& AURI, std::u16string_view AText, std::u16string& ALine);

private:
  std::shared_ptr<const TTemplate> FTemplate;
  std::u16string FValue, FDecoded;
  std::vector<std::u16string_view> FSegments;
};

} // namespace urlkit
