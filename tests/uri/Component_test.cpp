#include "uri/Component.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/Reference.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/IdURI.h"

namespace {

using namespace IdURI;
using namespace std::string_literals;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

const rtl::TEncoding* const kBothPaths[] = {nullptr, &fuzz::kForwardingUTF8};
// The reference encoding with every character escaped.
constexpr fuzz::TEncodeRule kNothingCopied{u"", 0x20};

struct TRow {
  std::u16string input, expected;
};

TEST(ComponentEncode, Table) {
  const TRow rows[] = {
      {u"", u""},
      {u"a&b=c/d?e#f+g", u"a%26b%3Dc%2Fd%3Fe%23f%2Bg"},
      {u"AZaz09-._~", u"AZaz09-._~"},
      {u"a b%20", u"a%20b%2520"},
      {u"!\"#$%&'()*+,/:;<=>?@[\\]^`{|}",
       u"%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
      {u"\0\x7F\x80"s, u"%00%7F%C2%80"},
      {u"caf\u00e9/\u65e5", u"caf%C3%A9%2F%E6%97%A5"},
      {u"\U0001F600", u"%F0%9F%98%80"},
      {u"/a/b/c/d/e/f/g/h/i", u"%2Fa%2Fb%2Fc%2Fd%2Fe%2Ff%2Fg%2Fh%2Fi"}, // blocks of 8 with "/"
      {u"abcdefghijklmnop-q", u"abcdefghijklmnop-q"},
  };
  for (const TRow& row : rows)
    for (const rtl::TEncoding* e : kBothPaths)
      EXPECT_EQ(U8(ComponentEncode(row.input, e)), U8(row.expected)) << U8(row.input) << (e ? " (general)" : "");
}

// Every code unit outside the surrogates: copied exactly when unreserved,
// at each position of a block of 8, so that the vector test is reached.
TEST(ComponentEncode, EveryCodeUnitFollowsTheUnreservedSet) {
  auto unreserved = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' ||
           c == u'_' || c == u'~';
  };
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (rtl::IsSurrogate(c)) continue;
    const std::u16string one(1, static_cast<char16_t>(c));
    const std::u16string expected = unreserved(static_cast<char16_t>(c)) ? one : fuzz::Encoded(one, kNothingCopied);
    for (std::size_t at : {0u, 3u, 7u, 9u}) {
      std::u16string text(12, u'a');
      text[at] = static_cast<char16_t>(c);
      const std::u16string want = std::u16string(at, u'a') + expected + std::u16string(11 - at, u'a');
      ASSERT_EQ(U8(ComponentEncode(text)), U8(want)) << "U+" << std::hex << static_cast<unsigned>(c) << " at " << at;
    }
  }
}

TEST(ComponentEncode, LoneSurrogateThrowsWithItsPosition) {
  try {
    ComponentEncode(u"ab\xD800"s);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EArgumentException& e) {
    EXPECT_EQ(U8(e.Message()), "Lone surrogate at position 3");
  }
}

TEST(ComponentEncode, DecodesBackToTheInput) {
  std::mt19937 rng(11);
  const std::u16string pool = u"a&=/?#+% ~.\u00e9\u65e5\U0001F600";
  for (int n = 0; n < 20000; ++n) {
    std::u16string text;
    for (int k = static_cast<int>(rng() % 20); k > 0; --k) {
      const std::size_t i = rng() % pool.size();
      if (rtl::IsLowSurrogate(pool[i])) continue;
      text += rtl::IsHighSurrogate(pool[i]) ? pool.substr(i, 2) : pool.substr(i, 1);
    }
    const std::u16string encoded = ComponentEncode(text);
    ASSERT_EQ(U8(TIdURI::URLDecode(encoded)), U8(text));
    ASSERT_EQ(encoded.find_first_of(u"&=/?#+ "), std::u16string::npos) << U8(encoded);
  }
}

TEST(FormDecode, Table) {
  const TRow rows[] = {
      {u"", u""},
      {u"a+b", u"a b"},
      {u"+++", u"   "},
      {u"a%2Bb+c", u"a+b c"},
      {u"q=url+parser&page=2", u"q=url parser&page=2"},
      {u"caf%C3%A9+au+lait", u"caf\u00e9 au lait"},
      {u"%C3+%A9", u""}, // the bytes are read at once, the space among them
      {u"%zz+x", u" x"}, // a bad escape is dropped with its three positions, as URLDecode does
      {u"no plus", u"no plus"},
  };
  std::u16string reused;
  for (const TRow& row : rows) {
    for (const rtl::TEncoding* e : kBothPaths) {
      EXPECT_EQ(U8(FormDecode(row.input, e)), U8(row.expected)) << U8(row.input) << (e ? " (general)" : "");
      FormDecode(row.input, reused, e);
      EXPECT_EQ(U8(reused), U8(row.expected)) << U8(row.input) << " (into a text)";
    }
  }
  reused = u"x+y%21";
  FormDecode(reused, reused);
  EXPECT_EQ(U8(reused), "x y!") << "decoding a text into itself";
}

TEST(URLEncodeKeepingEscapes, Table) {
  const TRow rows[] = {
      {u"http://h/a%20b c", u"http://h/a%20b%20c"},
      {u"http://h/a%2fb%2F", u"http://h/a%2fb%2F"}, // kept as written, case too
      {u"http://h/100%", u"http://h/100%25"},       // no escape: "%" is escaped
      {u"http://h/%zz%4", u"http://h/%25zz%254"},   //
      {u"http://h/%u20AC", u"http://h/%25u20AC"},   // %u is no escape of a URL
      {u"http://h/a+b/c d.htm?x=%20y z+w", u"http://h/a%2Bb/c%20d.htm?x=%20y%20z+w"},
      {u"http://h/caf\u00e9?q=\u00e9", u"http://h/caf%C3%A9?q=%C3%A9"},
      {u"http://u:p@h:80/a#f", u"http://h/a"}, // what URLEncode drops goes here too
      {u"http://h/p?a#b%23", u"http://h/p?a%23b%23"},
  };
  for (const TRow& row : rows) {
    for (const rtl::TEncoding* e : kBothPaths) {
      const std::u16string once = URLEncodeKeepingEscapes(row.input, e);
      EXPECT_EQ(U8(once), U8(row.expected)) << U8(row.input);
      EXPECT_EQ(U8(URLEncodeKeepingEscapes(once, e)), U8(once)) << U8(row.input) << ": changed again";
    }
  }
}

// Without escapes in the text, the two encoders agree.
TEST(URLEncodeKeepingEscapes, IsURLEncodeForTextWithoutPercent) {
  for (const std::u16string url : {u"http://h/a b/c\u00e9.htm?q=a b&r=+#x", u"https://u@h:8443/", u"ftp://h:21/x"})
    EXPECT_EQ(U8(URLEncodeKeepingEscapes(url)), U8(TIdURI::URLEncode(url))) << U8(url);
}

// Both encoders of a whole URL name a lone surrogate by its position in
// the URL given, not in the field that holds it; surrogates in the fields
// that are not encoded (host, user information, bookmark) do not count.
TEST(URLEncodeKeepingEscapes, NamesALoneSurrogateByItsPositionInTheURL) {
  struct Row {
    std::u16string input;
    int position;
  } const rows[] = {
      {u"http://h/abc/\xD800x"s, 14},
      {u"http://h/a\xD800"s, 11},
      {u"http://h/a?\xDC00"s, 12},
      {u"http://h/\xD800?\xDC00"s, 10},                    // the document before the params
      {u"http://h/a/\U0001F600\xDC00"s, 14},               // after a pair
      {u"http://h\xD800/a/\xDC00"s, 13},                   // the host is not encoded
      {u"http://u:\xD800@h/\xDC00"s, 14},                  // nor the password
      {u"http://h/a#\xD800?\xDC00"s, 14},                  // nor the bookmark
      {u"http://h\\a\\\xD800"s, 12},                       // backslashes turned into "/"
      {u"a\xD800/b"s, 2},                                  // before the missing protocol is found
      {u"http://[::1]:8\xD800/x/\xD800\xD800\xDC00"s, 19}, // two highs, then a pair
  };
  for (const Row& row : rows) {
    const std::string want = "Lone surrogate at position " + std::to_string(row.position);
    for (auto encode : {&TIdURI::URLEncode, &URLEncodeKeepingEscapes}) {
      for (const rtl::TEncoding* e : kBothPaths) {
        try {
          encode(row.input, e);
          ADD_FAILURE() << "no exception for " << U8(row.input);
        } catch (const rtl::EArgumentException& x) {
          EXPECT_EQ(U8(x.Message()), want) << U8(row.input);
        }
      }
    }
  }
}

TEST(URLEncodeKeepingEscapes, ThrowsAsURLEncode) {
  EXPECT_THROW(URLEncodeKeepingEscapes(u"/a/b"), EIdURIException);
  EXPECT_THROW(URLEncodeKeepingEscapes(u""), EIdURIException);
  EXPECT_THROW(URLEncodeKeepingEscapes(u"http://h/\xDC00"s), rtl::EArgumentException);
}

} // namespace
