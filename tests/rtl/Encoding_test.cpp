#include "rtl/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Encoding, UTF8IsOneSharedInstance) {
  ASSERT_NE(rtl::TEncoding::UTF8(), nullptr);
  EXPECT_EQ(rtl::TEncoding::UTF8(), rtl::TEncoding::UTF8());
}

TEST(Encoding, UTF8GetBytesAppendsStandardBytes) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } const cases[] = {
      {u"", ""},
      {u"\0"s, "\0"s},
      {u"A\x7F", "A\x7F"},
      {u"\x80", "\xC2\x80"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u20ac", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"}, // a pair: one 4-byte sequence
      {u"\xD83D", "\xEF\xBF\xBD"},         // a lone half: U+FFFD
      {u"\xDE00", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out = ">";
    rtl::TEncoding::UTF8()->GetBytes(c.text, out);
    EXPECT_EQ(out, ">" + c.bytes);
  }
}

TEST(Encoding, UTF8GetStringIsStrict) {
  struct Case {
    std::string bytes;
    std::u16string text; // empty: ill-formed
  } const cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9\xF0\x9F\x98\x80", u"\u00e9\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
      {"a\xE9", u""},            // a lone lead byte
      {"\x80z", u""},            // a stray continuation
      {"\xC0\xAF", u""},         // overlong
      {"\xE0\x9F\xBF", u""},     // overlong, three bytes
      {"\xED\xA0\x80", u""},     // an encoded surrogate
      {"\xF4\x90\x80\x80", u""}, // above U+10FFFF
      {"ok\xE2\x82", u""},       // truncated at the end
      {"\xFF", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::TEncoding::UTF8()->GetString(c.bytes), c.text);
}

} // namespace
