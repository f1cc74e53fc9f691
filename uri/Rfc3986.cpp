// Rfc3986: the appendix-B split, recomposition, dot segments, resolution
// and normalisation.
#include "uri/Rfc3986.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "uri/Percent.h"

namespace IdURI {

namespace {

using Text = std::u16string_view;

constexpr std::size_t npos = Text::npos;

#if defined(__SSE2__)
inline __m128i Load8(const char16_t* AAt) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt)); }
inline __m128i Units(char16_t AUnit) noexcept { return _mm_set1_epi16(static_cast<short>(AUnit)); }
#endif

// The first of the units of ASet in AText from AFrom on, or npos: eight
// units at a time, as components run to dozens of units.
template <char16_t... ASet>
std::size_t FindAny(Text AText, std::size_t AFrom = 0) noexcept {
  const char16_t* const p = AText.data();
  const std::size_t n = AText.size();
  std::size_t i = AFrom;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i v = Load8(p + i);
    const __m128i hit = (_mm_cmpeq_epi16(v, Units(ASet)) | ...);
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
  }
#endif
  for (; i < n; ++i) {
    const char16_t c = p[i];
    if (((c == ASet) || ...)) return i;
  }
  return npos;
}

constexpr char16_t LowerAscii(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// The units of the unreserved characters, whose escapes normalisation decodes.
constexpr std::array<bool, 128> kUnreserved = [] {
  std::array<bool, 128> t{};
  for (char16_t c = u'a'; c <= u'z'; ++c) t[c] = true;
  for (char16_t c = u'A'; c <= u'Z'; ++c) t[c] = true;
  for (char16_t c = u'0'; c <= u'9'; ++c) t[c] = true;
  for (char16_t c : std::u16string_view(u"-._~")) t[c] = true;
  return t;
}();

// Copies the AN units at AFrom to AOut with their ASCII letters lowered,
// and returns the end.
char16_t* CopyLowered(const char16_t* AFrom, std::size_t AN, char16_t* AOut) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= AN; i += 8) {
    const __m128i v = Load8(AFrom + i);
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, Units(u'A' - 1)), _mm_cmplt_epi16(v, Units(u'Z' + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut + i), _mm_add_epi16(v, _mm_and_si128(upper, Units(0x20))));
  }
#endif
  for (; i < AN; ++i) AOut[i] = LowerAscii(AFrom[i]);
  return AOut + AN;
}

// Writes the escape-normalised form of AText at AOut and returns its end:
// escapes with upper-case hex digits, those of unreserved characters
// decoded, ASCII letters outside escapes lowered when ALower (the host).
// See Normalize for the stray "%" rule.
char16_t* NormalizeEscapes(Text AText, char16_t* AOut, bool ALower) noexcept {
  const std::size_t n = AText.size();
  const char16_t* const src = AText.data();
  // Where in the output the last "%" that starts no escape is, or null.
  const char16_t* stray = nullptr;
  for (std::size_t i = 0;;) {
    const std::size_t percent = FindAny<u'%'>(AText, i);
    const std::size_t run = (percent == npos ? n : percent) - i;
    if (ALower) {
      AOut = CopyLowered(src + i, run, AOut);
    } else {
      std::memcpy(AOut, src + i, run * sizeof(char16_t));
      AOut += run;
    }
    if (percent == npos) return AOut;
    i = percent;
    const int high = i + 2 < n ? percent::HexValue(src[i + 1]) : -1;
    const int low = high >= 0 ? percent::HexValue(src[i + 2]) : -1;
    if (low < 0) {
      stray = AOut;
      *AOut++ = u'%';
      ++i;
      continue;
    }
    const auto byte = static_cast<char16_t>(high * 16 + low);
    // A decoded hex digit right after "%" or "%H" that starts no escape
    // would make one of them, so that a second pass read it otherwise.
    const bool makesEscape = stray != nullptr && percent::HexValue(byte) >= 0 &&
                             (AOut - stray == 1 || (AOut - stray == 2 && percent::HexValue(AOut[-1]) >= 0));
    if (byte < 128 && kUnreserved[byte] && !makesEscape) {
      *AOut++ = ALower ? LowerAscii(byte) : byte;
    } else {
      AOut = percent::PutEscape(AOut, static_cast<unsigned char>(byte));
    }
    i += 3;
  }
}

// Whether the n units at p hold a "." that begins a segment, without which
// no dot segment can be there: most paths, "index.html" and all.
bool MayHaveDotSegment(const char16_t* p, std::size_t n) noexcept {
  if (n == 0) return false;
  if (p[0] == u'.') return true;
  std::size_t i = 1;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i dots = _mm_cmpeq_epi16(Load8(p + i), Units(u'.'));
    const __m128i slashes = _mm_cmpeq_epi16(Load8(p + i - 1), Units(u'/'));
    if (_mm_movemask_epi8(_mm_and_si128(dots, slashes)) != 0) return true;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == u'.' && p[i - 1] == u'/') return true;
  return false;
}

// Section 5.2.4 on the n units at p, in place: the output never grows past
// what was read, so one buffer holds both. Returns the output's length.
std::size_t RemoveDotSegmentsInPlace(char16_t* p, std::size_t n) noexcept {
  std::size_t r = 0, w = 0; // the input is p[r, n), the output p[0, w)
  auto dropLastSegment = [&] {
    while (w > 0 && p[w - 1] != u'/') --w;
    if (w > 0) --w;
  };
  while (r < n) {
    const std::size_t m = n - r;
    const char16_t* in = p + r;
    if (in[0] == u'.') {
      if (m >= 2 && in[1] == u'/') { // A: "./"
        r += 2;
        continue;
      }
      if (m >= 3 && in[1] == u'.' && in[2] == u'/') { // A: "../"
        r += 3;
        continue;
      }
      if (m == 1 || (m == 2 && in[1] == u'.')) break; // D: "." or ".."
    } else if (in[0] == u'/' && m >= 2 && in[1] == u'.') {
      if (m == 2 || in[2] == u'/') { // B: "/./" or "/." becomes "/"
        r += m == 2 ? 1 : 2;
        p[r] = u'/';
        continue;
      }
      if (in[2] == u'.' && (m == 3 || in[3] == u'/')) { // C: "/../" or "/.." becomes "/"
        r += m == 3 ? 2 : 3;
        p[r] = u'/';
        dropLastSegment();
        continue;
      }
    }
    // E: the first segment, with its "/", moves to the output.
    std::size_t end = r + (in[0] == u'/' ? 1 : 0);
    while (end < n && p[end] != u'/') ++end;
    if (w != r) std::memmove(p + w, p + r, (end - r) * sizeof(char16_t));
    w += end - r;
    r = end;
  }
  return w;
}

// Finishes the path written from AAt to the end of AOut: its dot segments
// removed when ARemoveDots, then the "//" repair when no authority precedes
// it (see Recompose).
void FinishPath(std::u16string& AOut, std::size_t AAt, bool ARemoveDots, bool AHasAuthority) {
  if (ARemoveDots && MayHaveDotSegment(AOut.data() + AAt, AOut.size() - AAt))
    AOut.resize(AAt + RemoveDotSegmentsInPlace(AOut.data() + AAt, AOut.size() - AAt));
  if (!AHasAuthority && AOut.size() - AAt >= 2 && AOut[AAt] == u'/' && AOut[AAt + 1] == u'/') AOut.insert(AAt, u"/.");
}

void AppendDelimited(std::u16string& AOut, char16_t ADelim, bool AHas, Text APart) {
  if (!AHas) return;
  AOut.push_back(ADelim);
  AOut.append(APart);
}

struct TDefaultPort {
  Text Scheme, Port;
};
constexpr TDefaultPort kDefaultPorts[] = {
    {u"http", u"80"}, {u"https", u"443"}, {u"ws", u"80"}, {u"wss", u"443"}, {u"ftp", u"21"}};

// Whether APort, as written, is the port ADefault: digits only, leading
// zeros allowed.
bool IsPort(Text APort, Text ADefault) noexcept {
  if (ADefault.empty() || APort.empty()) return false;
  for (char16_t c : APort)
    if (c < u'0' || c > u'9') return false;
  const std::size_t zeros = APort.find_first_not_of(u'0');
  return zeros != npos && APort.substr(zeros) == ADefault;
}

} // namespace

TUriReference SplitReference(std::u16string_view AText) noexcept {
  TUriReference r;
  Text rest = AText;
  if (const std::size_t colon = FindAny<u':', u'/', u'?', u'#'>(rest);
      colon != npos && colon > 0 && rest[colon] == u':') {
    r.HasScheme = true;
    r.Scheme = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
  }
  if (rest.size() >= 2 && rest[0] == u'/' && rest[1] == u'/') {
    const std::size_t end = FindAny<u'/', u'?', u'#'>(rest, 2);
    r.HasAuthority = true;
    r.Authority = rest.substr(2, end == npos ? npos : end - 2);
    rest.remove_prefix(end == npos ? rest.size() : end);
  }
  const std::size_t pathEnd = FindAny<u'?', u'#'>(rest);
  r.Path = rest.substr(0, pathEnd);
  if (pathEnd == npos) return r;
  rest.remove_prefix(pathEnd);
  if (rest[0] == u'?') {
    const std::size_t hash = rest.find(u'#');
    r.HasQuery = true;
    r.Query = rest.substr(1, hash == npos ? npos : hash - 1);
    if (hash == npos) return r;
    rest.remove_prefix(hash);
  }
  r.HasFragment = true;
  r.Fragment = rest.substr(1);
  return r;
}

TAuthority SplitAuthority(std::u16string_view AAuthority) noexcept {
  TAuthority a;
  // The last "@" before any "[" ends the user information.
  std::size_t at = npos, bracket = 0;
  for (std::size_t from = 0;; from = at + 1) {
    bracket = FindAny<u'@', u'['>(AAuthority, from);
    if (bracket == npos || AAuthority[bracket] == u'[') break;
    at = bracket;
  }
  const std::size_t hostAt = at == npos ? 0 : at + 1;
  if (at != npos) {
    a.HasUserInfo = true;
    a.UserInfo = AAuthority.substr(0, at);
  }
  std::size_t colon = npos;
  if (bracket == hostAt) { // an IP literal: the port follows its "]"
    if (const std::size_t close = AAuthority.find(u']', bracket); close != npos)
      colon = FindAny<u':'>(AAuthority, close);
  } else {
    colon = FindAny<u':'>(AAuthority, hostAt);
  }
  a.Host = AAuthority.substr(hostAt, colon == npos ? npos : colon - hostAt);
  if (colon != npos) {
    a.HasPort = true;
    a.Port = AAuthority.substr(colon + 1);
  }
  return a;
}

void Recompose(const TUriReference& AReference, std::u16string& AOut) {
  const TUriReference& r = AReference;
  AOut.clear();
  AOut.reserve(r.Scheme.size() + r.Authority.size() + r.Path.size() + r.Query.size() + r.Fragment.size() + 7);
  if (r.HasScheme) {
    AOut.append(r.Scheme);
    AOut.push_back(u':');
  }
  if (r.HasAuthority) {
    AOut.append(u"//");
    AOut.append(r.Authority);
  }
  const std::size_t pathAt = AOut.size();
  AOut.append(r.Path);
  FinishPath(AOut, pathAt, false, r.HasAuthority);
  AppendDelimited(AOut, u'?', r.HasQuery, r.Query);
  AppendDelimited(AOut, u'#', r.HasFragment, r.Fragment);
}

std::u16string Recompose(const TUriReference& AReference) {
  std::u16string out;
  Recompose(AReference, out);
  return out;
}

void RemoveDotSegments(std::u16string_view APath, std::u16string& AOut) {
  AOut.assign(APath);
  AOut.resize(RemoveDotSegmentsInPlace(AOut.data(), AOut.size()));
}

std::u16string RemoveDotSegments(std::u16string_view APath) {
  std::u16string out;
  RemoveDotSegments(APath, out);
  return out;
}

TResolver::TResolver(std::u16string_view ABase) : FBase(ABase), FParts(SplitReference(FBase)) {
  if (!FParts.HasScheme)
    EIdBaseURIException::Toss(rtl::TErrorCode::BaseNoScheme, u"the base URI has no scheme: " + FBase);
}

TResolver& TResolver::operator=(const TResolver& AOther) {
  if (this != &AOther) {
    FBase = AOther.FBase;
    FParts = SplitReference(FBase);
  }
  return *this;
}

void TResolver::Resolve(std::u16string_view ARef, std::u16string& AOut) const {
  const TUriReference r = SplitReference(ARef);
  const TUriReference& base = FParts;
  AOut.clear();
  AOut.reserve(FBase.size() + ARef.size() + 4);

  AOut.append(r.HasScheme ? r.Scheme : base.Scheme);
  AOut.push_back(u':');
  // Where the authority, the path and the query come from: the reference
  // from the first component it defines on, the base before that.
  const bool ownAuthority = r.HasScheme || r.HasAuthority;
  const bool hasAuthority = ownAuthority ? r.HasAuthority : base.HasAuthority;
  if (hasAuthority) {
    AOut.append(u"//");
    AOut.append(ownAuthority ? r.Authority : base.Authority);
  }
  const std::size_t pathAt = AOut.size();
  const TUriReference* query = &r;
  bool removeDots = true;
  if (ownAuthority || (!r.Path.empty() && r.Path[0] == u'/')) {
    AOut.append(r.Path);
  } else if (r.Path.empty()) {
    AOut.append(base.Path);
    removeDots = false;
    if (!r.HasQuery) query = &base;
  } else { // 5.2.3, merge
    if (base.HasAuthority && base.Path.empty()) AOut.push_back(u'/');
    else if (const std::size_t slash = base.Path.rfind(u'/'); slash != npos)
      AOut.append(base.Path.substr(0, slash + 1));
    AOut.append(r.Path);
  }
  FinishPath(AOut, pathAt, removeDots, hasAuthority);
  AppendDelimited(AOut, u'?', query->HasQuery, query->Query);
  AppendDelimited(AOut, u'#', r.HasFragment, r.Fragment);
}

void Resolve(std::u16string_view ABase, std::u16string_view ARef, std::u16string& AOut) {
  TResolver(ABase).Resolve(ARef, AOut);
}

std::u16string Resolve(std::u16string_view ABase, std::u16string_view ARef) {
  std::u16string out;
  Resolve(ABase, ARef, out);
  return out;
}

std::u16string_view DefaultPort(std::u16string_view AScheme) noexcept {
  for (const TDefaultPort& d : kDefaultPorts)
    if (d.Scheme == AScheme) return d.Port;
  return {};
}

void Normalize(std::u16string_view AURI, std::u16string& AOut) {
  const TUriReference r = SplitReference(AURI);
  // Nothing grows but the path, by the "/" of an empty http(s) path or the
  // "/." of the "//" repair (never both), so the output is sized once.
  AOut.resize(AURI.size() + 2);
  char16_t* const first = AOut.data();
  char16_t* out = first;
  auto copy = [&out](Text AText) {
    std::memcpy(out, AText.data(), AText.size() * sizeof(char16_t));
    out += AText.size();
  };

  const char16_t* scheme = out;
  if (r.HasScheme) {
    for (char16_t c : r.Scheme) *out++ = LowerAscii(c);
    *out++ = u':';
  }
  const Text lowerScheme(scheme, r.HasScheme ? r.Scheme.size() : 0);
  if (r.HasAuthority) {
    const TAuthority a = SplitAuthority(r.Authority);
    copy(u"//");
    if (a.HasUserInfo) {
      out = NormalizeEscapes(a.UserInfo, out, false);
      *out++ = u'@';
    }
    out = NormalizeEscapes(a.Host, out, true);
    if (a.HasPort && !a.Port.empty() && !IsPort(a.Port, DefaultPort(lowerScheme))) {
      *out++ = u':';
      copy(a.Port);
    }
  }
  const std::size_t pathAt = static_cast<std::size_t>(out - first);
  out = NormalizeEscapes(r.Path, out, false);
  if (r.HasAuthority && out == first + pathAt && (lowerScheme == u"http" || lowerScheme == u"https")) *out++ = u'/';
  AOut.resize(static_cast<std::size_t>(out - first));

  const bool relativePath = !r.HasScheme && !r.HasAuthority && (r.Path.empty() || r.Path[0] != u'/');
  FinishPath(AOut, pathAt, !relativePath, r.HasAuthority);

  // The query and fragment after the path, whose length is known now.
  const std::size_t tail = static_cast<std::size_t>(r.HasQuery) + r.Query.size() +
                           static_cast<std::size_t>(r.HasFragment) + r.Fragment.size();
  if (tail == 0) return;
  const std::size_t at = AOut.size();
  AOut.resize(at + tail);
  out = AOut.data() + at;
  if (r.HasQuery) {
    *out++ = u'?';
    out = NormalizeEscapes(r.Query, out, false);
  }
  if (r.HasFragment) {
    *out++ = u'#';
    out = NormalizeEscapes(r.Fragment, out, false);
  }
  AOut.resize(static_cast<std::size_t>(out - AOut.data()));
}

std::u16string Normalize(std::u16string_view AURI) {
  std::u16string out;
  Normalize(AURI, out);
  return out;
}

} // namespace IdURI
