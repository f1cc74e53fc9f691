// Plain, slow restatements of the parse and of the percent rules, for the
// fuzz targets and the unit tests to compare the library against, plus a
// byte encoding that makes the library take its general path instead of
// the UTF-8 one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rtl/Encoding.h"
#include "rtl/Utf.h"

namespace fuzz {

// The fields of a parse, as the reference gives them.
struct TRefFields {
  std::u16string Protocol, Username, Password, Host, Port, Path, Document, Params, Bookmark;
  bool IPv6 = false;
};

// Cuts AText at the first ADelim: returns what precedes it and leaves what
// follows; without ADelim returns all of AText and empties it.
inline std::u16string RefCut(std::u16string& AText, char16_t ADelim) {
  const std::size_t at = AText.find(ADelim);
  std::u16string before = AText.substr(0, at);
  AText = at == std::u16string::npos ? u"" : AText.substr(at + 1);
  return before;
}

// Backslashes into "/" from after the first ":" (and the two separators
// right after it) up to the first "?" or "#".
inline std::u16string RefNormalize(std::u16string AText) {
  auto separator = [&](std::size_t i) { return i < AText.size() && (AText[i] == u'/' || AText[i] == u'\\'); };
  const std::size_t colon = AText.find(u':');
  std::size_t i = 0;
  if (colon != std::u16string::npos) i = separator(colon + 1) && separator(colon + 2) ? colon + 3 : colon + 1;
  for (; i < AText.size() && AText[i] != u'?' && AText[i] != u'#'; ++i)
    if (AText[i] == u'\\') AText[i] = u'/';
  return AText;
}

// The parse followed step by step on plain strings: slow and direct, so
// that the record's scans and shortcuts have something to be compared with.
inline TRefFields RefParse(std::u16string_view AText) {
  TRefFields f;
  std::u16string w = RefNormalize(std::u16string(AText));
  const std::size_t p = w.find(u"://");
  const bool absolute = p != std::u16string::npos;
  if (absolute) {
    f.Protocol = w.substr(0, p);
    w.erase(0, p + 3);
  }
  if (const std::size_t q = w.find(u'?'); q != std::u16string::npos) {
    f.Params = w.substr(q + 1);
    w.resize(q);
  }
  if (absolute) {
    std::u16string a = RefCut(w, u'/');
    // The user information ends at the last "@" before the first "[".
    if (const std::size_t at = a.substr(0, a.find(u'[')).rfind(u'@'); at != std::u16string::npos) {
      std::u16string info = a.substr(0, at);
      a.erase(0, at + 1);
      f.Username = RefCut(info, u':');
      if (!f.Username.empty()) f.Password = info;
    }
    const std::size_t open = a.find(u'['), close = a.find(u']');
    if (open != std::u16string::npos && close != std::u16string::npos && close > open) {
      f.Host = a.substr(open + 1, close - open - 1);
      a.erase(0, close + 1);
      RefCut(a, u':');
      f.IPv6 = true;
    } else {
      f.Host = RefCut(a, u':');
    }
    f.Port = a;
  }
  if (absolute) f.Path.push_back(u'/');
  if (const std::size_t slash = w.rfind(u'/'); slash != std::u16string::npos) {
    f.Path += w.substr(0, slash + 1);
    w.erase(0, slash + 1);
  }
  f.Document = RefCut(w, u'#');
  f.Bookmark = w;
  return f;
}

// The server of a parse as a parent URL writes it: protocol, "://", the
// host (in brackets when it was in brackets) and ":" with the port when
// there is one.
inline std::u16string RefServer(const TRefFields& AFields) {
  std::u16string server = AFields.Protocol + u"://";
  server += AFields.IPv6 ? u"[" + AFields.Host + u"]" : AFields.Host;
  if (!AFields.Port.empty()) server += u":" + AFields.Port;
  return server;
}

// The parent URL by its rule, on the reference parse: the server, then
// path + document with one trailing "/" dropped, up to its last "/" (with
// or without that "/"); empty unless AURL is at least two code units
// longer than the server.
inline std::u16string RefParent(std::u16string_view AURL, bool AWithTrailingSlash) {
  const TRefFields f = RefParse(AURL);
  const std::u16string server = RefServer(f);
  if (server.size() + 1 >= AURL.size()) return u"";
  std::u16string path = f.Path + f.Document;
  if (!path.empty() && path.back() == u'/') path.pop_back();
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return server;
  return server + path.substr(0, AWithTrailingSlash ? slash + 1 : slash);
}

// UTF-8, but not the library's own instance: the encoders then ask for the
// bytes of one character at a time and the decoder converts through it,
// and the results must be those of the UTF-8 fast path.
class TForwardingUTF8 final : public rtl::TEncoding {
public:
  void GetBytes(std::u16string_view AChars, std::string& AOut) const override {
    rtl::TEncoding::UTF8()->GetBytes(AChars, AOut);
  }
  std::u16string GetString(std::string_view ABytes) const override { return rtl::TEncoding::UTF8()->GetString(ABytes); }
};

inline const TForwardingUTF8 kForwardingUTF8;

// Index of the first surrogate that is not half of a pair, or npos.
inline std::size_t FirstLoneSurrogate(std::u16string_view AText) {
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (rtl::IsSurrogatePairAt(AText, i)) {
      ++i;
      continue;
    }
    if (rtl::IsSurrogate(AText[i])) return i;
  }
  return std::u16string_view::npos;
}

// The escape sets and ranges of the encoders: PathEncode's, ParamsEncode's
// and ComponentEncode's (everything but the unreserved characters).
struct TEncodeRule {
  std::u16string_view Set;
  char16_t LastCopied;
};
inline constexpr TEncodeRule kPathRule{u"*<>#%\"{}|\\^[]`+", 0x7F};
inline constexpr TEncodeRule kParamsRule{u"*<>#%\"{}|\\^[]`", 0x80};
inline constexpr TEncodeRule kComponentRule{u"!\"#$%&'()*+,/:;<=>?@[\\]^`{|}", u'~'};

inline bool Copied(const TEncodeRule& ARule, char16_t c) {
  return c >= 0x21 && c <= ARule.LastCopied && ARule.Set.find(c) == std::u16string_view::npos;
}

// The encoding of text without lone surrogates: copied units as they are,
// every other character as "%XX" per UTF-8 byte, upper-case hex.
inline std::u16string Encoded(std::u16string_view AText, const TEncodeRule& ARule) {
  static constexpr char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (Copied(ARule, AText[i])) {
      out.push_back(AText[i]);
      continue;
    }
    const std::size_t n = rtl::IsHighSurrogate(AText[i]) ? 2 : 1;
    for (const unsigned char b : rtl::Utf16ToUtf8(AText.substr(i, n))) {
      out.push_back(u'%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    }
    i += n - 1;
  }
  return out;
}

// Hex reading of the decoder: trailing units up to U+0020 dropped, then one
// or more ASCII hex digits and nothing else; -1 otherwise.
inline long ReadHex(std::u16string_view AUnits) {
  while (!AUnits.empty() && AUnits.back() <= u' ') AUnits.remove_suffix(1);
  if (AUnits.empty()) return -1;
  long value = 0;
  for (const char16_t c : AUnits) {
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return -1;
    value = value * 16 + d;
  }
  return value;
}

// The decoding, step by step as it is described: bytes collected from
// literal characters (ASCII as its byte, any other character, a surrogate
// pair as one, as its UTF-8 bytes), "%XX" and "%uXXXX" (one code unit
// alone), a lone surrogate as U+FFFD, then decoded strictly as UTF-8.
inline std::u16string Decoded(std::u16string_view AText) {
  std::string bytes;
  std::size_t i = 0;
  while (i < AText.size()) {
    if (AText[i] != u'%') {
      const std::size_t n = rtl::IsSurrogatePairAt(AText, i) ? 2 : 1;
      rtl::AppendUtf8(bytes, AText.substr(i, n));
      i += n;
    } else if (i + 1 < AText.size() && (AText[i + 1] == u'u' || AText[i + 1] == u'U')) {
      const long v = ReadHex(AText.substr(std::min(i + 2, AText.size()), 4));
      if (v >= 0) rtl::AppendUtf8(bytes, static_cast<char32_t>(v));
      i += 6;
    } else {
      const long v = ReadHex(AText.substr(i + 1, 2));
      if (v >= 0) bytes.push_back(static_cast<char>(v));
      i += 3;
    }
  }
  return rtl::Utf8ToUtf16(bytes).value_or(u"");
}

} // namespace fuzz
