#include "listing/ParentURL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rtl/Utf.h"

namespace {

using namespace std::string_literals;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

struct SingleCase {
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

std::string Joined(const std::vector<std::u16string>& lines) {
  std::u16string s;
  for (const auto& l : lines) s.append(l).push_back(u'\n');
  return U8(s);
}

TEST(ListParentURLs, FeedsEachResultBackUntilEmpty) {
  const struct {
    std::u16string input;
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
      // The user information ends at its last "@": no part of a password
      // shows, and every line names the same server.
      {u"http://user:secret@pw@h/x/y", "http://h/x/\nhttp://h/\n"},
      {u"http://a@b@c/d/e", "http://c/d/\nhttp://c/\n"},
      {u"https://@test@test@example:800/x/", "https://example:800/\n"},
      {u"http://u@[a@b]/x/y", "http://[a@b]/x/\nhttp://[a@b]/\n"},
      // Lines whose server the parent writes otherwise than the text (an
      // empty port, text around the brackets), and a "#" in what reads as
      // user information, which keeps a backslash from turning into "/"
      // until the line without it is parsed.
      {u"http://h:/a/b/c", "http://h/a/b/\nhttp://h/a/\nhttp://h/\n"},
      {u"http://[::1]x:81/a/b/c", "http://[::1]:81/a/b/\nhttp://[::1]:81/a/\nhttp://[::1]:81/\n"},
      {u"http://u#x@h\\y/a\\b/c/d", "http://h\\y/a\\b/c/\nhttp://h/y/a/b/\nhttp://h/y/a/\nhttp://h/y/\nhttp://h/\n"},
      {u"u#x@h\\y/a\\b/c/d", "://u#x@h\\y/a\\b/c/\n://h\\y/a\\b/\n://h/y/a/\n://h/y/\n://h/\n"},
      {u"x[::1]@h/a/b", "://x[::1]@h/a/\n://[::1]/\n"},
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
  // One lister over all of them, both ways round: nothing of the text
  // before may show, whether it was longer or shorter.
  TParentLister lister;
  auto listed = [&](std::u16string_view AText) {
    std::vector<std::u16string> lines;
    lister.List(AText, [&](std::u16string_view ALine) { lines.emplace_back(ALine); });
    return Joined(lines);
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.input), c.lines) << U8(c.input);
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) EXPECT_EQ(listed(c->input), c->lines) << U8(c->input);
}

TEST(ListParentURLsProperty, GivesTheLinesOfTheLoopAndShrinksFromTheSecondCallOn) {
  static const std::u16string alphabet = u":/\\?#@[]:/\\?#@[]ab.1 \t\xD800\xDC00";
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  TParentLister lister;
  for (int i = 0; i < 5000; ++i) {
    std::u16string s = (rng() % 2) ? u"http://" : u"";
    for (int n = len(rng); n > 0; --n) s.push_back(alphabet[pick(rng)]);
    std::vector<std::u16string> listed;
    lister.List(s, [&](std::u16string_view ALine) { listed.emplace_back(ALine); });
    ASSERT_EQ(listed, ListParentURLs(s)) << U8(s);
    std::u16string current(rtl::Trim(s));
    std::vector<std::u16string> looped; // the lines of the window's loop
    std::size_t calls = 0;
    for (;;) {
      std::u16string next = GetParentURL(current, true);
      ++calls;
      if (next.empty()) break;
      looped.push_back(next);
      if (calls >= 2) {
        ASSERT_LT(next.size(), current.size()) << U8(s);
      }
      ASSERT_NE(next.find(u"://"), std::u16string::npos) << U8(s);
      current = std::move(next);
      ASSERT_LE(calls, s.size() + 3) << U8(s);
    }
    ASSERT_EQ(listed, looped) << U8(s);
  }
}

// Limits small enough to see each edge.
TEST(ListingLimits, StopBeforeTheLineThatWouldPassALimit) {
  // Lines of 16, 14 and 12 units; with CR LF the sums run 18, 34, 48.
  const std::u16string url = u"http://host/a/b/c.htm";
  struct Case {
    std::size_t lineLimit, limit;
    int lines; // handed on before the stop, or all of them
    bool stopped;
  } cases[] = {
      {16, 48, 3, false}, // both limits met exactly
      {16, 1000, 3, false},
      {15, 1000, 0, true}, // the first line is one too long
      {14, 1000, 0, true},
      {16, 47, 2, true}, // the third line's CR LF would pass the sum
      {16, 34, 2, true},
      {16, 33, 1, true},
      {16, 17, 0, true},
      {16, 0, 0, true},
      {SIZE_MAX, SIZE_MAX, 3, false}, // no sum may wrap around
  };
  const std::vector<std::u16string> all = ListParentURLs(url);
  ASSERT_EQ(all.size(), 3u);
  for (const Case& c : cases) {
    std::vector<std::u16string> got;
    bool stopped = false;
    try {
      ListParentURLsLimited(url, c.lineLimit, c.limit, [&](std::u16string_view l) { got.emplace_back(l); });
    } catch (const EListingTooLong& e) {
      stopped = true;
      EXPECT_EQ(U8(e.Message()), U8(EListingTooLong(c.lineLimit, c.limit).Message()));
    }
    EXPECT_EQ(stopped, c.stopped) << c.lineLimit << " " << c.limit;
    EXPECT_EQ(got, std::vector<std::u16string>(all.begin(), all.begin() + c.lines)) << c.lineLimit << " " << c.limit;
  }
  // Nothing to list is never too long.
  for (const char16_t* text : {u"", u"http://host/", u"  "})
    EXPECT_NO_THROW(ListParentURLsLimited(text, 0, 0, [](std::u16string_view) { ADD_FAILURE(); }));
}

TEST(ListingLimits, MessageNamesBothLimits) {
  struct Case {
    std::size_t lineLimit, limit;
    std::string line, total; // the limits as the message gives them
  } cases[] = {
      {8192, 1048576, "8192", "1048576"},
      {0, 0, "0", "0"},
      {SIZE_MAX, 7, "18446744073709551615", "7"},
  };
  for (const Case& c : cases) {
    const EListingTooLong e(c.lineLimit, c.limit);
    EXPECT_EQ(U8(e.Message()),
              "\u4E00\u89A7\u304C\u9577\u3059\u304E\u308B\u305F\u3081\u3001"
              "\u9014\u4E2D\u3067\u6253\u3061\u5207\u308A\u307E\u3057\u305F"
              " (1 \u884C\u306F " +
                  c.line +
                  " \u6587\u5B57\u307E\u3067\u3001"
                  "\u5168\u4F53\u3067 " +
                  c.total + " \u6587\u5B57\u307E\u3067)");
    EXPECT_EQ(e.what(), U8(e.Message()));
  }
  EXPECT_STREQ(EListingTooLong(1, 1).ClassName(), "EListingTooLong");
}

} // namespace
