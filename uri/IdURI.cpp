#include "uri/IdURI.h"

#include <bit>

#include "uri/IdText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace IdURI {

using detail::Fetch;
using detail::Pos;
using detail::RPosSlash;
using detail::Text;

namespace {

constexpr std::size_t npos = Text::npos;

bool IsSeparator(char16_t ACh) noexcept { return ACh == u'/' || ACh == u'\\'; }

// Index at which the backslash scan of NormalizePath starts, given the
// index of the first ":" (npos for none).
std::size_t NormalizeStart(Text AText, std::size_t AColon) noexcept {
  if (AColon == npos) return 0;
  // "c:\\x", "http:\/x": the two separators after the colon stay.
  if (AColon + 2 < AText.size() && IsSeparator(AText[AColon + 1]) && IsSeparator(AText[AColon + 2])) return AColon + 3;
  return AColon + 1;
}

void NormalizeFrom(char16_t* AText, std::size_t ALength, std::size_t AStart) noexcept {
  for (std::size_t i = AStart; i < ALength; ++i) {
    const char16_t ch = AText[i];
    if (ch == u'?' || ch == u'#') break;
    if (ch == u'\\') AText[i] = u'/';
  }
}

// The code units that the scans of the absolute form stop at; a table
// lookup keeps ordinary characters to one test each.
enum : unsigned char { kPlain = 0, kStop = 1 };
constexpr auto kDelimiters = [] {
  struct Table {
    unsigned char At[128] = {};
  } t;
  for (char16_t ch : u"/\\?#@:[]")
    if (ch != 0) t.At[ch] = kStop;
  return t;
}();

// One lookup and one branch per code unit, taken only at a delimiter:
// code units from 127 up share the entry of DEL, which is no delimiter.
bool IsDelimiter(char16_t ACh) noexcept { return kDelimiters.At[ACh < 127 ? ACh : 127] == kStop; }

// The scans of the absolute form stop at these code units: in the
// authority at any of them, in the path only at "?", "#" and "\\".
enum class TStops { Authority, Path };

bool IsStop(TStops AStops, char16_t ACh) noexcept {
  if (AStops == TStops::Path) return ACh == u'?' || ACh == u'#' || ACh == u'\\';
  return IsDelimiter(ACh);
}

#if defined(__SSE2__)
// Bit k is set when AAt[k], of the 8 code units at AAt, is a stop.
template <TStops AStops>
unsigned StopBits(const char16_t* AAt) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt));
  auto is = [&](char16_t ACh) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(ACh))); };
  __m128i m = _mm_or_si128(_mm_or_si128(is(u'?'), is(u'#')), is(u'\\'));
  if constexpr (AStops == TStops::Authority)
    m = _mm_or_si128(_mm_or_si128(_mm_or_si128(m, is(u'/')), _mm_or_si128(is(u'@'), is(u':'))),
                     _mm_or_si128(is(u'['), is(u']')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(m, _mm_setzero_si128())));
}
#endif

// Index of the first stop at or after AFrom, or ALength. URLs hold few
// delimiters, so eight code units are tested at a time where the processor
// allows; the last, partial block is tested by a block that ends at the
// end of the text, with the code units before AFrom masked off.
template <TStops AStops>
std::size_t NextStop(const char16_t* AText, std::size_t AFrom, std::size_t ALength) noexcept {
#if defined(__SSE2__)
  if (ALength >= 8) {
    std::size_t i = AFrom;
    for (; i + 8 <= ALength; i += 8)
      if (const unsigned bits = StopBits<AStops>(AText + i)) return i + std::countr_zero(bits);
    if (i < ALength) {
      const std::size_t last = ALength - 8;
      if (const unsigned bits = StopBits<AStops>(AText + last) >> (i - last)) return i + std::countr_zero(bits);
    }
    return ALength;
  }
#endif
  for (std::size_t i = AFrom; i < ALength; ++i)
    if (IsStop(AStops, AText[i])) return i;
  return ALength;
}

#if defined(__SSE2__)
// Bit k is set when AAt[k], of the 8 code units at AAt, is ACh.
unsigned UnitBits(const char16_t* AAt, char16_t ACh) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAt));
  const __m128i m = _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(ACh)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(m, _mm_setzero_si128())));
}
#endif

// Index of the first ACh at or after AFrom, or npos.
std::size_t FirstUnit(const char16_t* AText, std::size_t AFrom, std::size_t ALength, char16_t ACh) noexcept {
  std::size_t i = AFrom;
#if defined(__SSE2__)
  for (; i + 8 <= ALength; i += 8)
    if (const unsigned bits = UnitBits(AText + i, ACh)) return i + std::countr_zero(bits);
#endif
  for (; i < ALength; ++i)
    if (AText[i] == ACh) return i;
  return npos;
}

// Index of the last ACh before ATo and at or after AFrom, or npos; the
// backward twin of NextStop, eight code units at a time where it can.
std::size_t LastUnit(const char16_t* AText, std::size_t AFrom, std::size_t ATo, char16_t ACh) noexcept {
  std::size_t i = ATo;
#if defined(__SSE2__)
  for (; i >= AFrom + 8; i -= 8)
    if (const unsigned bits = UnitBits(AText + i - 8, ACh)) return i - 8 + (31 - std::countl_zero(bits));
#endif
  while (i > AFrom)
    if (AText[--i] == ACh) return i;
  return npos;
}

// Puts the ALength code units at AFrom into AField, whose buffer is kept
// when it is large enough (a record parsed again stops allocating) and is
// otherwise replaced once by one of the final size. append is the lean
// path of std::basic_string for this: no aliasing test, no old contents.
void Store(std::u16string& AField, Text AValue) {
  AField.clear();
  AField.append(AValue.data(), AValue.size());
}

} // namespace

TIdURI::TIdURI(std::u16string_view AURI) {
  if (!AURI.empty()) SetURI(AURI);
}

void TIdURI::NormalizePath(std::u16string& APath) {
  NormalizeFrom(APath.data(), APath.size(), NormalizeStart(APath, APath.find(u':')));
}

namespace {

// The parts of a URL, in the order of the record's fields.
enum class TPart { Protocol, Username, Password, Host, Port, Path, Document, Params, Bookmark };

// The parse of the n code units at t, which are normalized in place on the
// way. It hands each part it finds to AOut.Set(part, view of t) and names
// each part the text lacks in AOut.Clear(part), every part once, and calls
// AOut.IPv6() for a host in brackets: SetURI stores the parts in the
// record's fields, Split keeps the views. Written once for both and
// inlined into each, so that neither pays for the other's form.
template <class TOut>
[[gnu::always_inline]] inline void SplitText(char16_t* const t, const std::size_t n, TOut& AOut) {
  auto view = [t](std::size_t AFrom, std::size_t ATo) { return Text(t + AFrom, ATo - AFrom); };

  // Where "://" stands, when the text has one. In nearly every URL it is
  // the first ":", and then the backslash scan starts right after it, at
  // the same place as the scan for the delimiters below: both are done in
  // one pass. Otherwise the text is normalized first and searched after.
  const std::size_t colon = FirstUnit(t, 0, n, u':');
  std::size_t p = npos;
  bool normalizing = false; // the delimiter scan still turns "\" into "/"
  if (colon != npos && colon + 2 < n && t[colon + 1] == u'/' && t[colon + 2] == u'/') {
    p = colon;
    normalizing = true;
  } else {
    NormalizeFrom(t, n, NormalizeStart(Text(t, n), colon));
    p = Text(t, n).find(u"://", colon == npos ? 0 : colon);
  }
  const Text W(t, n); // stays as it is from here on

  if (p == npos) {
    // Relative form: only path, document, parameters and bookmark.
    Text rest = W;
    if (const std::size_t q = Pos(u'?', rest); q > 0) {
      AOut.Set(TPart::Params, rest.substr(q));
      rest = rest.substr(0, q - 1);
    } else {
      AOut.Clear(TPart::Params);
    }
    const std::size_t s = RPosSlash(rest);
    AOut.Set(TPart::Path, rest.substr(0, s));
    rest.remove_prefix(s);
    AOut.Set(TPart::Document, Fetch(rest, u'#'));
    AOut.Set(TPart::Bookmark, rest);
    for (TPart part : {TPart::Protocol, TPart::Username, TPart::Password, TPart::Host, TPart::Port}) AOut.Clear(part);
    return;
  }

  // Absolute form. One forward pass from after "://" to the first "?"
  // (or the end) finds the authority's "@", ":", "[" and "]", the "/" that
  // ends it, the last "/" of the path and the first "#" after that.
  const std::size_t authority = p + 3;
  std::size_t i = authority;
  std::size_t at = npos, userColon = npos;                 // user information
  std::size_t hostColon = npos, open = npos, close = npos; // after the "@"
  constexpr auto inAuthority = NextStop<TStops::Authority>;
  for (i = inAuthority(t, i, n); i < n; i = inAuthority(t, i + 1, n)) {
    char16_t ch = t[i];
    if (ch == u'\\') {
      if (!normalizing) continue;
      t[i] = ch = u'/';
    }
    if (ch == u'/' || ch == u'?') break;
    switch (ch) {
    case u'#': normalizing = false; break; // the scan of backslashes ends
    case u'@':
      // The last "@" ends the user information, so that a raw "@" in a
      // password stays in it; but not one after a "[", which belongs to
      // the bracketed host (http://u@[a@b]/).
      if (open == npos) {
        at = i;
        if (userColon == npos) userColon = hostColon; // the first ":" of the user information
        hostColon = close = npos;
      }
      break;
    case u':':
      if (hostColon == npos) hostColon = i;
      break;
    case u'[':
      if (open == npos) open = i;
      break;
    case u']':
      if (close == npos) close = i;
      break;
    default: break;
    }
  }
  const std::size_t authorityEnd = i;

  // The "/" that ended the authority comes back as the path's first
  // character; an authority with nothing after it still gets "/".
  // In the path, forward to the first "?", turning backslashes into "/"
  // up to the first "#"; then back from there to the last "/". Only a "#"
  // after that "/" is in the document text and starts the bookmark.
  std::size_t lastSlash = npos, hash = npos;
  if (i < n && t[i] == u'/') {
    const std::size_t pathStart = i;
    std::size_t firstHash = npos;
    constexpr auto inPath = NextStop<TStops::Path>;
    for (i = inPath(t, i + 1, n); i < n; i = inPath(t, i + 1, n)) {
      const char16_t ch = t[i];
      if (ch == u'?') break;
      if (ch == u'#') {
        if (firstHash == npos) firstHash = i;
        normalizing = false;
      } else if (normalizing) { // a backslash
        t[i] = u'/';
      }
    }
    lastSlash = LastUnit(t, pathStart, i, u'/'); // found: t[pathStart] is one
    if (firstHash != npos) hash = firstHash > lastSlash ? firstHash : W.substr(0, i).find(u'#', lastSlash + 1);
  }
  const std::size_t end = i; // the first "?" after "://", or n

  AOut.Set(TPart::Protocol, view(0, p));

  std::size_t hostStart = authority;
  if (at != npos) {
    hostStart = at + 1;
    const std::size_t nameEnd = userColon == npos ? at : userColon;
    AOut.Set(TPart::Username, view(authority, nameEnd));
    // A password is only meaningful after a user name.
    if (nameEnd > authority && userColon != npos) AOut.Set(TPart::Password, view(userColon + 1, at));
    else AOut.Clear(TPart::Password);
  } else {
    AOut.Clear(TPart::Username);
    AOut.Clear(TPart::Password);
  }

  if (open != npos && close != npos && close > open) {
    AOut.Set(TPart::Host, view(open + 1, close));
    // The port follows the first ":" after the "]"; what stands between
    // the "]" and that ":" is dropped.
    const std::size_t portColon = W.substr(0, authorityEnd).find(u':', close + 1);
    if (portColon == npos) AOut.Clear(TPart::Port);
    else AOut.Set(TPart::Port, view(portColon + 1, authorityEnd));
    AOut.IPv6();
  } else if (hostColon != npos) {
    AOut.Set(TPart::Host, view(hostStart, hostColon));
    AOut.Set(TPart::Port, view(hostColon + 1, authorityEnd));
  } else {
    AOut.Set(TPart::Host, view(hostStart, authorityEnd));
    AOut.Clear(TPart::Port);
  }

  std::size_t documentStart;
  if (lastSlash == npos) {
    AOut.Set(TPart::Path, u"/");
    documentStart = end; // nothing left between authority and parameters
  } else {
    AOut.Set(TPart::Path, view(authorityEnd, lastSlash + 1));
    documentStart = lastSlash + 1;
  }
  if (hash == npos) {
    AOut.Set(TPart::Document, view(documentStart, end));
    AOut.Clear(TPart::Bookmark);
  } else {
    AOut.Set(TPart::Document, view(documentStart, hash));
    AOut.Set(TPart::Bookmark, view(hash + 1, end));
  }
  if (end < n) AOut.Set(TPart::Params, view(end + 1, n));
  else AOut.Clear(TPart::Params);
}

// The parts as views, for Split.
struct TToViews {
  TIdURISplit& Split;
  Text& Part(TPart APart) noexcept {
    switch (APart) {
    case TPart::Protocol: return Split.Protocol;
    case TPart::Username: return Split.Username;
    case TPart::Password: return Split.Password;
    case TPart::Host: return Split.Host;
    case TPart::Port: return Split.Port;
    case TPart::Path: return Split.Path;
    case TPart::Document: return Split.Document;
    case TPart::Params: return Split.Params;
    case TPart::Bookmark: break;
    }
    return Split.Bookmark;
  }
  void Set(TPart APart, Text AValue) noexcept { Part(APart) = AValue; }
  void Clear(TPart) noexcept {} // a new split is empty
  void IPv6() noexcept { Split.IPVersion = Id_IPv6; }
};

} // namespace

TIdURISplit TIdURI::Split(std::u16string& AText) {
  TIdURISplit split;
  TToViews out{split};
  SplitText(AText.data(), AText.size(), out);
  return split;
}

void TIdURI::SetURI(std::u16string_view AURI) {
  // The parts into the fields, each replaced.
  struct TToFields {
    TIdURI& URI;
    std::u16string& Part(TPart APart) noexcept {
      switch (APart) {
      case TPart::Protocol: return URI.FProtocol;
      case TPart::Username: return URI.FUserName;
      case TPart::Password: return URI.FPassword;
      case TPart::Host: return URI.FHost;
      case TPart::Port: return URI.FPort;
      case TPart::Path: return URI.Fpath;
      case TPart::Document: return URI.FDocument;
      case TPart::Params: return URI.FParams;
      case TPart::Bookmark: break;
      }
      return URI.FBookmark;
    }
    void Set(TPart APart, Text AValue) { Store(Part(APart), AValue); }
    void Clear(TPart APart) noexcept { Part(APart).clear(); }
    void IPv6() noexcept { URI.FIPVersion = Id_IPv6; }
  } out{*this};
  Store(FURI, AURI);
  FIPVersion = Id_IPv4;
  SplitText(FURI.data(), FURI.size(), out);
}

} // namespace IdURI
