#include "rtl/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// ASCII is converted a block at a time (16 bytes, or 8, or a word): a
// non-ASCII or invalid byte at any offset around those blocks must still
// be seen, and ASCII after it must be converted again in blocks.
TEST(Utf, EveryOffsetAroundTheAsciiBlocks) {
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 33u}) {
      const std::string a(before, 'a'), z(after, 'z');
      const std::u16string a16(before, u'a'), z16(after, u'z');
      EXPECT_EQ(rtl::Utf8ToUtf16(a + "\xC3\xA9" + z), a16 + u"\u00e9" + z16) << before << "," << after;
      EXPECT_EQ(rtl::Utf8ToUtf16(a + "\xF0\x9F\x98\x80" + z), a16 + u"\U0001F600" + z16);
      EXPECT_FALSE(rtl::Utf8ToUtf16(a + "\xFF" + z).has_value()) << before << "," << after;
      EXPECT_FALSE(rtl::Utf8ToUtf16(a + "\xC3" + z).has_value()) << before << "," << after;
      std::u16string out = u"<";
      ASSERT_TRUE(rtl::AppendUtf16(out, a + z));
      EXPECT_EQ(out, u"<" + a16 + z16);
      EXPECT_EQ(rtl::Utf16ToUtf8(a16 + u"\u00e9\u65e5" + z16), a + "\xC3\xA9\xE6\x97\xA5" + z);
      EXPECT_EQ(rtl::Utf16ToUtf8(a16 + u"\xD800" + z16), a + "\xEF\xBF\xBD" + z);
    }
  }
}

// The converters against a plain reading of each character in turn, with
// the same pieces (lead table, continuation step, unit writers): on URLs
// with non-ASCII words in them, on mostly non-ASCII text, and on seeded
// random bytes and code units, well-formed or not.
std::optional<std::u16string> DecodedByteByByte(std::string_view ABytes) {
  std::u16string out;
  for (std::size_t i = 0; i < ABytes.size();) {
    rtl::TUtf8Lead seq = rtl::Utf8Lead(static_cast<unsigned char>(ABytes[i]));
    if (!seq.Valid || ABytes.size() - i <= seq.Need) return std::nullopt;
    for (std::size_t k = 1; k <= seq.Need; ++k)
      if (!rtl::Utf8Continue(seq, static_cast<unsigned char>(ABytes[i + k]))) return std::nullopt;
    char16_t units[2];
    out.append(units, rtl::PutUtf16(units, seq.Bits));
    i += seq.Need + 1;
  }
  return out;
}

std::string EncodedUnitByUnit(std::u16string_view AText) {
  std::string out;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    char32_t code = AText[i];
    if (rtl::IsSurrogatePairAt(AText, i)) {
      code = rtl::SurrogatePairValue(AText[i], AText[i + 1]);
      ++i;
    }
    char bytes[4];
    out.append(bytes, rtl::PutUtf8(bytes, code));
  }
  return out;
}

TEST(Utf, ConvertsAsEachCharacterInTurn) {
  std::vector<std::string> texts;
  const char* const words[] = {"index.html",
                               "caf\xC3\xA9",
                               "\xE6\x9D\xB1\xE4\xBA\xAC",
                               "\xF0\x9F\x98\x80",
                               "a-much-longer-path-segment-of-ascii",
                               "x"};
  std::mt19937 random(20261222);
  for (int i = 0; i < 500; ++i) {
    std::string url = "https://www.example.com/";
    for (int d = static_cast<int>(random() % 6); d > 0; --d)
      url += std::string(words[random() % std::size(words)]) + "/";
    texts.push_back(url);
    std::string nonAscii;
    for (int d = static_cast<int>(random() % 8); d > 0; --d) nonAscii += words[1 + random() % 3];
    texts.push_back(nonAscii);
    std::string bytes(random() % 80, '\0');
    for (char& b : bytes) b = static_cast<char>(random() % 3 == 0 ? random() : random() & 0x7F);
    texts.push_back(bytes);
  }
  for (const std::string& text : texts) {
    const auto expected = DecodedByteByByte(text);
    EXPECT_EQ(rtl::Utf8ToUtf16(text), expected) << testing::PrintToString(text);
    std::u16string appended = u"<";
    EXPECT_EQ(rtl::AppendUtf16(appended, text), expected.has_value());
    EXPECT_EQ(std::u16string_view(appended).substr(1), expected.value_or(u"")) << testing::PrintToString(text);
    EXPECT_EQ(appended[0], u'<');
    if (expected) {
      EXPECT_EQ(rtl::Utf16ToUtf8(*expected), text);
    }
  }
  for (int round = 0; round < 2000; ++round) {
    std::u16string units(random() % 80, u'\0');
    for (char16_t& c : units) c = static_cast<char16_t>(random() % 3 == 0 ? random() : random() & 0x7F);
    std::string appended = "<";
    rtl::AppendUtf8(appended, units);
    EXPECT_EQ(std::string_view(appended).substr(1), EncodedUnitByUnit(units));
    EXPECT_EQ(appended[0], '<');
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
