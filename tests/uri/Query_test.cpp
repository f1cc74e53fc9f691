/*
 * Checks how a query is cut into key and value pairs and where the fragment is taken from, with
 * each table row reduced to one string comparison.
 */
#include "uri/Query.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(ForEachQueryPair, SplitsAtAmpersandsAndTheFirstEqualsSkippingEmptyPieces) {
  struct Case {
    std::u16string params, pairs;
  } const cases[] = {
      {u"", u""},
      {u"a=1", u"a=1;"},
      {u"a=1&b=2&a=3", u"a=1;b=2;a=3;"},
      {u"flag", u"flag=;"},
      {u"=v", u"=v;"},
      {u"a=b=c", u"a=b=c;"},
      {u"&&a=1&&&b&", u"a=1;b=;"},
      {u"&", u""},
      {u"q=a%20b+c&x=%", u"q=a%20b+c;x=%;"}, // nothing decoded
      // The first "#" ends the query: what follows is the fragment.
      {u"a=1#f", u"a=1;"},
      {u"a=1&b#f&c=2", u"a=1;b=;"},
      {u"#a=1", u""},
      {u"a=#", u"a=;"},
  };
  for (const auto& c : cases) {
    std::u16string pairs;
    // The callback writes every pair as key=value; in the order received, so order and duplicates
    // count. A piece without "=" arrives with an empty value: "&&a=1&&&b&" gives "a=1;b=;".
    IdURI::ForEachQueryPair(c.params, [&](std::u16string_view AKey, std::u16string_view AValue) {
      pairs.append(AKey).append(u"=").append(AValue).append(u";");
    });
    // Narrowing each unit to char loses nothing here, as the rows are plain ASCII.
    EXPECT_EQ(pairs, c.pairs) << ::testing::PrintToString(std::string(c.params.begin(), c.params.end()));
  }
}

// A "#" behind the "?" stays in the params, so a.htm#?q=1#c has an empty bookmark and yields "c".
TEST(Fragment, IsTheBookmarkOrElseWhatFollowsTheFirstHashOfTheParams) {
  struct Case {
    std::u16string url, fragment;
  } const cases[] = {
      {u"http://h/a.htm#top", u"top"},  {u"http://h/s?q=1#top", u"top"},
      {u"http://h/s?q=1#a#b", u"a#b"},  {u"http://h/a.htm#b?q=1#c", u"b"}, // the bookmark first
      {u"http://h/a.htm#?q=1#c", u"c"},                                    // an empty bookmark is none
      {u"http://h/s?q=1#", u""},        {u"http://h/s?q=1", u""},
      {u"http://h/a#b/c.htm", u""}, // a "#" in the path is no fragment
      {u"page.htm#top", u"top"},        {u"", u""},
  };
  // The result is copied into a string while the temporary record still exists.
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(IdURI::Fragment(IdURI::TIdURI(c.url))), c.fragment)
        << ::testing::PrintToString(std::string(c.url.begin(), c.url.end()));
}

} // namespace
