#include "rtl/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/Exception.h"

namespace {

using namespace std::string_literals;

TEST(Utf, RoundTripsEveryKindOfCharacter) {
  const std::u16string text = u"a\u00e9\u20ac\U0001F600\u0000z"s;
  const std::string bytes = rtl::Utf16ToUtf8(text);
  EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0z"s);
  EXPECT_EQ(rtl::Utf8ToUtf16(bytes), text);
}

TEST(Utf, LoneSurrogatesEncodeAsReplacement) {
  EXPECT_EQ(rtl::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(rtl::Utf16ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
  EXPECT_EQ(rtl::Utf16ToUtf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf, StrictDecodingRejectsIllFormedSequences) {
  struct Case {
    std::string bytes;
    std::size_t firstBad;
  };
  const Case cases[] = {
      {"\x80", 0},             // stray continuation
      {"a\xC3", 1},            // truncated
      {"\xC0\xAF", 0},         // overlong "/"
      {"\xE0\x80\xAF", 0},     // overlong, three bytes
      {"\xF0\x80\x80\xAF", 0}, // overlong, four bytes
      {"\xED\xA0\x80", 0},     // encoded surrogate
      {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
      {"\xF5\x80\x80\x80", 0}, // invalid lead byte
      {"ok\xE2\x82", 2},       // truncated at the end
      {"\xE2\x28\xA1", 0},     // bad continuation
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(rtl::Utf8ToUtf16(c.bytes).has_value()) << testing::PrintToString(c.bytes);
    EXPECT_EQ(rtl::FindInvalidUtf8(c.bytes), c.firstBad) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(rtl::FindInvalidUtf8("\xEF\xBB\xBFok"), std::string::npos);
  EXPECT_EQ(rtl::Utf8ToUtf16("\xF4\x8F\xBF\xBF"), u"\U0010FFFF");
}

// ASCII is converted eight bytes at a time: a non-ASCII or invalid byte at
// any offset around those blocks must still be seen.
TEST(Utf, EveryOffsetAroundTheAsciiBlocks) {
  for (std::size_t before = 0; before <= 17; ++before) {
    for (std::size_t after : {0u, 1u, 7u, 8u, 9u}) {
      const std::string a(before, 'a'), z(after, 'z');
      const std::u16string a16(before, u'a'), z16(after, u'z');
      EXPECT_EQ(rtl::Utf8ToUtf16(a + "\xC3\xA9" + z), a16 + u"\u00e9" + z16) << before << "," << after;
      EXPECT_EQ(rtl::Utf8ToUtf16(a + "\xF0\x9F\x98\x80" + z), a16 + u"\U0001F600" + z16);
      EXPECT_FALSE(rtl::Utf8ToUtf16(a + "\xFF" + z).has_value()) << before << "," << after;
      EXPECT_FALSE(rtl::Utf8ToUtf16(a + "\xC3" + z).has_value()) << before << "," << after;
      std::u16string out = u"<";
      ASSERT_TRUE(rtl::AppendUtf16(out, a + z));
      EXPECT_EQ(out, u"<" + a16 + z16);
    }
  }
}

TEST(Utf, FailedAppendLeavesTheTargetAsItWas) {
  std::u16string out = u"keep";
  EXPECT_FALSE(rtl::AppendUtf16(out, "abc\xFF"));
  EXPECT_EQ(out, u"keep");
}

TEST(Trim, DropsCodeUnitsUpToSpaceAtBothEndsOnly) {
  EXPECT_EQ(rtl::Trim(u" \t\r\n\x01http://h/a b\x1F "), u"http://h/a b");
  EXPECT_EQ(rtl::Trim(u"\u00a0x\u3000"), u"\u00a0x\u3000");
  EXPECT_EQ(rtl::Trim(u" \t\0 "s), u"");
  EXPECT_EQ(rtl::Trim(u""), u"");
}

TEST(Surrogates, RangesAndPairsAtTheirEdges) {
  struct Case {
    char32_t code;
    bool high, low;
  } const cases[] = {
      {0xD7FF, false, false}, {0xD800, true, false},  {0xDBFF, true, false},   {0xDC00, false, true},
      {0xDFFF, false, true},  {0xE000, false, false}, {0x1D800, false, false}, // not truncated to 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtl::IsHighSurrogate(c.code), c.high) << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(rtl::IsLowSurrogate(c.code), c.low) << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(rtl::IsSurrogate(c.code), c.high || c.low) << std::hex << static_cast<unsigned>(c.code);
  }
  const std::u16string text = u"\xD83D\xDE00\xDE00\xD83D";
  const bool pairAt[] = {true, false, false, false}; // a low first, or a high at the end, is no pair
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(rtl::IsSurrogatePairAt(text, i), pairAt[i]) << i;
  EXPECT_EQ(rtl::SurrogatePairValue(0xD83D, 0xDE00), U'\U0001F600');
  EXPECT_EQ(rtl::SurrogatePairValue(0xD800, 0xDC00), U'\U00010000');
  EXPECT_EQ(rtl::SurrogatePairValue(0xDBFF, 0xDFFF), U'\U0010FFFF');
}

TEST(Decimal, DigitsWithoutSignOrGrouping) {
  struct Case {
    std::size_t value;
    std::u16string text;
  } const cases[] = {
      {0, u"0"}, {7, u"7"}, {10, u"10"}, {1048576, u"1048576"}, {SIZE_MAX, u"18446744073709551615"},
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::Decimal(c.value), c.text) << c.value;
}

TEST(Exception, CarriesUtf16MessageAndUtf8What) {
  const rtl::Exception e(u"\u30db\u30b9\u30c8");
  EXPECT_EQ(e.Message(), u"\u30db\u30b9\u30c8");
  EXPECT_STREQ(e.what(), "\xE3\x83\x9B\xE3\x82\xB9\xE3\x83\x88");
}

} // namespace
