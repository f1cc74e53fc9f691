// PublicSuffix: the list's rules in one hash table of names, matched
// label by label from the right.
#include "psl/PublicSuffix.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "rtl/Utf.h"

#ifndef URLLIST_PUBLIC_SUFFIX_LIST
#error "the build names the list's default path in URLLIST_PUBLIC_SUFFIX_LIST"
#endif

namespace psl {

namespace {

using Text = std::u16string_view;
constexpr std::size_t npos = Text::npos;

constexpr char16_t Fold(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// What a rule says of its name, one set of bits per section.
enum TKind : std::uint8_t { kNormal = 1, kWildcard = 2, kException = 4 };
constexpr int kPrivateShift = 3;

// Section bit 1 selects the kinds as they are, bit 2 the same kinds shifted up by kPrivateShift,
// so kWildcard in both sections gives 2 | 16 = 18. Add stores its flags in this same layout, and
// the two must stay in step.
constexpr std::uint8_t Mask(TSections ASections, std::uint8_t AKinds) noexcept {
  const auto s = static_cast<unsigned>(ASections);
  return static_cast<std::uint8_t>(((s & 1) ? AKinds : 0) | ((s & 2) ? AKinds << kPrivateShift : 0));
}

// Empty text counts as one empty label, so callers need no test of their own before front() and
// back().
bool HasEmptyLabel(Text AName) noexcept {
  return AName.empty() || AName.front() == u'.' || AName.back() == u'.' || AName.find(u"..") != npos;
}

// Four decimal numbers 0-255 joined by ".", without leading zeros: the
// dotted form RFC 3986 reads as an IPv4 address.
bool IsIPv4(Text AName) noexcept {
  int parts = 0;
  for (std::size_t from = 0;; ++parts) {
    const std::size_t dot = AName.find(u'.', from);
    const Text part = AName.substr(from, dot == npos ? npos : dot - from);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == u'0')) return false;
    unsigned value = 0;
    for (char16_t c : part) {
      if (c < u'0' || c > u'9') return false;
      // With at most three digits the value stays below 1000, so it cannot overflow before the
      // range test.
      value = value * 10 + (c - u'0');
    }
    if (value > 255) return false;
    // parts counts the dots already passed, so it is 3 at the fourth number: "1.2.3" ends at 2 and
    // "1.2.3.4.5" at 4, and both are refused.
    if (dot == npos) return parts == 3;
    from = dot + 1;
  }
}

// The name that the rules are matched against: AHost without one trailing
// ".", or empty text for what is no host name.
Text MatchedName(Text AHost) noexcept {
  if (AHost.empty() || AHost.front() == u'[' || AHost.find(u':') != npos) return {};
  Text name = AHost;
  // Only the end is cut, so an offset into the name is also an offset into AHost. A second
  // trailing "." remains and is refused as an empty label.
  if (name.back() == u'.') name.remove_suffix(1);
  if (HasEmptyLabel(name) || IsIPv4(name)) return {};
  return name;
}

std::size_t LabelCount(Text AName) noexcept {
  std::size_t n = 1;
  for (char16_t c : AName) n += c == u'.';
  return n;
}

// Where the last ALabels labels of AName begin (0 for all of them).
std::size_t LastLabelsAt(Text AName, std::size_t ALabels) noexcept {
  // Scans back one dot per label: for two labels of "a.b.co" it finds the dots at 3 and then 1,
  // and returns 2, where "b.co" begins.
  if (ALabels == 0) return AName.size();
  std::size_t at = AName.size();
  for (; ALabels > 0; --ALabels) {
    const std::size_t dot = at == 0 ? npos : AName.rfind(u'.', at - 1);
    if (dot == npos) return 0;
    at = dot;
  }
  return at + 1;
}

// RFC 3492's parameters for IDNA.
constexpr char32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;

char32_t Adapt(char32_t ADelta, char32_t APoints, bool AFirst) noexcept {
  // The first delta also carries the jump from 128 up to the script's code points, so it is damped
  // far more than the later ones.
  ADelta = AFirst ? ADelta / kDamp : ADelta / 2;
  ADelta += ADelta / APoints;
  char32_t k = 0;
  while (ADelta > ((kBase - kTMin) * kTMax) / 2) {
    ADelta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * ADelta / (ADelta + kSkew);
}

char16_t Digit(char32_t AValue) noexcept {
  return static_cast<char16_t>(AValue < 26 ? u'a' + AValue : u'0' + (AValue - 26));
}

} // namespace

std::u16string Punycode(std::u16string_view ALabel) {
  std::u32string points;
  for (std::size_t i = 0; i < ALabel.size(); ++i) {
    if (rtl::IsSurrogatePairAt(ALabel, i)) {
      points.push_back(rtl::SurrogatePairValue(ALabel[i], ALabel[i + 1]));
      ++i;
    } else {
      points.push_back(ALabel[i]);
    }
  }
  std::u16string out;
  for (char32_t c : points)
    if (c < 0x80) out.push_back(static_cast<char16_t>(c));
  const char32_t basic = static_cast<char32_t>(out.size());
  if (basic > 0) out.push_back(u'-');
  char32_t n = kInitialN, delta = 0, bias = kInitialBias;
  for (char32_t handled = basic; handled < points.size(); ++delta, ++n) {
    char32_t next = 0x10FFFF;
    for (char32_t c : points)
      if (c >= n && c < next) next = c;
    // Each code point value skipped stands for handled + 1 possible insertion places, so the delta
    // grows by that many for each.
    delta += (next - n) * (handled + 1);
    n = next;
    for (char32_t c : points) {
      // A smaller code point is already in the output, so passing it moves the insertion place on
      // by one.
      if (c < n) ++delta;
      if (c != n) continue;
      char32_t q = delta;
      for (char32_t k = kBase;; k += kBase) {
        const char32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out.push_back(Digit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(Digit(q));
      bias = Adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
  }
  return out;
}

// Must fold exactly as TEqual does: names that compare equal have to hash alike, or a host in
// capitals would miss its rule.
std::size_t TPublicSuffixList::THash::operator()(std::u16string_view AText) const noexcept {
  std::uint64_t h = 0xcbf29ce484222325u; // FNV-1a over the folded units
  for (char16_t c : AText) h = (h ^ Fold(c)) * 0x100000001b3u;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool TPublicSuffixList::TEqual::operator()(std::u16string_view A, std::u16string_view B) const noexcept {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (Fold(A[i]) != Fold(B[i])) return false;
  return true;
}

void TPublicSuffixList::AddName(std::u16string_view AName, TFlags AFlags) {
  // The flags are merged, not replaced, since one name can carry several rules, such as a normal
  // and a wildcard one, or be known already as a bare suffix with no flags.
  FNames.try_emplace(std::u16string(AName), TFlags{0}).first->second |= AFlags;
  // Every shorter suffix is known too, so that a match stops at the first
  // name that no rule goes on from.
  for (std::size_t dot = AName.find(u'.'); dot != npos; dot = AName.find(u'.', dot + 1))
    FNames.try_emplace(std::u16string(AName.substr(dot + 1)), TFlags{0});
}

void TPublicSuffixList::Add(std::u16string_view ARule, bool APrivate) {
  TKind kind = kNormal;
  if (ARule.starts_with(u'!')) {
    kind = kException;
    ARule.remove_prefix(1);
  } else if (ARule.starts_with(u"*.")) {
    kind = kWildcard;
    ARule.remove_prefix(2);
  }
  if (HasEmptyLabel(ARule)) return;
  const auto flags = static_cast<TFlags>(APrivate ? kind << kPrivateShift : kind);
  std::u16string name(ARule);
  for (char16_t& c : name) c = Fold(c);
  AddName(name, flags);
  // Counts rules, not table entries: the ACE spelling and the shorter suffixes add nothing here.
  ++FRuleCount;

  // The ACE form, label by label, when a label is not ASCII.
  bool ascii = true;
  for (char16_t c : name) ascii = ascii && c < 0x80;
  if (ascii) return;
  std::u16string ace;
  for (std::size_t from = 0;;) {
    const std::size_t dot = name.find(u'.', from);
    const Text label = Text(name).substr(from, dot == npos ? npos : dot - from);
    bool asciiLabel = true;
    for (char16_t c : label) asciiLabel = asciiLabel && c < 0x80;
    if (asciiLabel) ace += label;
    else ace += u"xn--" + Punycode(label);
    if (dot == npos) break;
    ace.push_back(u'.');
    from = dot + 1;
  }
  // Both spellings carry the same flags, so a host matches in either form without being converted.
  AddName(ace, flags);
}

// Rules before the first section marker count as not private. A last line without a line end is
// still read, and a rule that fails to convert to UTF-16 is skipped without stopping the parse.
TPublicSuffixList TPublicSuffixList::Parse(std::string_view AText) {
  TPublicSuffixList list;
  bool inPrivate = false;
  std::u16string rule;
  while (!AText.empty()) {
    const std::size_t eol = AText.find('\n');
    std::string_view line = AText.substr(0, eol);
    AText.remove_prefix(eol == std::string_view::npos ? AText.size() : eol + 1);
    const std::size_t first = line.find_first_not_of(" \t\r\f\v");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.starts_with("//")) {
      if (line.starts_with("// ===BEGIN ICANN DOMAINS===")) inPrivate = false;
      else if (line.starts_with("// ===BEGIN PRIVATE DOMAINS===")) inPrivate = true;
      continue;
    }
    // A rule ends at the first white space, which also drops the "\r" of a CR LF line end.
    line = line.substr(0, line.find_first_of(" \t\r\f\v"));
    rule.clear();
    if (rtl::AppendUtf16(rule, line)) list.Add(rule, inPrivate);
  }
  return list;
}

TPublicSuffixList TPublicSuffixList::Load(const std::filesystem::path& APath) {
  auto fail = [&APath](std::error_code AError) {
    throw EPublicSuffixList(rtl::TErrorCode::SuffixListUnreadable,
                            u"cannot read the Public Suffix List " + APath.u16string() + u": " +
                                rtl::Utf8ToUtf16(AError.message()).value_or(u"error " + rtl::Decimal(AError.value())));
  };
  std::error_code error;
  // Tested first because opening a directory for reading can succeed on some platforms. An error
  // of the test itself is ignored, as the open below then reports the problem.
  if (std::filesystem::is_directory(APath, error)) fail(std::make_error_code(std::errc::is_a_directory));
  // Cleared so that a value left by an earlier call is not reported as the reason; ENOENT stands
  // in when the open sets none.
  errno = 0;
  std::ifstream in(APath, std::ios::binary);
  if (!in) fail(std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(std::make_error_code(std::errc::io_error));
  return Parse(text);
}

// The empty u"" literal joins the macro's narrow literal and makes the whole a UTF-16 one.
std::u16string_view TPublicSuffixList::DefaultPath() noexcept { return u"" URLLIST_PUBLIC_SUFFIX_LIST; }

std::size_t TPublicSuffixList::SuffixLabels(std::u16string_view AName, TSections ASections,
                                            bool AImplicitRule) const noexcept {
  const std::uint8_t normal = Mask(ASections, kNormal), wildcard = Mask(ASections, kWildcard),
                     exception = Mask(ASections, kException);
  std::size_t labels = 0, best = 0, excepted = 0;
  bool wildcardBelow = false; // a wildcard rule on the suffix one label shorter
  for (std::size_t end = AName.size();;) {
    const std::size_t dot = end == 0 ? npos : AName.rfind(u'.', end - 1);
    const std::size_t from = dot == npos ? 0 : dot + 1;
    ++labels;
    // Set before the lookup, because the label that a wildcard covers usually has no entry of its
    // own and the loop then breaks. Labels only grow, so a later match can simply overwrite best.
    if (wildcardBelow) best = labels;
    const auto it = FNames.find(AName.substr(from));
    if (it == FNames.end()) break;
    if (it->second & normal) best = labels;
    if (it->second & exception) excepted = labels;
    wildcardBelow = (it->second & wildcard) != 0;
    if (dot == npos) break;
    end = dot;
  }
  // An exception beats every other match, even a longer one, and its suffix is the rule without
  // its leftmost label.
  if (excepted > 0) return excepted - 1;
  if (best > 0) return best;
  return AImplicitRule ? 1 : 0;
}

std::u16string_view TPublicSuffixList::PublicSuffix(std::u16string_view AHost, TSections ASections) const noexcept {
  const Text name = MatchedName(AHost);
  if (name.empty()) return {};
  const std::size_t suffix = SuffixLabels(name, ASections, true);
  // Cut from AHost, not name, so a trailing "." is kept: under the rule "co.uk", "a.co.uk." gives
  // "co.uk.". The view is valid only as long as the caller's text.
  return suffix == 0 ? Text() : AHost.substr(LastLabelsAt(name, suffix)); // 0: a one-label exception
}

std::u16string_view TPublicSuffixList::RegistrableDomain(std::u16string_view AHost,
                                                         TSections ASections) const noexcept {
  const Text name = MatchedName(AHost);
  if (name.empty()) return {};
  const std::size_t suffix = SuffixLabels(name, ASections, true);
  // A host that is itself a public suffix has no label left to put before it, so it has no
  // registrable domain.
  if (LabelCount(name) <= suffix) return {};
  return AHost.substr(LastLabelsAt(name, suffix + 1));
}

bool TPublicSuffixList::IsPublicSuffix(std::u16string_view AHost, TSections ASections,
                                       bool AImplicitRule) const noexcept {
  const Text name = MatchedName(AHost);
  // Without the implicit rule an unlisted name gets 0 labels, which never equals LabelCount, as
  // that is at least 1. With it, an unlisted single label counts as a suffix.
  return !name.empty() && SuffixLabels(name, ASections, AImplicitRule) == LabelCount(name);
}

} // namespace psl
