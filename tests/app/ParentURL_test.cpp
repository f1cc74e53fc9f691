/*
 * Checks how parent URLs are derived, one step at a time and as a chain that runs until no parent
 * is left. Tables of fixed inputs pin the exact text of GetParentURL and ListParentURLs, and a
 * random test then checks rules that hold for arbitrary input. Results are compared as UTF-8, so a
 * failed row prints readable text together with the input that caused it. The tests share no state
 * and can run in any order.
 */
#include "app/ParentURL.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rtl/Utf.h"

namespace {

using namespace std::string_literals;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

struct SingleCase {
  // The results for true and false as second argument. They differ by at most one trailing "/",
  // but the bare "://" is the same in both, so the second column is not simply the first with its
  // slash cut off.
  std::u16string url, withSlash, withoutSlash;
};

TEST(GetParentURL, SingleCalls) {
  const SingleCase cases[] = {
      {u"http://host/dir1/dir2/page.htm", u"http://host/dir1/dir2/", u"http://host/dir1/dir2"},
      {u"http://host/dir1/dir2/", u"http://host/dir1/", u"http://host/dir1"},
      {u"http://host/dir1/", u"http://host/", u"http://host"},
      // The guard: at least two code units beyond protocol://host.
      {u"http://h/a", u"http://h/", u"http://h"},
      {u"http://h/", u"", u""},
      {u"http://host", u"", u""},
      {u"http://host/?x", u"http://host", u"http://host"},
      {u"http://host/#x", u"http://host", u"http://host"},
      // Only one trailing "/" is dropped.
      {u"http://h//", u"http://h/", u"http://h"},
      {u"http://host/a//", u"http://host/a/", u"http://host/a"},
      // The server stays as written: the port (an empty one goes with its
      // ":"), and the brackets of an IPv6 host. The guard counts them too.
      {u"http://host:8080/a/b.htm", u"http://host:8080/a/", u"http://host:8080/a"},
      {u"http://host:8080/", u"", u""},
      {u"http://host:8080/a", u"http://host:8080/", u"http://host:8080"},
      {u"http://host:80/a/b", u"http://host:80/a/", u"http://host:80/a"},
      {u"http://host:/a/b", u"http://host/a/", u"http://host/a"},
      {u"http://host:1:2/a/b", u"http://host:1:2/a/", u"http://host:1:2/a"},
      {u"http://[::1]/a/b.htm", u"http://[::1]/a/", u"http://[::1]/a"},
      {u"http://[::1]:8080/a/", u"http://[::1]:8080/", u"http://[::1]:8080"},
      {u"http://[::1]/", u"", u""},
      {u"http://[::1]:/a/b", u"http://[::1]/a/", u"http://[::1]/a"},
      {u"http://[fe80::1]x:81/a/b", u"http://[fe80::1]:81/a/", u"http://[fe80::1]:81/a"},
      // User information, query and fragment never reach the result.
      {u"http://U:P@host:81/a/b.htm", u"http://host:81/a/", u"http://host:81/a"},
      {u"http://U:P@[::1]:81/a/b.htm", u"http://[::1]:81/a/", u"http://[::1]:81/a"},
      {u"http://U:P@host/a/b.htm", u"http://host/a/", u"http://host/a"},
      {u"http://host/a/b?q=/x/y", u"http://host/a/", u"http://host/a"},
      {u"http://host/a/b.htm#sec", u"http://host/a/", u"http://host/a"},
      {u"http://host/a#b/c.htm", u"http://host/a#b/", u"http://host/a#b"},
      {u"file:///c:/dir/f.txt", u"file:///c:/dir/", u"file:///c:/dir"},
      {u"HTTP://Host/A/B", u"HTTP://Host/A/", u"HTTP://Host/A"},
      // The relative form: base is "://" alone.
      {u"dir1/dir2/page.htm", u"://dir1/dir2/", u"://dir1/dir2"},
      {u"ab/cd", u"://ab/", u"://ab"},
      {u"abcde", u"://", u"://"},
      {u"abcd", u"", u""},
      {u"", u"", u""},
      // The guard counts UTF-16 code units: U+1F600 is two of them.
      {u"http://h\U0001F600", u"", u""},
      {u"http://h/\U0001F600", u"http://h/", u"http://h"},
  };
  for (const SingleCase& c : cases) {
    EXPECT_EQ(U8(GetParentURL(c.url, true)), U8(c.withSlash)) << U8(c.url);
    EXPECT_EQ(U8(GetParentURL(c.url, false)), U8(c.withoutSlash)) << U8(c.url);
  }
}

// Ends each line with LF instead of putting LF between lines, so an empty list gives "" while a
// list holding one empty string would give a lone LF.
std::string Joined(const std::vector<std::u16string>& lines) {
  std::u16string s;
  for (const auto& l : lines) s.append(l).push_back(u'\n');
  return U8(s);
}

TEST(ListParentURLs, FeedsEachResultBackUntilEmpty) {
  const struct {
    std::u16string input;
    // The narrow literal has to be UTF-8 to match Joined, which matters for the row with U+3000.
    const char* lines;
  } cases[] = {
      {u"http://host/dir1/dir2/page.htm", "http://host/dir1/dir2/\nhttp://host/dir1/\nhttp://host/\n"},
      {u"http://host/a/b/c/d/e.htm",
       "http://host/a/b/c/d/\nhttp://host/a/b/c/\nhttp://host/a/b/\nhttp://host/a/\nhttp://host/\n"},
      {u"http://host/a/b/c.htm", "http://host/a/b/\nhttp://host/a/\nhttp://host/\n"},
      {u"http://host/a/b/", "http://host/a/\nhttp://host/\n"},
      {u"http://host/", ""},
      {u"http://host", ""},
      {u"http://host:8080/a/b.htm", "http://host:8080/a/\nhttp://host:8080/\n"},
      {u"http://U:P@host/", "http://host\n"},
      {u"http://U:P@host:81/a/b", "http://host:81/a/\nhttp://host:81/\n"},
      {u"http://host/?x", "http://host\n"},
      {u"http://host\\a\\b.htm", "http://host/a/\nhttp://host/\n"},
      // Each result is parsed again and names the same server.
      {u"http://[::1]/a/b.htm", "http://[::1]/a/\nhttp://[::1]/\n"},
      {u"http://[::1]:8080/a/b/c", "http://[::1]:8080/a/b/\nhttp://[::1]:8080/a/\nhttp://[::1]:8080/\n"},
      {u"http://[fe80::1]x:81/", "http://[fe80::1]:81\n"},
      {u"file:///c:/dir/f.txt", "file:///c:/dir/\nfile:///c:/\nfile:///\n"},
      {u"dir1/dir2/page.htm", "://dir1/dir2/\n://dir1/\n"},
      {u"http:/\\host\\a\\b.htm", "://http:/\\host/a/\n://http//host/\n://http//\n://http/\n"},
      {u"abcde", "://\n"},
      // Blanks up to U+0020 are trimmed at both ends, other spaces are not.
      {u" \t\r\nhttp://host/a/b/c.htm \n\x01", "http://host/a/b/\nhttp://host/a/\nhttp://host/\n"},
      {u"\u3000http://h/a/b", "\u3000http://h/a/\n\u3000http://h/\n"},
      {u"", ""},
      {u" \t\r\n\x1f", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Joined(ListParentURLs(c.input)), c.lines) << U8(c.input);
  }
}

TEST(ListParentURLs, CallbackSeesTheSameLinesInOrder) {
  std::vector<std::u16string> seen;
  // Copies each view into a string of its own, so the comparison below does not depend on how long
  // the view stays valid.
  ListParentURLs(u"http://host/a/b/c.htm", [&](std::u16string_view l) { seen.emplace_back(l); });
  EXPECT_EQ(seen, ListParentURLs(u"http://host/a/b/c.htm"));
}

TEST(ListParentURLsProperty, TerminatesAndShrinksFromTheSecondCallOn) {
  // The eight delimiters stand in twice, making 16 of the 24 units, so most picks hit parsing edge
  // cases. The surrogate halves are picked singly and can end up unpaired.
  static const std::u16string alphabet = u":/\\?#@[]:/\\?#@[]ab.1 \t\xD800\xDC00";
  // The fixed seed repeats the same inputs on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 5000; ++i) {
    std::u16string s = (rng() % 2) ? u"http://" : u"";
    for (int n = len(rng); n > 0; --n) s.push_back(alphabet[pick(rng)]);
    std::u16string current = s;
    std::size_t calls = 0;
    for (;;) {
      std::u16string next = GetParentURL(current, true);
      ++calls;
      if (next.empty()) break;
      // The first result may be longer than its input: "ab/cd" with 5 units becomes "://ab/" with
      // 6. From the second call on the input is itself a result, and each step must lose at least
      // one unit, which is what makes the chain end.
      if (calls >= 2) {
        ASSERT_LT(next.size(), current.size()) << U8(s);
      }
      // Holds for relative inputs too, whose results start with a bare "://".
      ASSERT_NE(next.find(u"://"), std::u16string::npos) << U8(s);
      current = std::move(next);
      ASSERT_LE(calls, s.size() + 3) << U8(s);
    }
  }
}

} // namespace
