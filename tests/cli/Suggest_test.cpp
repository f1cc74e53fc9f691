#include "cli/Suggest.h"

#include <gtest/gtest.h>

namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  struct Case {
    const char *a, *b;
    std::size_t distance;
  } const cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"abc", "", 3},
      {"host", "host", 0},
      {"HOST", "host", 0}, // letter case is no edit
      {"hots", "host", 1},
      {"parnets", "parents", 1}, // a swap of neighbours is one
      {"hst", "host", 1},
      {"hoost", "host", 1},
      {"hast", "host", 1},
      {"ab", "ba", 1},
      {"abc", "ca", 3}, // a swapped pair is not edited again
      {"qurey:q", "query:q", 1},
      {"prot", "port", 1},
      {"url", "tld", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(urlkit::EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(urlkit::EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(NearestName, OnlyWhenNearEnoughToBeASlip) {
  const std::vector<std::string> names{"parents", "parse", "get", "compose", "encode", "decode"};
  struct Case {
    const char* word;
    std::optional<std::string> nearest;
  } const cases[] = {
      {"parnets", "parents"},
      {"prase", "parse"},
      {"gte", "get"},
      {"GET", "get"},
      {"decod", "decode"},
      {"encoder", "encode"},
      {"parse", std::nullopt}, // a name itself
      {"x", std::nullopt},
      {"", std::nullopt},
      {"frobnicate", std::nullopt},
      {"ge", "get"},
      {"gt", "get"}, // one edit is allowed however short
      {"cxmpxsx", std::nullopt},
      {"cmopsoe", "compose"}, // three edits in seven letters are too many, two are not
      {"pare", "parse"},      // "parse" and "parents" are not equally near
  };
  for (const Case& c : cases) EXPECT_EQ(urlkit::NearestName(c.word, names), c.nearest) << c.word;
}

} // namespace
