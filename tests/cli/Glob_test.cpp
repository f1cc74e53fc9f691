#include "cli/Glob.h"

#include <gtest/gtest.h>

#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

struct TRow {
  std::u16string pattern, text;
  bool matches;
};

TEST(Glob, Table) {
  const TRow rows[] = {
      {u"utm_*", u"utm_source", true},
      {u"utm_*", u"utm_", true},
      {u"utm_*", u"UTM_source", false}, // case counts
      {u"utm_*", u"xutm_source", false},
      {u"*_id", u"session_id", true},
      {u"*_id", u"session_idx", false},
      {u"*", u"", true},
      {u"", u"", true},
      {u"", u"a", false},
      {u"a*b*c", u"abc", true},
      {u"a*b*c", u"aXbYbZc", true},
      {u"a*b*c", u"aXbYbZ", false},
      {u"*a*a*a*", u"aaa", true},
      {u"*a*a*a*", u"aa", false},
      {u"**x", u"x", true},
      {u"id?", u"id7", true},
      {u"id?", u"id", false},
      {u"id?", u"id77", false},
      {u"?", u"\U0001F600", true}, // one character, two code units
      {u"??", u"\U0001F600", false},
      {u"[abc]x", u"bx", true},
      {u"[abc]x", u"dx", false},
      {u"[a-c]", u"b", true},
      {u"[a-c]", u"-", false},
      {u"[!a-c]x", u"dx", true},
      {u"[!a-c]x", u"ax", false},
      {u"[^a-c]x", u"dx", true},
      {u"[]a]", u"]", true},   // "]" first is one of the set
      {u"[!]a]", u"]", false}, // and after "!"
      {u"[a-]", u"-", true},   // "-" last stands for itself
      {u"[\\]]", u"]", true},
      {u"[\U0001F600-\U0001F64F]", u"\U0001F610", true},
      {u"[", u"[", true}, // no "]": the "[" stands for itself
      {u"a[b", u"a[b", true},
      {u"filter\\[0\\]", u"filter[0]", true},
      {u"filter[0]", u"filter[0]", false}, // a set of "0"
      {u"filter[0]", u"filter0", true},
      {u"x\\*", u"x*", true},
      {u"x\\*", u"xy", false},
      {u"x\\", u"x\\", true}, // a "\" at the end stands for itself
      {u"a b", u"a b", true},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(urlkit::TGlob(row.pattern).Matches(row.text), row.matches) << U8(row.pattern) << " ~ " << U8(row.text);
}

// Against a slow reference, for patterns of "*", "?" and letters over all
// short texts of two letters: backtracking over the last star only must
// find every match that trying all splits finds.
bool Reference(std::u16string_view p, std::u16string_view t) {
  if (p.empty()) return t.empty();
  if (p[0] == u'*') {
    for (std::size_t i = 0; i <= t.size(); ++i)
      if (Reference(p.substr(1), t.substr(i))) return true;
    return false;
  }
  return !t.empty() && (p[0] == u'?' || p[0] == t[0]) && Reference(p.substr(1), t.substr(1));
}

TEST(Glob, StarsAgainstAReference) {
  const std::u16string alphabet = u"ab*?";
  auto all = [](std::u16string_view AUnits, std::size_t AMax) {
    std::vector<std::u16string> texts{u""};
    for (std::size_t n = 0, from = 0; n < AMax; ++n) {
      const std::size_t to = texts.size();
      for (std::size_t i = from; i < to; ++i)
        for (char16_t c : AUnits) texts.push_back(texts[i] + c);
      from = to;
    }
    return texts;
  };
  const std::vector<std::u16string> patterns = all(alphabet, 5), texts = all(u"ab", 6);
  for (const std::u16string& p : patterns) {
    const urlkit::TGlob glob(p);
    for (const std::u16string& t : texts) ASSERT_EQ(glob.Matches(t), Reference(p, t)) << U8(p) << " ~ " << U8(t);
  }
}

} // namespace
