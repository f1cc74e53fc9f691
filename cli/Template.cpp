/*
 * Compiles a template into a flat list of pieces, then walks that list for each URL to build its
 * line. The constructor does the parsing and rejects bad templates, so rendering only switches on
 * each piece's kind. A value is picked first, then decoded, then written after its prefix unless
 * it is empty. Values are views, either of the parsed URL or of the renderer's buffers, which the
 * next piece may overwrite.
 */
#include "cli/Template.h"

#include <CLI/CLI.hpp>

#include "cli/Suggest.h"
#include "idna/Idna.h"
#include "listing/ParentURL.h"
#include "rtl/Utf.h"
#include "uri/Component.h"
#include "uri/Query.h"

namespace urlkit {

namespace {

using IdURI::FindField;
using IdURI::ForEachQueryPair;
using IdURI::Fragment;
using IdURI::kFields;
using IdURI::TField;
using TKind = TTemplate::TKind;
using TPiece = TTemplate::TPiece;

// Being noreturn, it can end CompilePlaceholder, which has no value to return there.
[[noreturn]] void BadTemplate(const std::string& AMsg) { throw CLI::ValidationError("TEMPLATE", AMsg); }

// The placeholders without an argument, beside the fields.
struct TNamed {
  std::string_view Name;
  TKind What;
};
constexpr TNamed kNamed[] = {
    {"url", TKind::Url},
    {"url:noquery", TKind::UrlNoQuery},
    {"parent", TKind::Parent},
    {"fragment", TKind::Fragment},
    {"authority", TKind::Authority},
    {"origin", TKind::Origin},
    {"domain", TKind::Domain},
    {"tld", TKind::Tld},
    {"host:ascii", TKind::HostAscii},
    {"host:unicode", TKind::HostUnicode},
};
// And those with one, after the ":" of their head.
constexpr TNamed kWithArgument[] = {
    {"query:", TKind::Query},
    {"query-all:", TKind::QueryAll},
    {"segment:", TKind::Segment},
};
// CompilePlaceholder picks these by index: 0 must stay the percent decoder and 1 the form decoder.
constexpr std::string_view kDecoders[] = {"decoded:", "form:"};

// Letters and digits are left out so that a name's first character is not taken for a prefix. OR
// with 0x20 folds upper case onto lower. A byte of a multi-byte UTF-8 character fails the range
// test whether char is signed or not.
bool IsPrefix(char AChar) noexcept {
  return AChar == ' ' || (AChar > ' ' && AChar < 0x7F && AChar != '{' && AChar != '}' &&
                          !(AChar >= '0' && AChar <= '9') && !((AChar | 0x20) >= 'a' && (AChar | 0x20) <= 'z'));
}

// The known placeholder nearest to the unknown name AName (prefix and
// decoder taken off), as a hint; empty when none is near.
std::string Hint(std::string_view AName) {
  std::vector<std::string> names;
  for (const TField& f : kFields) names.emplace_back(f.Name);
  for (const TNamed& n : kNamed) names.emplace_back(n.Name);
  // A mistyped head keeps its argument: {qurey:q} is near {query:q}, and a
  // mistyped decoder its name: {decode:host} is near {decoded:host}.
  const std::size_t colon = AName.find(':');
  // The same argument is put on both sides, so it costs no edits, yet it counts toward the length
  // that sets NearestName's limit: "qurey:q" has 7 characters and may differ by 2.
  if (colon != std::string_view::npos) {
    const std::string_view argument = AName.substr(colon + 1);
    for (const TNamed& n : kWithArgument) names.push_back(std::string(n.Name).append(argument));
    for (std::string_view d : kDecoders) names.push_back(std::string(d).append(argument));
  }
  const std::optional<std::string> near = NearestName(AName, names);
  return near ? *near : std::string();
}

// "{segment:N}": a whole number other than 0, within an int.
int SegmentNumber(std::string_view AText, std::string_view APlaceholder) {
  std::string_view digits = AText;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative || (!digits.empty() && digits.front() == '+')) digits.remove_prefix(1);
  long long n = 0;
  // Nine digits give at most 999999999, which fits a 32-bit int. A sign has been taken off by now,
  // so "+2" is read as 2.
  bool ok = !digits.empty() && digits.size() <= 9;
  for (char c : digits) {
    ok = ok && c >= '0' && c <= '9';
    n = n * 10 + (c - '0');
  }
  if (!ok || n == 0)
    BadTemplate("{" + std::string(APlaceholder) + "} needs a segment number, 1 for the first, -1 for the last");
  return static_cast<int>(negative ? -n : n);
}

TPiece CompilePlaceholder(std::u16string_view AText) {
  const std::string whole = rtl::Utf16ToUtf8(AText);
  std::string_view name = whole;
  TPiece piece;
  if (!name.empty() && IsPrefix(name.front())) {
    piece.Prefix = static_cast<char16_t>(name.front());
    name.remove_prefix(1);
  }
  // 0 or 1; kept so that the hint below can put the prefix back.
  const std::size_t afterPrefix = whole.size() - name.size();
  if (name.starts_with(kDecoders[0])) {
    piece.Decode = TTemplate::TDecode::Percent;
    name.remove_prefix(kDecoders[0].size());
  } else if (name.starts_with(kDecoders[1])) {
    piece.Decode = TTemplate::TDecode::Form;
    name.remove_prefix(kDecoders[1].size());
  }
  // Names that match whole come first, fields before the rest; the heads with an argument are
  // tried last.
  if (const TField* f = FindField(name)) {
    piece.What = TKind::Field;
    piece.From = f;
    return piece;
  }
  for (const TNamed& n : kNamed) {
    if (name == n.Name) {
      piece.What = n.What;
      return piece;
    }
  }
  for (const TNamed& n : kWithArgument) {
    if (name.starts_with(n.Name)) {
      piece.What = n.What;
      // The argument is all that follows the head, further colons included: {query:a:b} looks for
      // the key "a:b". Its conversion back to UTF-16 has a result because the constructor has
      // already refused invalid UTF-8.
      const std::string_view argument = name.substr(n.Name.size());
      if (n.What == TKind::Segment) piece.Segment = SegmentNumber(argument, whole);
      else piece.Text = *rtl::Utf8ToUtf16(argument);
      return piece;
    }
  }
  std::string message = "unknown placeholder {" + whole + "}";
  const std::string near = Hint(name);
  if (!near.empty()) {
    // What lies between prefix and name is the decoder. In "?decoded:hots", 13 characters less 1
    // and 4 leave the 8 of "decoded:", so the hint reads {?decoded:host}.
    const std::string_view decoder(whole.data() + afterPrefix, whole.size() - afterPrefix - name.size());
    message += "; did you mean {" + whole.substr(0, afterPrefix) + std::string(decoder) + near + "}?";
  }
  BadTemplate(message);
}

} // namespace

TTemplate::TTemplate(std::string_view ATemplate) {
  const std::optional<std::u16string> text = rtl::Utf8ToUtf16(ATemplate);
  if (!text) BadTemplate("invalid UTF-8");
  std::u16string literal;
  // Called before each placeholder and at the end, so pieces keep the template's order. The clear
  // is needed because a moved-from string has no specified content.
  auto endLiteral = [&] {
    if (!literal.empty()) FPieces.push_back({TKind::Text, TDecode::None, 0, 0, std::move(literal)});
    literal.clear();
  };
  const std::u16string_view t = *text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    // Doubled braces are tested before single ones: "{{{host}}}" gives a literal "{", the
    // placeholder host, and a literal "}".
    if ((c == u'{' || c == u'}') && i + 1 < t.size() && t[i + 1] == c) {
      literal.push_back(c);
      ++i;
    } else if (c == u'{') {
      // The first "}" closes the placeholder, so a query key cannot contain one.
      const std::size_t close = t.find(u'}', i + 1);
      if (close == std::u16string_view::npos)
        BadTemplate("unbalanced \"{\" at character " + std::to_string(i + 1) + " (write \"{{\" for a brace)");
      endLiteral();
      FPieces.push_back(CompilePlaceholder(t.substr(i + 1, close - i - 1)));
      FNeedsSuffixList = FNeedsSuffixList || FPieces.back().What == TKind::Domain || FPieces.back().What == TKind::Tld;
      i = close;
    } else if (c == u'}') {
      BadTemplate("unbalanced \"}\" at character " + std::to_string(i + 1) + " (write \"}}\" for a brace)");
    } else {
      literal.push_back(c);
    }
  }
  endLiteral();
}

namespace {

// The host as a URL writes it: in brackets when it was given in them.
void AppendHost(std::u16string& AOut, const IdURI::TIdURI& AURI) {
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  if (AURI.IPVersion() == IdURI::Id_IPv6) AOut.append(1, u'[').append(AURI.Host()).push_back(u']');
  else AOut.append(AURI.Host());
}

void AppendPort(std::u16string& AOut, const IdURI::TIdURI& AURI) {
  if (!AURI.Port().empty()) AOut.append(1, u':').append(AURI.Port());
}

// The path segments: the pieces of Path between its "/"s (none before a
// leading "/"), then the document when there is one.
void Segments(const IdURI::TIdURI& AURI, std::vector<std::u16string_view>& AOut) {
  AOut.clear();
  std::u16string_view path = AURI.Path();
  if (!path.empty() && path.front() == u'/') path.remove_prefix(1);
  // Path "/a//b/" with document "c.htm" gives "a", "", "b", "c.htm": an empty piece between
  // slashes counts, one after the last slash does not. The views point into AURI's strings.
  while (!path.empty()) {
    const std::size_t slash = path.find(u'/');
    AOut.push_back(path.substr(0, slash));
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  }
  if (!AURI.Document().empty()) AOut.push_back(AURI.Document());
}

} // namespace

// When a value throws, ALine holds just the pieces before it, so the caller must not write it out.
void TRenderer::Render(const IdURI::TIdURI& AURI, std::u16string_view AText, std::u16string& ALine) {
  ALine.clear();
  for (const TPiece& piece : FTemplate->Pieces()) {
    std::u16string_view value;
    switch (piece.What) {
    // Literal text skips the decoding and prefix steps below.
    case TKind::Text: ALine += piece.Text; continue;
    case TKind::Field: value = (AURI.*piece.From->Get)(); break;
    // Stored in FValue first, as a view of the returned temporary would dangle.
    case TKind::Url: value = FValue = AURI.GetFullURI(); break;
    case TKind::UrlNoQuery:
      // Composition ends in "?" and the parameters when there are any.
      FValue = AURI.GetFullURI({IdURI::ofAuthInfo});
      value =
          std::u16string_view(FValue).substr(0, FValue.size() - (AURI.Params().empty() ? 0 : AURI.Params().size() + 1));
      break;
    case TKind::Parent: value = FValue = GetParentURL(rtl::Trim(AText), true); break;
    case TKind::Fragment: value = Fragment(AURI); break;
    case TKind::Query: {
      bool found = false;
      ForEachQueryPair(AURI.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
        // The callback cannot stop the walk, so found makes the first match win, even when its
        // value is empty.
        if (found || AKey != piece.Text) return;
        value = AValue;
        found = true;
      });
      break;
    }
    case TKind::QueryAll: {
      FValue.clear();
      bool found = false;
      ForEachQueryPair(AURI.Params(), [&](std::u16string_view AKey, std::u16string_view AValue) {
        if (AKey != piece.Text) return;
        // The separator depends on found and not on FValue being empty: "a=&a=x" gives " x", which
        // keeps the place of the empty value.
        if (found) FValue.push_back(u' ');
        FValue += AValue;
        found = true;
      });
      value = FValue;
      break;
    }
    case TKind::Authority:
      FValue.clear();
      // A password is written only along with a username.
      if (!AURI.Username().empty()) {
        FValue += AURI.Username();
        if (!AURI.Password().empty()) FValue.append(1, u':').append(AURI.Password());
        FValue.push_back(u'@');
      }
      AppendHost(FValue, AURI);
      AppendPort(FValue, AURI);
      value = FValue;
      break;
    case TKind::Origin:
      FValue.clear();
      // Without a protocol or a host the value stays empty, and so its prefix is dropped too.
      if (!AURI.Protocol().empty() && !AURI.Host().empty()) {
        FValue.append(AURI.Protocol()).append(u"://");
        AppendHost(FValue, AURI);
        AppendPort(FValue, AURI);
      }
      value = FValue;
      break;
    case TKind::Segment: {
      Segments(AURI, FSegments);
      const long long n = static_cast<long long>(FSegments.size());
      // Signed, since it can fall below 0. With 3 segments, 1 gives index 0, -1 gives 2, and 4 or
      // -4 is out of range and leaves the value empty.
      const long long at = piece.Segment > 0 ? piece.Segment - 1 : n + piece.Segment;
      if (at >= 0 && at < n) value = FSegments[static_cast<std::size_t>(at)];
      break;
    }
    case TKind::Domain: value = FTemplate->SuffixList()->RegistrableDomain(AURI.Host()); break;
    case TKind::Tld: value = FTemplate->SuffixList()->PublicSuffix(AURI.Host()); break;
    case TKind::HostAscii:
      idna::HostToAscii(AURI.Host(), FValue);
      value = FValue;
      break;
    case TKind::HostUnicode:
      idna::HostToUnicode(AURI.Host(), FValue);
      value = FValue;
      break;
    }
    // Decoded into a second buffer because value may be a view of FValue.
    if (piece.Decode == TTemplate::TDecode::Percent) {
      IdURI::TIdURI::URLDecode(value, FDecoded);
      value = FDecoded;
    } else if (piece.Decode == TTemplate::TDecode::Form) {
      IdURI::FormDecode(value, FDecoded);
      value = FDecoded;
    }
    // Tested after decoding, so the prefix depends on the text that would really be written.
    if (value.empty()) continue;
    if (piece.Prefix != 0) ALine.push_back(piece.Prefix);
    ALine += value;
  }
}

} // namespace urlkit
