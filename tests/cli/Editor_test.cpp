#include "cli/Editor.h"

#include <gtest/gtest.h>

#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

std::u16string Key(std::u16string_view AKey) {
  std::u16string key;
  std::string bytes;
  urlkit::DecodeQueryKey(AKey, key, bytes);
  return key;
}

TEST(DecodeQueryKey, Table) {
  struct TRow {
    std::u16string key, decoded;
  };
  const TRow rows[] = {
      {u"utm_source", u"utm_source"},
      {u"a+b", u"a b"},
      {u"%61%2B", u"a+"},
      {u"filter%5B0%5D", u"filter[0]"},
      {u"%C3%A9t%c3%a9", u"\u00e9t\u00e9"},
      {u"caf\u00e9%20x", u"caf\u00e9 x"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"100%", u"100%"},                    // a "%" that starts no escape stays
      {u"%m%30", u"%m0"},                    // and the escape after it is one
      {u"%4%31", u"%41"},                    // which makes no new escape
      {u"%E9", u"\ufffd"},                   // a byte that is not UTF-8
      {u"%E6%97x", u"\ufffdx"},              // a cut sequence: one U+FFFD
      {u"%ED%A0%80", u"\ufffd\ufffd\ufffd"}, // an encoded surrogate: one a byte
      {u"%C3\u00e9", u"\ufffd\u00e9"},
      {u"", u""},
  };
  for (const TRow& row : rows) EXPECT_EQ(U8(Key(row.key)), U8(row.decoded)) << U8(row.key);
}

// --normalize only rewrites escapes, so a key reads the same before and
// after it: every key of up to five units of those that make and break
// escapes.
TEST(DecodeQueryKey, ReadsTheSameAfterNormalizing) {
  std::vector<std::u16string> keys{u""};
  for (std::size_t n = 0, from = 0; n < 5; ++n) {
    const std::size_t to = keys.size();
    for (std::size_t i = from; i < to; ++i)
      for (char16_t c : std::u16string_view(u"%4a1E+m")) keys.push_back(keys[i] + c);
    from = to;
  }
  for (const std::u16string& key : keys) {
    const std::u16string normalized = IdURI::Normalize(u"?" + key).substr(1);
    ASSERT_EQ(U8(Key(normalized)), U8(Key(key))) << U8(key) << " normalized " << U8(normalized);
  }
}

} // namespace

namespace {

// A key read raw must sort as it would decoded: a lone surrogate reads as
// U+FFFD either way (the edit fuzz target found the two orders).
TEST(UrlEditor, SortsTheSameAfterNormalizing) {
  auto steps = std::make_shared<urlkit::TEditSteps>();
  steps->SortQuery = true;
  steps->Normalize = true;
  urlkit::TUrlEditor editor(steps);
  for (const std::u16string url :
       {u"http://h/?%61\xDF69\xBBDB=1&a\xDF69\x31DB=2", u"http://h/?a\xDF69\x31DB=2&%61\xDF69\xBBDB=1",
        u"http://h/?%6d%30=1&%m%30=2&m0=3"}) {
    const std::u16string once(editor.Apply(url));
    EXPECT_EQ(U8(editor.Apply(once)), U8(once)) << U8(url);
  }
}

} // namespace
