/*
 * Takes a URL through trimming, resolving, editing of its parts and normalizing, and skips the
 * stages that no step asks for. The constructor reduces the steps to a few flags, and Apply chains
 * the stages, each writing a buffer that the next one reads. EditParts splits the URL into views,
 * lets the authority, path and query editors point those views at rebuilt text, and joins them at
 * the end. The views may refer to the input, the steps or the editor's buffers, so none of these
 * may change before the join. The buffers are reused, so an editor serves one call at a time.
 */
#include "cli/Editor.h"

#include <algorithm>

#include "idna/Idna.h"
#include "rtl/Utf.h"
#include "uri/Component.h"

namespace urlkit {

namespace {

using Text = std::u16string_view;
constexpr std::size_t npos = Text::npos;

struct TFieldName {
  std::string_view Name;
  TEditField Field;
};
// Searched from the top with an exact, case-sensitive comparison, so names have to be unique.
constexpr TFieldName kFieldNames[] = {
    {"protocol", TEditField::Protocol}, {"username", TEditField::Username}, {"password", TEditField::Password},
    {"host", TEditField::Host},         {"port", TEditField::Port},         {"path", TEditField::Path},
    {"document", TEditField::Document}, {"params", TEditField::Params},     {"bookmark", TEditField::Bookmark},
    {"auth", TEditField::Auth},
};

// Whether A comes before B code point by code point: UTF-16 order but for
// the units from U+E000 up, which come before the surrogates of the
// characters above U+FFFF.
bool Before(Text A, Text B) noexcept {
  // Moves the surrogates above all other units. U+FF5E gets 0xFF5E - 0x800 = 0xF75E and the high
  // surrogate 0xD83D gets 0xD83D + 0x2000 = 0xF83D, so U+FF5E sorts first, although its plain unit
  // value is the larger.
  auto rank = [](char16_t c) -> unsigned { return c < 0xD800 ? c : c < 0xE000 ? c + 0x2000u : c - 0x800u; };
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                      [&](char16_t x, char16_t y) { return rank(x) < rank(y); });
}

// Gives -1 for anything but a hex digit, so callers test for a result of at least 0 before using
// it.
int HexValue(char16_t c) noexcept {
  return c >= u'0' && c <= u'9'   ? c - u'0'
         : c >= u'a' && c <= u'f' ? c - u'a' + 10
         : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                  : -1;
}

// APath as it reads with APrefix before it, in ABuffer, which APath may view.
Text Prefixed(Text APrefix, Text APath, std::u16string& ABuffer) {
  // When APath is the text in ABuffer, assigning the prefix first would destroy it, so the prefix
  // is inserted in front. This takes APath to be the whole buffer, as EditPath leaves it.
  if (APath.data() == ABuffer.data() && !ABuffer.empty()) {
    ABuffer.insert(0, APrefix);
  } else {
    ABuffer.assign(APrefix);
    ABuffer.append(APath);
  }
  return ABuffer;
}

} // namespace

// Works in two passes, first to bytes and then to UTF-16, because one character can be spread over
// several escapes: "%C3%A9" has to be collected as two bytes before it reads as U+00E9.
void DecodeQueryKey(std::u16string_view AKey, std::u16string& AOut, std::string& ABytes) {
  ABytes.clear();
  for (std::size_t i = 0; i < AKey.size(); ++i) {
    const char16_t c = AKey[i];
    // "%41" gives 4 * 16 + 1 = 65, the letter A. A "%" too near the end or without two hex digits
    // falls through to the next branch and is kept as it is.
    if (c == u'%' && i + 2 < AKey.size() && HexValue(AKey[i + 1]) >= 0 && HexValue(AKey[i + 2]) >= 0) {
      ABytes.push_back(static_cast<char>(HexValue(AKey[i + 1]) * 16 + HexValue(AKey[i + 2])));
      i += 2;
    } else if (c < 0x80) {
      // Only a "+" written as such becomes a space; "%2B" was decoded above and stays a plus.
      ABytes.push_back(c == u'+' ? ' ' : static_cast<char>(c));
    } else if (rtl::IsSurrogatePairAt(AKey, i)) {
      rtl::AppendUtf8(ABytes, rtl::SurrogatePairValue(c, AKey[i + 1]));
      ++i;
    } else {
      rtl::AppendUtf8(ABytes, c); // a lone surrogate gives U+FFFD
    }
  }
  AOut.clear();
  // Well-formed bytes are done here. The loop below appends from the first byte again, so it
  // counts on a failed call having left AOut empty.
  if (rtl::AppendUtf16(AOut, ABytes)) return;
  // U+FFFD for each ill-formed sequence, as far as it is a prefix of one
  // that could be well-formed.
  for (std::size_t i = 0; i < ABytes.size();) {
    rtl::TUtf8Lead seq = rtl::Utf8Lead(static_cast<unsigned char>(ABytes[i]));
    std::size_t next = i + 1;
    bool ok = seq.Valid;
    for (unsigned k = 0; ok && k < seq.Need; ++k) {
      ok = next < ABytes.size() && rtl::Utf8Continue(seq, static_cast<unsigned char>(ABytes[next]));
      // Moves on only past an accepted byte; a refused one is read again as a possible lead. The
      // bytes E2 82 41 give one U+FFFD for E2 82, then "A". Since next starts at i + 1, each round
      // consumes at least one byte.
      next += ok;
    }
    char16_t units[2];
    AOut.append(units, rtl::PutUtf16(units, ok ? seq.Bits : 0xFFFD));
    i = next;
  }
}

std::optional<TEditField> FindEditField(std::string_view AName, bool AWithAuth) noexcept {
  for (const TFieldName& f : kFieldNames)
    if (f.Name == AName && (AWithAuth || f.Field != TEditField::Auth)) return f.Field;
  return std::nullopt;
}

// An empty value is stored like any other and later drops the field. A host with a ":" cannot be
// empty, so looking at its first character is valid; one that already starts with "[" is left
// alone.
void TEditSteps::Set(TEditField AField, std::u16string_view AValue) {
  std::u16string value(AValue);
  // The record holds an IPv6 host without brackets; the URL needs them.
  if (AField == TEditField::Host && value.find(u':') != npos && value[0] != u'[') value = u"[" + value + u"]";
  Fields.push_back({AField, std::move(value)});
}

// The empty value is the whole mark of a drop, which makes it the same edit as a --set with
// nothing after the "=".
void TEditSteps::Drop(TEditField AField) { Fields.push_back({AField, {}}); }

void TEditSteps::Append(std::u16string_view AKey, std::u16string_view AValue) {
  // Keeps the key unescaped beside the escaped text, so that sorting needs no decoding of appended
  // pairs.
  AppendQuery.push_back({IdURI::ComponentEncode(AKey) + u"=" + IdURI::ComponentEncode(AValue), std::u16string(AKey)});
}

// The flags are worked out once, as the steps do not change afterwards. A new field that lives in
// the authority or the path has to be added to this switch, or its edits would never be applied.
TUrlEditor::TUrlEditor(std::shared_ptr<const TEditSteps> ASteps) : FSteps(std::move(ASteps)) {
  const TEditSteps& s = *FSteps;
  FEditsAuthority = s.Host != THostForm::AsWritten;
  for (const TEditSteps::TFieldEdit& e : s.Fields) {
    switch (e.Field) {
    case TEditField::Username:
    case TEditField::Password:
    case TEditField::Host:
    case TEditField::Port:
    case TEditField::Auth: FEditsAuthority = true; break;
    case TEditField::Path:
    case TEditField::Document: FEditsPath = true; break;
    default: break;
    }
  }
  FEditsQuery = !s.KeepQuery.empty() || !s.DropQuery.empty() || !s.AppendQuery.empty() || s.SortQuery;
  // Protocol, params and bookmark edits set none of the other flags, so the test for any field
  // edit is what gets them to EditParts.
  FEditsParts = FEditsAuthority || FEditsPath || FEditsQuery || !s.Fields.empty();
}

// Each stage has a buffer of its own because it reads the previous stage's output while writing.
// With no steps at all the result is simply the trimmed part of AText.
std::u16string_view TUrlEditor::Apply(std::u16string_view AText) {
  const TEditSteps& s = *FSteps;
  Text text = rtl::Trim(AText);
  if (s.Base) {
    s.Base->Resolve(text, FResolved);
    text = FResolved;
  }
  if (FEditsParts) {
    EditParts(text, FEdited);
    text = FEdited;
  }
  if (s.Normalize) {
    IdURI::Normalize(text, FNormalized);
    text = FNormalized;
  }
  return text;
}

void TUrlEditor::EditParts(std::u16string_view AText, std::u16string& AOut) {
  IdURI::TUriReference r = IdURI::SplitReference(AText);
  // Taken before the edits, since a scheme dropped below can expose a ":" in the path that was
  // harmless behind it.
  const bool hadScheme = r.HasScheme;
  for (const TEditSteps::TFieldEdit& e : FSteps->Fields) {
    const bool has = !e.Value.empty();
    switch (e.Field) {
    case TEditField::Protocol: r.Scheme = e.Value, r.HasScheme = has; break;
    case TEditField::Params: r.Query = e.Value, r.HasQuery = has; break;
    case TEditField::Bookmark: r.Fragment = e.Value, r.HasFragment = has; break;
    default: break;
    }
  }
  // Authority, path and query are separate parts, so the order of their edits does not affect the
  // result. The repairs of the path come after the first two because they depend on whether an
  // authority exists and on how the new path begins.
  if (FEditsAuthority) EditAuthority(r);
  if (FEditsPath) EditPath(r);
  // A path after an authority begins with "/"; without a scheme and an
  // authority, a ":" in its first segment would read as a scheme's end.
  if (r.HasAuthority && !r.Path.empty() && r.Path[0] != u'/') r.Path = Prefixed(u"/", r.Path, FPath);
  // Dropping the scheme of "x:a:b/c" leaves the path "a:b/c", which would read as scheme "a"; it
  // is written "./a:b/c" instead. A reference that had no scheme and whose path is not edited is
  // left as it was.
  if (!r.HasScheme && !r.HasAuthority && (FEditsPath || hadScheme) &&
      r.Path.substr(0, r.Path.find(u'/')).find(u':') != npos)
    r.Path = Prefixed(u"./", r.Path, FPath);
  if (FEditsQuery) {
    EditQuery(r.HasQuery ? r.Query : Text());
    r.Query = FQuery;
    // When the last pair is filtered out, FQuery is empty and the "?" goes too.
    r.HasQuery = !FQuery.empty();
  }
  IdURI::Recompose(r, AOut);
}

// Splits the authority into its fields, applies the edits in order so that the last one for a
// field wins, and builds it again from all the fields, touched or not.
void TUrlEditor::EditAuthority(IdURI::TUriReference& AParts) {
  const IdURI::TAuthority a = IdURI::SplitAuthority(AParts.HasAuthority ? AParts.Authority : Text());
  Text user = a.UserInfo, password;
  bool hasUserInfo = a.HasUserInfo, hasPassword = false;
  // Splits at the first ":", so "user:pa:ss" gives the password "pa:ss".
  if (const std::size_t colon = user.find(u':'); colon != npos) {
    password = user.substr(colon + 1);
    user = user.substr(0, colon);
    hasPassword = true;
  }
  Text host = a.Host, port = a.Port;
  bool hasPort = a.HasPort, hasAuthority = AParts.HasAuthority;
  for (const TEditSteps::TFieldEdit& e : FSteps->Fields) {
    const bool has = !e.Value.empty();
    switch (e.Field) {
    case TEditField::Username: user = e.Value; break;
    case TEditField::Password: password = e.Value, hasPassword = has; break;
    case TEditField::Auth: user = password = {}, hasPassword = false; break;
    case TEditField::Host: host = e.Value; break;
    case TEditField::Port: port = e.Value, hasPort = has; break;
    default: continue;
    }
    // Worked out again only after an edit of the user information, so a bare "@" survives other
    // edits: "//@h" with port 80 becomes "//@h:80".
    if (e.Field != TEditField::Host && e.Field != TEditField::Port) hasUserInfo = !user.empty() || hasPassword;
    hasAuthority = hasAuthority || has;
  }
  if (!hasAuthority) return; // no host to convert either
  // An empty host has no labels to convert, and a bracketed one is an address literal, so both are
  // passed over.
  if (FSteps->Host != THostForm::AsWritten && !host.empty() && host[0] != u'[') {
    if (FSteps->Host == THostForm::Ascii) idna::HostToAscii(host, FHost);
    else idna::HostToUnicode(host, FHost);
    host = FHost;
  }
  FAuthority.clear();
  if (hasUserInfo) {
    FAuthority.append(user);
    // A password without a user name is still written, as in ":pw@h".
    if (hasPassword) FAuthority.append(1, u':').append(password);
    FAuthority.push_back(u'@');
  }
  FAuthority.append(host);
  if (hasPort) FAuthority.append(1, u':').append(port);
  AParts.Authority = FAuthority;
  AParts.HasAuthority = true;
}

// Splits "/a/b" into "/a/" and "b"; a path without a slash is all document. Setting the path to
// "/x" then gives "/x/b". This has to run before any prefix is added, while the path does not yet
// view FPath, which is overwritten here.
void TUrlEditor::EditPath(IdURI::TUriReference& AParts) {
  const std::size_t slash = AParts.Path.rfind(u'/');
  Text directory = slash == npos ? Text() : AParts.Path.substr(0, slash + 1);
  Text document = slash == npos ? AParts.Path : AParts.Path.substr(slash + 1);
  for (const TEditSteps::TFieldEdit& e : FSteps->Fields) {
    if (e.Field == TEditField::Path) directory = e.Value;
    else if (e.Field == TEditField::Document) document = e.Value;
  }
  FPath.assign(directory);
  // The path field ends at its last "/": a directory set without one gets
  // it, so that it reads back as the same path and document.
  if (!directory.empty() && directory.back() != u'/') FPath.push_back(u'/');
  FPath.append(document);
  AParts.Path = FPath;
}

// Goes through the pairs once, filtering as it goes, then appends, sorts and joins them. Keys are
// decoded only when a pattern or the sort will look at them.
void TUrlEditor::EditQuery(std::u16string_view AQuery) {
  const TEditSteps& s = *FSteps;
  const bool match = !s.KeepQuery.empty() || !s.DropQuery.empty();
  const bool keys = match || s.SortQuery;
  FPairs.clear();
  FKeys.clear();
  while (!AQuery.empty()) {
    const std::size_t amp = AQuery.find(u'&');
    const Text piece = AQuery.substr(0, amp);
    AQuery = amp == npos ? Text() : AQuery.substr(amp + 1);
    if (piece.empty()) continue;
    Text key = piece.substr(0, piece.find(u'='));
    std::size_t keyAt = npos;
    // Only a key with these reads otherwise than it is written; surrogates
    // for the lone ones, which read as U+FFFD.
    if (keys && std::any_of(key.begin(), key.end(),
                            [](char16_t c) { return c == u'%' || c == u'+' || (c >= 0xD800 && c <= 0xDFFF); })) {
      DecodeQueryKey(key, FKey, FKeyBytes);
      // Records an offset rather than a view, because FKeys can move as it grows. FKey is
      // overwritten by the next decoded key, so it serves only for the matching just below.
      keyAt = FKeys.size();
      FKeys.append(FKey);
      key = FKey;
    }
    if (match) {
      const auto matches = [key](const TGlob& AGlob) { return AGlob.Matches(key); };
      const bool kept = (s.KeepQuery.empty() || std::any_of(s.KeepQuery.begin(), s.KeepQuery.end(), matches)) &&
                        std::none_of(s.DropQuery.begin(), s.DropQuery.end(), matches);
      if (!kept) continue;
    }
    FPairs.push_back({piece, keyAt == npos ? key : Text(), keyAt, key.size()});
  }
  // Appended pairs are added after the filtering, so a --drop-query pattern does not remove them.
  // Their views point into the shared steps.
  for (const TEditSteps::TPair& p : s.AppendQuery) FPairs.push_back({p.Text, p.Key, npos, p.Key.size()});
  if (s.SortQuery) {
    // No more keys are added to FKeys now, so the offsets can be turned into views.
    for (TKeptPair& p : FPairs)
      if (p.KeyAt != npos) p.Key = Text(FKeys).substr(p.KeyAt, p.KeyLength);
    // Pairs with equal keys keep their order: "b=1&a=2&b=0" becomes "a=2&b=1&b=0".
    std::stable_sort(FPairs.begin(), FPairs.end(),
                     [](const TKeptPair& A, const TKeptPair& B) { return Before(A.Key, B.Key); });
  }
  FQuery.clear();
  for (const TKeptPair& p : FPairs) {
    // An empty FQuery means that no pair has been written yet. This holds because no pair has
    // empty text: empty pieces were skipped and an appended pair has at least its "=".
    if (!FQuery.empty()) FQuery.push_back(u'&');
    FQuery.append(p.Text);
  }
}

} // namespace urlkit
