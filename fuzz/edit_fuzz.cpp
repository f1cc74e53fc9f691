// urlkit edit's steps on any text. The first byte picks the steps; the
// text after it is a keep pattern, a drop pattern and the URL, split at
// the first two LFs. Apply never throws (no host form: that is the
// platform's IDNA), and:
//   - a second run of the same steps changes nothing, unless pairs are
//     appended, the output ends in a blank, or --base resolves an output
//     left without a scheme anew;
//   - with --normalize the output is its own normal form;
//   - with query steps only, the scheme, authority, path and fragment are
//     those of the input, every pair left is a pair of the input (in its
//     order, unless sorted) or an appended one, kept by the patterns;
//   - a pattern of each character of a text escaped matches that text.
#include <algorithm>
#include <memory>
#include <vector>

#include "cli/Editor.h"
#include "fuzz/FuzzText.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace {

using Text = std::u16string_view;

std::vector<Text> Pieces(Text AQuery) {
  std::vector<Text> pieces;
  while (!AQuery.empty()) {
    const std::size_t amp = AQuery.find(u'&');
    if (amp != 0) pieces.push_back(AQuery.substr(0, amp));
    if (amp == Text::npos) break;
    AQuery.remove_prefix(amp + 1);
  }
  return pieces;
}

std::u16string Key(Text APiece) {
  std::u16string key;
  std::string bytes;
  urlkit::DecodeQueryKey(APiece.substr(0, APiece.find(u'=')), key, bytes);
  return key;
}

// Each character of AText with "\" before it.
std::u16string Escaped(Text AText) {
  std::u16string pattern;
  for (const char16_t c : AText) {
    if (!(c >= 0xDC00 && c <= 0xDFFF) || pattern.empty() || !(pattern.back() >= 0xD800 && pattern.back() <= 0xDBFF))
      pattern.push_back(u'\\');
    pattern.push_back(c);
  }
  return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  if (ASize == 0) return 0;
  const unsigned steps = AData[0];
  const std::u16string input = fuzz::TextFromBytes(AData + 1, ASize - 1);
  Text rest = input;
  auto line = [&rest] {
    const std::size_t lf = rest.find(u'\n');
    const Text part = rest.substr(0, lf);
    rest = lf == Text::npos ? Text() : rest.substr(lf + 1);
    return part;
  };
  const Text keep = line(), drop = line(), url = rest;

  auto s = std::make_shared<urlkit::TEditSteps>();
  if (steps & 1) s->KeepQuery.emplace_back(keep);
  if (steps & 2) s->DropQuery.emplace_back(drop);
  s->SortQuery = (steps & 4) != 0;
  if (steps & 8) {
    try {
      s->Append(keep, drop);
    } catch (const rtl::EArgumentException&) {
      return 0; // a lone surrogate, which no option value (UTF-8) holds
    }
  }
  s->Normalize = (steps & 16) != 0;
  if (steps & 32) s->Base.emplace(u"http://a/b/c/d;p?q");
  if (steps & 64) {
    s->Drop(urlkit::TEditField::Bookmark);
    s->Set(urlkit::TEditField::Host, u"::1");
    s->Set(urlkit::TEditField::Port, u"8080");
    // With the document too: a document ".." that --normalize removes
    // after the path is set would leave another document the second time.
    s->Set(urlkit::TEditField::Path, u"/p");
    s->Set(urlkit::TEditField::Document, u"d");
  }
  if (steps & 128) { // without 64, a path whose first segment holds ":" and nothing before it
    s->Drop(urlkit::TEditField::Protocol);
    s->Set(urlkit::TEditField::Document, u"a:b");
  }
  urlkit::TUrlEditor editor(s);
  const std::u16string once = fuzz::MustNotThrow(
      "Apply", std::u16string(url), [&](const std::u16string& t) { return std::u16string(editor.Apply(t)); });
  const std::u16string twice(editor.Apply(once));
  // Blanks at the ends are dropped from the input, and a pair that ends in
  // one (not a character of a URL) can come last in the output; and an
  // output left without a scheme is a reference that --base resolves anew.
  if (s->AppendQuery.empty() && rtl::Trim(once).size() == once.size() &&
      (!s->Base || IdURI::SplitReference(once).HasScheme))
    fuzz::Check(twice == once, "a second run changes the text", url, fuzz::Show(once) + " then " + fuzz::Show(twice));
  if (s->Normalize)
    fuzz::Check(IdURI::Normalize(once) == once, "the output is not in normal form", url, fuzz::Show(once));

  if ((steps & (16 | 32 | 64 | 128)) == 0 && (steps & 15) != 0) {
    const IdURI::TUriReference in = IdURI::SplitReference(rtl::Trim(url)), out = IdURI::SplitReference(once);
    fuzz::Check(in.HasScheme == out.HasScheme && in.Scheme == out.Scheme && in.HasAuthority == out.HasAuthority &&
                    in.Authority == out.Authority && in.Path == out.Path && in.HasFragment == out.HasFragment &&
                    in.Fragment == out.Fragment,
                "query steps changed another part", url, fuzz::Show(once));
    const std::vector<Text> before = Pieces(in.Query), after = Pieces(out.Query);
    const urlkit::TGlob keepGlob(keep), dropGlob(drop);
    std::size_t from = 0, appended = 0;
    for (const Text piece : after) {
      if (!s->AppendQuery.empty() && piece == s->AppendQuery.front().Text) {
        ++appended;
        continue;
      }
      const std::u16string key = Key(piece);
      fuzz::Check(!(steps & 1) || keepGlob.Matches(key), "a pair left does not match --keep-query", url,
                  fuzz::Show(piece));
      fuzz::Check(!(steps & 2) || !dropGlob.Matches(key), "a pair left matches --drop-query", url, fuzz::Show(piece));
      const auto at = std::find(before.begin() + (s->SortQuery ? 0 : from), before.end(), piece);
      fuzz::Check(at != before.end(), "a pair left is not a pair of the input, or out of its order", url,
                  fuzz::Show(piece));
      from = static_cast<std::size_t>(at - before.begin()) + 1;
    }
    fuzz::Check(appended >= s->AppendQuery.size(), "an appended pair is missing", url, fuzz::Show(once));
  }

  fuzz::Check(urlkit::TGlob(Escaped(url)).Matches(url), "an escaped text does not match itself", url);
  return 0;
}
