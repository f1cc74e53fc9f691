// The parse never throws and splits as the slow reference does (the user
// information up to the last "@" before any "["), and NormalizePath changes
// only backslashes into "/" and keeps the length. A record parsed on top of
// another equals one parsed fresh, so no field survives a new parse, and
// the parse without a record (Split) gives the same fields, and so does
// the parse from UTF-8 (SetUtf8URI), of the text's UTF-8 form and of the
// fuzzer's bytes read as UTF-8.
#include <exception>

#include "fuzz/FuzzText.h"
#include "fuzz/Probe.h"
#include "fuzz/Reference.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace {

using IdURI::TIdURI;

using fuzz::Probe;

bool SameFields(const TIdURI& a, const TIdURI& b) {
  return a.Protocol() == b.Protocol() && a.Username() == b.Username() && a.Password() == b.Password() &&
         a.Host() == b.Host() && a.Port() == b.Port() && a.Path() == b.Path() && a.Document() == b.Document() &&
         a.Params() == b.Params() && a.Bookmark() == b.Bookmark() && a.IPVersion() == b.IPVersion();
}

// Bytes read as UTF-8: well-formed, they parse as their UTF-16 form does;
// ill-formed, they leave a record as empty as a new one.
void RunUtf8(std::string_view ABytes, const std::u16string& AShown) {
  Probe fromUtf8(u"gopher://old:pw@[x]:9/y/z.htm?q#b");
  const bool ok = fromUtf8.SetUtf8URI(ABytes);
  const auto text = rtl::Utf8ToUtf16(ABytes);
  fuzz::Check(ok == text.has_value(), "SetUtf8URI judges the UTF-8 otherwise than Utf8ToUtf16", AShown);
  const Probe wide(text.value_or(u""));
  fuzz::Check(SameFields(fromUtf8, wide) && fromUtf8.Stored() == wide.Stored(),
              "SetUtf8URI differs from the parse of the decoded text", AShown);
}

void Run(const std::u16string& text) {
  std::u16string normalized = text;
  TIdURI::NormalizePath(normalized);
  fuzz::Check(normalized.size() == text.size(), "NormalizePath changed the length", text);
  for (std::size_t i = 0; i < text.size(); ++i)
    fuzz::Check(normalized[i] == text[i] || (text[i] == u'\\' && normalized[i] == u'/'),
                "NormalizePath changed something other than a backslash", text);
  std::u16string again = normalized;
  TIdURI::NormalizePath(again);
  fuzz::Check(again == normalized, "NormalizePath is not idempotent", text);

  const Probe fresh(text);
  fuzz::Check(fresh.Stored() == normalized, "FURI is not the normalized text", text);
  fuzz::Check(normalized == fuzz::RefNormalize(text), "NormalizePath differs from the reference", text);
  const fuzz::TRefFields ref = fuzz::RefParse(text);
  fuzz::Check(fresh.Protocol() == ref.Protocol && fresh.Username() == ref.Username &&
                  fresh.Password() == ref.Password && fresh.Host() == ref.Host && fresh.Port() == ref.Port &&
                  fresh.Path() == ref.Path && fresh.Document() == ref.Document && fresh.Params() == ref.Params &&
                  fresh.Bookmark() == ref.Bookmark && (fresh.IPVersion() == IdURI::Id_IPv6) == ref.IPv6,
              "the parse differs from the reference", text);

  std::u16string copy = text; // the parse without a record
  const IdURI::TIdURISplit split = TIdURI::Split(copy);
  fuzz::Check(copy == normalized, "Split did not normalize its text", text);
  fuzz::Check(split.Protocol == fresh.Protocol() && split.Username == fresh.Username() &&
                  split.Password == fresh.Password() && split.Host == fresh.Host() && split.Port == fresh.Port() &&
                  split.Path == fresh.Path() && split.Document == fresh.Document() && split.Params == fresh.Params() &&
                  split.Bookmark == fresh.Bookmark() && split.IPVersion == fresh.IPVersion(),
              "Split differs from the record", text);

  Probe reused(u"gopher://old:pw@[x]:9/y/z.htm?q#b");
  reused.SetURI(text);
  fuzz::Check(SameFields(fresh, reused), "a reparse kept a field of the old text", text);
  RunUtf8(rtl::Utf16ToUtf8(text), text); // a lone surrogate as U+FFFD

  const bool absolute = normalized.find(u"://") != std::u16string::npos;
  if (absolute) {
    fuzz::Check(!fresh.Path().empty() && fresh.Path().front() == u'/', "absolute path without leading /", text);
  } else {
    fuzz::Check(fresh.Protocol().empty() && fresh.Host().empty() && fresh.Port().empty() && fresh.Username().empty() &&
                    fresh.Password().empty(),
                "relative text filled an authority field", text);
  }
  fuzz::Check(fresh.Path().empty() || fresh.Path().back() == u'/', "path does not end with /", text);
  fuzz::Check(fresh.Document().find(u'/') == std::u16string::npos, "document holds a /", text);
  fuzz::Check(fresh.Document().find(u'#') == std::u16string::npos, "document holds a #", text);
  fuzz::Check(!fresh.Username().empty() || fresh.Password().empty(), "password without user name", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::u16string text = fuzz::TextFromBytes(AData, ASize);
  fuzz::MustNotThrow("the parse", text, Run);
  const std::string_view bytes(reinterpret_cast<const char*>(AData), ASize);
  fuzz::MustNotThrow("the parse of UTF-8", text, [&](const std::u16string& AShown) { RunUtf8(bytes, AShown); });
  return 0;
}
