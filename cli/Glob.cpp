#include "cli/Glob.h"

namespace urlkit {

namespace {

using Text = std::u16string_view;
constexpr std::size_t npos = Text::npos;

bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at AAt (AAt < size), and in AUnits how many units it spans.
char32_t CodePoint(Text AText, std::size_t AAt, std::size_t& AUnits) noexcept {
  const char16_t c = AText[AAt];
  if (IsHigh(c) && AAt + 1 < AText.size() && IsLow(AText[AAt + 1])) {
    AUnits = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(AText[AAt + 1]) - 0xDC00);
  }
  AUnits = 1;
  return c;
}

// The character of the pattern at AAt, a "\" taking the one after it.
char32_t PatternChar(Text APattern, std::size_t AAt, std::size_t& AUnits) noexcept {
  if (APattern[AAt] == u'\\' && AAt + 1 < APattern.size()) {
    const char32_t c = CodePoint(APattern, AAt + 1, AUnits);
    ++AUnits;
    return c;
  }
  return CodePoint(APattern, AAt, AUnits);
}

// Where the set that opens at AAt ("[") ends, just after its "]"; npos
// when it has none.
std::size_t SetEnd(Text APattern, std::size_t AAt) noexcept {
  std::size_t i = AAt + 1;
  if (i < APattern.size() && (APattern[i] == u'!' || APattern[i] == u'^')) ++i;
  if (i < APattern.size() && APattern[i] == u']') ++i;
  while (i < APattern.size() && APattern[i] != u']') i += APattern[i] == u'\\' && i + 1 < APattern.size() ? 2 : 1;
  return i < APattern.size() ? i + 1 : npos;
}

// Whether AChar is in the set from AAt ("[") to AEnd (after "]").
bool InSet(Text APattern, std::size_t AAt, std::size_t AEnd, char32_t AChar) noexcept {
  std::size_t i = AAt + 1;
  const bool negated = APattern[i] == u'!' || APattern[i] == u'^';
  if (negated) ++i;
  const std::size_t close = AEnd - 1;
  bool found = false;
  while (i < close) {
    std::size_t units = 0;
    const char32_t low = PatternChar(APattern, i, units); // a "]" first is one of the set
    i += units;
    char32_t high = low;
    if (i + 1 < close && APattern[i] == u'-') {
      high = PatternChar(APattern, i + 1, units);
      i += 1 + units;
    }
    found = found || (AChar >= low && AChar <= high);
  }
  return found != negated;
}

// Whether the pattern's item at APi ("?", a set, or a character) takes
// the character of AText at ATi; if so, both move past it.
bool MatchOne(Text APattern, std::size_t& APi, Text AText, std::size_t& ATi) noexcept {
  std::size_t textUnits = 0;
  const char32_t c = CodePoint(AText, ATi, textUnits);
  std::size_t next = APi + 1;
  if (APattern[APi] == u'[' && (next = SetEnd(APattern, APi)) != npos) {
    if (!InSet(APattern, APi, next, c)) return false;
  } else if (APattern[APi] != u'?') {
    std::size_t units = 0;
    if (PatternChar(APattern, APi, units) != c) return false;
    next = APi + units;
  } else {
    next = APi + 1;
  }
  APi = next;
  ATi += textUnits;
  return true;
}

} // namespace

TGlob::TGlob(std::u16string_view APattern) : FPattern(APattern), FLiteral(APattern.find_first_of(u"*?[\\") == npos) {}

bool TGlob::Matches(std::u16string_view AText) const noexcept {
  if (FLiteral) return AText == FPattern;
  const Text p = FPattern;
  std::size_t pi = 0, ti = 0;
  // The last "*" seen: where the pattern goes on after it, and where in
  // the text its run ends so far. A mismatch lets that run take one more
  // character; earlier stars need no retry, as the last one can take up
  // whatever they would.
  std::size_t starP = npos, starT = 0;
  while (ti < AText.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      starP = ++pi;
      starT = ti;
      continue;
    }
    if (pi < p.size() && MatchOne(p, pi, AText, ti)) continue;
    if (starP == npos) return false;
    std::size_t units = 0;
    CodePoint(AText, starT, units);
    starT += units;
    ti = starT;
    pi = starP;
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

} // namespace urlkit
