#include "uri/IdURI.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/Reference.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace {

using IdURI::EIdURIException;
using IdURI::TIdURI;
using namespace std::string_literals;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// UTF-8 by both of the library's paths: the fast one (no encoding object,
// or the library's own UTF-8 object, which it recognises) and the general
// one, through an object of another class that forwards to UTF-8.
const rtl::TEncoding* const kBothPaths[] = {nullptr, &fuzz::kForwardingUTF8};
const char* PathName(const rtl::TEncoding* AEncoding) { return AEncoding ? "general path" : "fast path"; }

// Upper-case "%XX" per UTF-8 byte, written here without the library.
std::u16string Escaped(std::u16string_view AChars) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (unsigned char b : rtl::Utf16ToUtf8(AChars)) {
    out.push_back(u'%');
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

struct EncodeCase {
  std::u16string input, params, path;
};

TEST(Encode, Table) {
  const EncodeCase cases[] = {
      {u"", u"", u""},
      {u"a+b c", u"a+b%20c", u"a%2Bb%20c"},
      {u"*", u"%2A", u"%2A"},
      {u"a%20b", u"a%2520b", u"a%2520b"},
      {u"\0"s, u"%00", u"%00"},
      {u"\t", u"%09", u"%09"},
      {u"\x7F", u"\x7F", u"\x7F"},
      {u"\x80", u"\x80", u"%C2%80"},
      {u"\x81", u"%C2%81", u"%C2%81"},
      {u"\u00e9", u"%C3%A9", u"%C3%A9"},
      {u"\u20ac", u"%E2%82%AC", u"%E2%82%AC"},
      {u"\U0001F600", u"%F0%9F%98%80", u"%F0%9F%98%80"},
      {u"\uFFFF", u"%EF%BF%BF", u"%EF%BF%BF"},
      {u"q=a&b=c/d?e:f!$'(),;~", u"q=a&b=c/d?e:f!$'(),;~", u"q=a&b=c/d?e:f!$'(),;~"},
      {u"*<>#%\"{}|\\^[]`", u"%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60",
       u"%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {u"/\u65e5\u672c/x y.htm", u"/%E6%97%A5%E6%9C%AC/x%20y.htm", u"/%E6%97%A5%E6%9C%AC/x%20y.htm"},
      {u"ab\U0001F600cd\u00e9", u"ab%F0%9F%98%80cd%C3%A9", u"ab%F0%9F%98%80cd%C3%A9"},
  };
  for (const EncodeCase& c : cases) {
    for (const rtl::TEncoding* e : kBothPaths) {
      EXPECT_EQ(TIdURI::ParamsEncode(c.input, e), c.params) << U8(c.input) << ", " << PathName(e);
      EXPECT_EQ(TIdURI::PathEncode(c.input, e), c.path) << U8(c.input) << ", " << PathName(e);
    }
    EXPECT_EQ(TIdURI::ParamsEncode(c.input, rtl::TEncoding::UTF8()), c.params) << U8(c.input);
    EXPECT_EQ(TIdURI::PathEncode(c.input, rtl::TEncoding::UTF8()), c.path) << U8(c.input);
  }
}

// Every code unit outside the surrogates, alone and between letters, against
// the rule: copied in the range except the escape set, else its bytes.
TEST(Encode, EveryCodeUnitFollowsItsRange) {
  const std::u16string paramsSet = u"*<>#%\"{}|\\^[]`";
  const std::u16string pathSet = paramsSet + u"+";
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::u16string c(1, static_cast<char16_t>(u));
    const bool paramsCopies = u >= 0x21 && u <= 0x80 && paramsSet.find(c[0]) == std::u16string::npos;
    const bool pathCopies = u >= 0x21 && u <= 0x7F && pathSet.find(c[0]) == std::u16string::npos;
    for (const rtl::TEncoding* e : kBothPaths) {
      ASSERT_EQ(TIdURI::ParamsEncode(u"a" + c + u"b", e), u"a" + (paramsCopies ? c : Escaped(c)) + u"b")
          << std::hex << static_cast<unsigned>(u) << ", " << PathName(e);
      ASSERT_EQ(TIdURI::PathEncode(c + u"z", e), (pathCopies ? c : Escaped(c)) + u"z")
          << std::hex << static_cast<unsigned>(u) << ", " << PathName(e);
    }
  }
}

// Long mixed texts against the same rule applied one character at a time:
// the encoders work on blocks of code units, and a fault at a block's edge
// (a copied U+0080 miscounted, say) shows only in texts longer than a block.
TEST(Encode, MixedTextsMatchTheRuleCharacterByCharacter) {
  const std::u16string paramsSet = u"*<>#%\"{}|\\^[]`";
  const std::u16string pathSet = paramsSet + u"+";
  static const std::u16string alphabet = u"abcXYZ019-._~/ +%#*<>\"{}|\\^[]`\t\x7F\x80\x81\u00e9\u3042\uFFFF";
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> len(0, 70);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size());
  for (int n = 0; n < 3000; ++n) {
    std::u16string t, params, path;
    // Long plain runs now and then, so that whole blocks pass unescaped.
    if (rng() % 4 == 0) t.assign(rng() % 20, u'a');
    for (int k = len(rng); k > 0; --k) {
      const std::size_t i = pick(rng);
      t += i == alphabet.size() ? std::u16string(u"\U0001F600") : std::u16string(1, alphabet[i]);
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::size_t n16 = (t[i] >= 0xD800 && t[i] <= 0xDBFF) ? 2 : 1;
      const std::u16string c = t.substr(i, n16);
      const char16_t u = c[0];
      const bool paramsCopies = u >= 0x21 && u <= 0x80 && paramsSet.find(u) == std::u16string::npos;
      const bool pathCopies = u >= 0x21 && u <= 0x7F && pathSet.find(u) == std::u16string::npos;
      params += paramsCopies ? c : Escaped(c);
      path += pathCopies ? c : Escaped(c);
      i += n16 - 1;
    }
    for (const rtl::TEncoding* e : kBothPaths) {
      ASSERT_EQ(TIdURI::ParamsEncode(t, e), params) << U8(t) << ", " << PathName(e);
      ASSERT_EQ(TIdURI::PathEncode(t, e), path) << U8(t) << ", " << PathName(e);
    }
  }
}

TEST(Encode, LoneSurrogateNamesItsPosition) {
  struct Case {
    std::u16string input;
    const char16_t* message;
  } const cases[] = {
      {u"\xDC00", u"Lone surrogate at position 1"},
      {u"\xDC00\xDC00", u"Lone surrogate at position 1"}, // two lows are no pair
      {u"\xD83Dx", u"Lone surrogate at position 1"},
      {u"ab\xD800", u"Lone surrogate at position 3"},            // at the end
      {u"a\xDC00\xD800\xDC00", u"Lone surrogate at position 2"}, // a low before a pair
      {u"\xD83D\xDE00\xDE00", u"Lone surrogate at position 3"},  // a low after a pair
      {u"%\xD800\xD800\xDC00", u"Lone surrogate at position 2"}, // two highs
  };
  for (const Case& c : cases) {
    for (auto encode : {&TIdURI::PathEncode, &TIdURI::ParamsEncode}) {
      for (const rtl::TEncoding* way : kBothPaths) {
        try {
          encode(c.input, way);
          ADD_FAILURE() << "no exception, " << PathName(way);
        } catch (const rtl::EArgumentException& e) {
          EXPECT_EQ(e.Message(), c.message) << PathName(way);
        }
      }
    }
  }
}

struct DecodeCase {
  std::u16string input, expected;
};

TEST(Decode, Table) {
  const DecodeCase cases[] = {
      {u"", u""},
      {u"a%20b", u"a b"},
      {u"a%2Bb+c", u"a+b+c"},
      {u"%7e%7E", u"~~"},
      {u"%C3%A9", u"\u00e9"},
      {u"%c3%a9", u"\u00e9"},
      {u"%u00e9", u"\u00e9"},
      {u"%U00E9", u"\u00e9"},
      {u"%E2%82%AC", u"\u20ac"},
      {u"%u20AC", u"\u20ac"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      // Strict UTF-8 through escapes: the edges of the second-byte bounds.
      {u"a%E0%80%AFb", u""}, // overlong "/"
      {u"a%E0%A0%80b", u"a\u0800b"},
      {u"a%ED%A0%80b", u""}, // an encoded surrogate
      {u"a%ED%9F%BFb", u"a\ud7ffb"},
      {u"a%F0%8F%BF%BFb", u""}, // overlong, four bytes
      {u"a%F4%90%80%80b", u""}, // above U+10FFFF
      {u"a%F4%8F%BF%BFb", u"a\U0010FFFFb"},
      {u"a%C0%AFb", u""},
      {u"%41%u0042%43", u"ABC"},
      {u"%00", u"\0"s},
      {u"x%E9y", u""},
      {u"%C3", u""},
      // Literal characters are kept: each gives its own UTF-8 bytes.
      {u"\u00e9", u"\u00e9"},
      {u"\u00c3\u00a9", u"\u00c3\u00a9"},
      {u"\u3042", u"\u3042"},
      {u"caf\u00e9%20x", u"caf\u00e9 x"},
      {u"\u65e5\u672c%E8%AA%9E", u"\u65e5\u672c\u8a9e"},
      {u"\U0001F600%21", u"\U0001F600!"},
      {u"a\xD800"
       u"b",
       u"a\uFFFDb"},
      {u"\x80", u"\x80"},
      {u"\xDC00\xD800", u"\uFFFD\uFFFD"}, // a low before a high is no pair
      {u"\xD83D%uDE00", u"\uFFFD\uFFFD"}, // nor a literal half with an escaped one
      {u"%C3\u00e9", u""},                // a lead byte, then a character's own lead
      {u"\u00e9%A9", u""},                // a stray continuation after a character
      {u"%E6%97\u672c", u""},
      {u"%F0%9F%98\xD800", u""}, // U+FFFD's bytes do not end a sequence either
      {u"100%", u"100"},
      {u"a%4", u"a\x04"},
      {u"%4 x", u"\x04x"},
      {u"%4\tx", u"\x04x"},
      {u"% 4x", u"x"},
      {u"%zz1", u"1"},
      {u"%4G1", u"1"},
      {u"%%41", u"1"},
      {u"%-11", u"1"},
      {u"%+11", u"1"},
      {u"%\uFF11\uFF11x", u"x"}, // full-width digits are not hex
      {u"%u004", u"\x04"},
      {u"%u41  x", u"Ax"},
      {u"%u 41xy", u"y"},
      {u"a%u", u"a"},
      {u"a%u1", u"a\x01"},
      {u"%uZZZZab", u"ab"},
      {u"%u12345", u"\u12345"},
      // Halves of a pair are converted on their own: one U+FFFD each.
      {u"%uD83D%uDE00", u"\uFFFD\uFFFD"},
      {u"%uD83Dx", u"\uFFFDx"},
      {u"%uDC00%C3%A9", u"\uFFFD\u00e9"},
  };
  std::u16string reused = u"left by the case before, and longer than any of them";
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(TIdURI::URLDecode(c.input), c.expected) << U8(c.input);
    EXPECT_EQ(TIdURI::URLDecode(c.input, rtl::TEncoding::UTF8()), c.expected) << U8(c.input);
    // Another UTF-8 object takes the general path, through its GetBytes.
    EXPECT_EQ(TIdURI::URLDecode(c.input, &fuzz::kForwardingUTF8), c.expected) << U8(c.input);
    // Into a text used again: nothing of what it held may show.
    TIdURI::URLDecode(c.input, reused);
    EXPECT_EQ(reused, c.expected) << U8(c.input);
    TIdURI::URLDecode(c.input, reused, &fuzz::kForwardingUTF8);
    EXPECT_EQ(reused, c.expected) << U8(c.input);
  }
}

// Every code unit but "%" as a literal: kept, a lone surrogate as U+FFFD;
// after a complete escaped character too, but never after a lead byte.
TEST(Decode, EveryLiteralCodeUnitIsKept) {
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    if (u == u'%') continue;
    const std::u16string c(1, static_cast<char16_t>(u));
    const std::u16string kept = u >= 0xD800 && u <= 0xDFFF ? u"\uFFFD" : c;
    for (const rtl::TEncoding* e :
         {static_cast<const rtl::TEncoding*>(nullptr), static_cast<const rtl::TEncoding*>(&fuzz::kForwardingUTF8)}) {
      ASSERT_EQ(TIdURI::URLDecode(c, e), kept) << std::hex << static_cast<unsigned>(u);
      ASSERT_EQ(TIdURI::URLDecode(u"ab" + c + u"cdefghijklmn", e), u"ab" + kept + u"cdefghijklmn")
          << std::hex << static_cast<unsigned>(u);
      ASSERT_EQ(TIdURI::URLDecode(u"%C3%A9" + c + u"%41", e), u"\u00e9" + kept + u"A")
          << std::hex << static_cast<unsigned>(u);
      ASSERT_EQ(TIdURI::URLDecode(u"x%C3" + c, e), u"") << std::hex << static_cast<unsigned>(u);
    }
  }
}

// Literal runs are scanned several code units at a time: an escape or a
// non-ASCII character at any offset must still be found, and every literal
// kept.
TEST(Decode, EscapesAtEveryOffsetOfALiteralRun) {
  for (const rtl::TEncoding* e : kBothPaths) {
    auto Decode = [e](std::u16string_view AText) { return TIdURI::URLDecode(AText, e); };
    for (std::size_t before = 0; before <= 35; ++before) {
      for (std::size_t after : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u}) {
        const std::u16string a(before, u'a'), z(after, u'z');
        const std::string where = std::to_string(before) + "," + std::to_string(after) + ", " + PathName(e);
        EXPECT_EQ(Decode(a + u"%41" + z), a + u"A" + z) << where;
        EXPECT_EQ(Decode(a + u"%u00e9" + z), a + u"\u00e9" + z) << where;
        EXPECT_EQ(Decode(a + u"\u3042" + z), a + u"\u3042" + z) << where;
        EXPECT_EQ(Decode(a + u"\U0001F600" + z), a + u"\U0001F600" + z) << where;
        EXPECT_EQ(Decode(a + u"\xDC00" + z), a + u"\uFFFD" + z) << where;
        EXPECT_EQ(Decode(a + u"%" + z), a + z.substr(std::min<std::size_t>(2, after))) << where;
        // A run after an escape, copied into place behind it.
        EXPECT_EQ(Decode(u"%41" + a + u"\xD800" + z), u"A" + a + u"\uFFFD" + z) << where;
        EXPECT_EQ(Decode(u"%u00e9" + a + u"\U0001F600%42" + z), u"\u00e9" + a + u"\U0001F600B" + z) << where;
        EXPECT_EQ(Decode(u"%C3" + a + z), u"") << where;
      }
    }
  }
}

TEST(Decode, EveryByteValueInBothCases) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  static const char16_t lower[] = u"0123456789abcdef";
  for (unsigned b = 0; b < 256; ++b) {
    const std::u16string expected = b < 0x80 ? std::u16string(1, static_cast<char16_t>(b)) : u"";
    for (const char16_t* digits : {hex, lower}) {
      const std::u16string esc{u'%', digits[b >> 4], digits[b & 15]};
      for (const rtl::TEncoding* e : kBothPaths)
        ASSERT_EQ(TIdURI::URLDecode(esc, e), expected) << b << ", " << PathName(e);
    }
  }
}

// Well-formed text without lone surrogates: decode undoes both encoders,
// ParamsEncode with its copied U+0080 included.
TEST(RoundTrip, DecodeUndoesTheEncoders) {
  static const std::u16string alphabet =
      u"az09 +%#?&=/\\*<>\"{}|^[]`~\t\x7F\x80\x81\u00e9\u00fc\u20ac\u3042\u65e5\u672c\uFFFD";
  std::mt19937 rng(20261221);
  std::uniform_int_distribution<int> len(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size());
  std::u16string reused;
  for (int n = 0; n < 4000; ++n) {
    std::u16string t;
    for (int k = len(rng); k > 0; --k) {
      const std::size_t i = pick(rng);
      if (i == alphabet.size()) t += u"\U0001F600"; // a pair
      else t.push_back(alphabet[i]);
    }
    for (const rtl::TEncoding* e : kBothPaths) {
      ASSERT_EQ(TIdURI::URLDecode(TIdURI::PathEncode(t, e), e), t) << U8(t) << ", " << PathName(e);
      ASSERT_EQ(TIdURI::URLDecode(TIdURI::ParamsEncode(t, e), e), t) << U8(t) << ", " << PathName(e);
      TIdURI::URLDecode(TIdURI::PathEncode(t, e), reused, e);
      ASSERT_EQ(reused, t) << U8(t) << ", " << PathName(e);
      // Decoded over its own source: the decoder must not read what it wrote.
      std::u16string same = TIdURI::PathEncode(t, e);
      TIdURI::URLDecode(same, same, e);
      ASSERT_EQ(same, t) << U8(t) << ", " << PathName(e);
      same = u"%41" + TIdURI::ParamsEncode(t, e);
      TIdURI::URLDecode(std::u16string_view(same).substr(3), same, e);
      ASSERT_EQ(same, t) << U8(t) << ", " << PathName(e);
      // Literal text decodes to itself, whatever it holds besides "%".
      if (t.find(u'%') == std::u16string::npos) {
        ASSERT_EQ(TIdURI::URLDecode(t, e), t) << U8(t) << ", " << PathName(e);
      }
    }
  }
}

TEST(URLEncode, Table) {
  const DecodeCase cases[] = {
      {u"http://host/a b/c d.htm?x=1 2&y=\u00e4", u"http://host/a%20b/c%20d.htm?x=1%202&y=%C3%A4"},
      {u"http://u:p@host:80/a+b/%/x?y=+#z", u"http://host/a%2Bb/%25/x?y=+%23z"},
      {u"http://host/a b#frag", u"http://host/a%20b"},
      {u"http://host/a%20b", u"http://host/a%2520b"},
      {u"http://host/a\\b c", u"http://host/a/b%20c"},
      {u"http://host", u"http://host/"},
      {u"http://host?x y", u"http://host/?x%20y"},
      {u"http://[::1]:8080/a b", u"http://[::1]:8080/a%20b"},
      {u"http://u:p@[::1]:80/a b#f", u"http://[::1]/a%20b"},
      {u"http://h/\x80?\x80", u"http://h/%C2%80?\x80"},
      {u"HTTPS://h:443/\u65e5#\u672c", u"HTTPS://h/%E6%97%A5"},
  };
  for (const DecodeCase& c : cases)
    for (const rtl::TEncoding* e : kBothPaths)
      EXPECT_EQ(TIdURI::URLEncode(c.input, e), c.expected) << U8(c.input) << ", " << PathName(e);
}

TEST(URLEncode, ReportsCompositionAndSurrogateErrors) {
  struct Case {
    const char16_t* input;
    std::u16string_view message;
  } const cases[] = {
      {u"", u"プロトコル フィールドが空です"},
      {u"a b", u"プロトコル フィールドが空です"},
      {u"http:///a b", u"ホスト フィールドが空です"},
  };
  for (const rtl::TEncoding* way : kBothPaths) {
    for (const Case& c : cases) {
      try {
        TIdURI::URLEncode(c.input, way);
        ADD_FAILURE() << "no exception for " << U8(c.input) << ", " << PathName(way);
      } catch (const EIdURIException& e) {
        EXPECT_EQ(e.Message(), c.message) << PathName(way);
      }
    }
    EXPECT_THROW(TIdURI::URLEncode(u"http://h/a\xD800", way), rtl::EArgumentException) << PathName(way);
    EXPECT_THROW(TIdURI::URLEncode(u"http://h/a?\xDC00", way), rtl::EArgumentException) << PathName(way);
    // The host is never encoded, so a lone surrogate there passes through.
    EXPECT_EQ(TIdURI::URLEncode(u"http://h\xD800/a b", way), u"http://h\xD800/a%20b") << PathName(way);
  }
}

// One byte per character, "?" for what Latin-1 lacks; counts its calls and
// can be told to fail.
class TLatin1 final : public rtl::TEncoding {
public:
  void GetBytes(std::u16string_view AChars, std::string& AOut) const override {
    Calls.emplace_back(AChars);
    if (FailBytes) throw rtl::Exception(u"cannot encode");
    for (char16_t c : AChars) AOut.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  std::u16string GetString(std::string_view ABytes) const override {
    if (FailString) throw rtl::Exception(u"cannot decode");
    std::u16string s;
    for (unsigned char b : ABytes) s.push_back(b);
    return s;
  }
  mutable std::vector<std::u16string> Calls;
  bool FailBytes = false, FailString = false;
};

TEST(ByteEncoding, AGivenEncodingMakesTheBytes) {
  TLatin1 latin1;
  EXPECT_EQ(TIdURI::PathEncode(u"a \u00e9\u20ac\U0001F600+", &latin1), u"a%20%E9%3F%3F%3F%2B");
  // One call per character; a pair is handed over whole.
  const std::vector<std::u16string> calls{u" ", u"\u00e9", u"\u20ac", u"\U0001F600", u"+"};
  EXPECT_EQ(latin1.Calls, calls);
  EXPECT_EQ(TIdURI::ParamsEncode(u"\x80+\x81", &latin1), u"\x80+%81");
  EXPECT_THROW(TIdURI::PathEncode(u"\xDC00", &latin1), rtl::EArgumentException);

  EXPECT_EQ(TIdURI::URLDecode(u"%E9%u00FC\u00e4%u20AC", &latin1), u"\u00e9\u00fc\u00e4?");
  EXPECT_EQ(TIdURI::URLEncode(u"http://h/\u00e9?\u00e9", &latin1), u"http://h/%E9?%E9");
}

TEST(ByteEncoding, ItWritesTheLiteralCharacters) {
  TLatin1 latin1;
  EXPECT_EQ(TIdURI::URLDecode(u"caf\u00e9 %41\u20ac\U0001F600\xD800\x80", &latin1), u"caf\u00e9 A????\x80");
  // ASCII is its byte; every other character is asked for, a pair whole.
  const std::vector<std::u16string> calls{u"\u00e9", u"\u20ac", u"\U0001F600", u"\xD800", u"\x80"};
  EXPECT_EQ(latin1.Calls, calls);
}

TEST(ByteEncoding, ACharacterItCannotWriteIsDropped) {
  TLatin1 failing;
  failing.FailBytes = true;
  EXPECT_EQ(TIdURI::URLDecode(u"a\u00e9b\U0001F600c%44", &failing), u"abcD");
}

TEST(ByteEncoding, ItsErrorsInAUEscapeDropThatEscapeOnly) {
  TLatin1 failing;
  failing.FailBytes = true;
  EXPECT_EQ(TIdURI::URLDecode(u"a%u0042c%44", &failing), u"acD");

  TLatin1 failingString;
  failingString.FailString = true;
  EXPECT_THROW(TIdURI::URLDecode(u"abc", &failingString), rtl::Exception);
}

// An encoding that writes more bytes than the escape had code units.
class TWide final : public rtl::TEncoding {
public:
  void GetBytes(std::u16string_view AChars, std::string& AOut) const override {
    for (char16_t c : AChars) AOut.append(8, static_cast<char>('a' + (c & 7)));
  }
  std::u16string GetString(std::string_view ABytes) const override {
    return std::u16string(ABytes.begin(), ABytes.end());
  }
};

TEST(ByteEncoding, AUEscapeOrACharacterMayGiveMoreBytesThanItsLength) {
  TWide wide;
  EXPECT_EQ(TIdURI::URLDecode(u"x%u1", &wide), u"xbbbbbbbb");
  EXPECT_EQ(TIdURI::URLDecode(u"%u0001%u2", &wide), u"bbbbbbbbcccccccc");
  EXPECT_EQ(TIdURI::URLDecode(u"%u0001%u0002x", &wide), u"bbbbbbbbccccccccx");
  EXPECT_EQ(TIdURI::URLDecode(u"x\u00e9\u00e9", &wide), u"x" + std::u16string(16, u'b'));
  EXPECT_EQ(TIdURI::URLDecode(u"\u00e9abcdefgh%41", &wide), std::u16string(8, u'b') + u"abcdefghA");
}

} // namespace
