/*
 * Checks splitting, recomposing, dot-segment removal, resolving and normalizing of URI references,
 * mostly with tables of input and expected text. The steps build on each other: a reference is
 * split into views with flags for what is defined, and recomposing must give the same text back.
 * Beyond the tables two properties are tested: split then recompose changes nothing, and
 * normalizing twice equals normalizing once. They run over generated texts or a URL corpus, and
 * the corpus tests are skipped when it is absent.
 */
#include "uri/Rfc3986.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rtl/Utf.h"
#include "tests/UrlCorpus.h"

namespace {

using namespace IdURI;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// The components joined in a fixed order, an undefined one as "-" (no row
// has a component of that text), so that a failing row shows which moved.
std::u16string Joined(const TUriReference& r) {
  auto part = [](bool AHas, std::u16string_view AText) { return AHas ? std::u16string(AText) : u"-"; };
  return part(r.HasScheme, r.Scheme) + u"|" + part(r.HasAuthority, r.Authority) + u"|" + std::u16string(r.Path) + u"|" +
         part(r.HasQuery, r.Query) + u"|" + part(r.HasFragment, r.Fragment);
}

struct TRow {
  std::u16string input, expected;
};

TEST(SplitReference, Table) {
  const TRow rows[] = {
      {u"", u"-|-||-|-"},
      {u"http://u@h:8/p/a?q#f", u"http|u@h:8|/p/a|q|f"},
      {u"http://h", u"http|h||-|-"},
      {u"http://h/?", u"http|h|/||-"},
      {u"http://h/#", u"http|h|/|-|"},
      {u"http://h?#", u"http|h|||"},
      {u"http://", u"http|||-|-"},
      {u"http:", u"http|-||-|-"},
      {u"http:/x", u"http|-|/x|-|-"},
      {u"http:x//y", u"http|-|x//y|-|-"},
      {u"//h/p", u"-|h|/p|-|-"},
      {u"///p", u"-||/p|-|-"},
      {u"/p:q", u"-|-|/p:q|-|-"},
      {u"./a:b", u"-|-|./a:b|-|-"},
      {u"a:b", u"a|-|b|-|-"},
      {u":a", u"-|-|:a|-|-"},
      {u"a b:c", u"a b|-|c|-|-"},
      {u"c:\\x", u"c|-|\\x|-|-"},
      {u"?q", u"-|-||q|-"},
      {u"#f", u"-|-||-|f"},
      {u"#f?g#h", u"-|-||-|f?g#h"},
      {u"?q?r#s#t", u"-|-||q?r|s#t"},
      {u"mailto:joe@example.com", u"mailto|-|joe@example.com|-|-"},
      {u"urn:isbn:0451450523", u"urn|-|isbn:0451450523|-|-"},
      {u"http://[::1]:80/a", u"http|[::1]:80|/a|-|-"},
      {u"http://h#a/b", u"http|h||-|a/b"},
      {u"http://h?a/b", u"http|h||a/b|-"},
  };
  for (const TRow& row : rows) EXPECT_EQ(U8(Joined(SplitReference(row.input))), U8(row.expected)) << U8(row.input);
}

// The user information ends at the last "@" before a bracket, the port starts at the first ":"
// outside brackets. So a:b:80 has host a and port b:80, and u@[a@b]:1 keeps its inner "@". The
// host retains its brackets, and an unclosed one, as in [::1, makes the whole rest the host.
TEST(SplitAuthority, Table) {
  auto joined = [](const TAuthority& a) {
    return (a.HasUserInfo ? std::u16string(a.UserInfo) : u"-") + u"|" + std::u16string(a.Host) + u"|" +
           (a.HasPort ? std::u16string(a.Port) : u"-");
  };
  const TRow rows[] = {
      {u"", u"-||-"},
      {u"h", u"-|h|-"},
      {u"h:80", u"-|h|80"},
      {u"h:", u"-|h|"},
      {u"u@h", u"u|h|-"},
      {u"@h", u"|h|-"},
      {u"u:p@h:80", u"u:p|h|80"},
      {u"user:secret@pw@h", u"user:secret@pw|h|-"},
      {u"a:b:80", u"-|a|b:80"},
      {u"[::1]", u"-|[::1]|-"},
      {u"[::1]:8080", u"-|[::1]|8080"},
      {u"u@[a@b]:1", u"u|[a@b]|1"},
      {u"[::1]x:9", u"-|[::1]x|9"},
      {u"[::1", u"-|[::1|-"},
      {u"[v1.x]", u"-|[v1.x]|-"},
  };
  for (const TRow& row : rows) EXPECT_EQ(U8(joined(SplitAuthority(row.input))), U8(row.expected)) << U8(row.input);
}

TEST(Recompose, GivesTheSplitTextBack) {
  // The texts favour delimiters with nothing behind them, which would vanish if Recompose looked
  // at lengths instead of flags. The dot segments show that neither step cleans up the path.
  const std::u16string texts[] = {u"",           u"http://u@h:8/p/a?q#f",
                                  u"http://h/?", u"http://h?#",
                                  u"//h",        u"a:b",
                                  u"?",          u"#",
                                  u"http:",      u"http://",
                                  u"/./g/",      u"../../g?#"};
  for (const std::u16string& t : texts) EXPECT_EQ(U8(Recompose(SplitReference(t))), U8(t));
}

TEST(Recompose, PathOfTwoSlashesWithoutAuthorityKeepsItsReading) {
  TUriReference r;
  r.HasScheme = true;
  r.Scheme = u"s";
  r.Path = u"//x/y";
  const std::u16string text = Recompose(r);
  EXPECT_EQ(U8(text), "s:/.//x/y");
  EXPECT_FALSE(SplitReference(text).HasAuthority);
  // Authority itself stays empty, so the result is the scheme, the "//" of the empty authority and
  // then the path with its own two slashes.
  r.HasAuthority = true; // with one, "//" is a path like any other
  EXPECT_EQ(U8(Recompose(r)), "s:////x/y");
}

// In /a/b/c/./../../g the "." disappears and the two ".." take away c and b, leaving /a/g. A ".."
// at the root has nothing to remove and is dropped. An empty segment counts as one, so /a//../b
// gives /a/b. An escaped dot is ordinary text here; decoding it belongs to Normalize.
TEST(RemoveDotSegments, Table) {
  const TRow rows[] = {
      {u"", u""},
      {u"/", u"/"},
      {u"/a/b/c/./../../g", u"/a/g"},
      {u"mid/content=5/../6", u"mid/6"},
      {u".", u""},
      {u"..", u""},
      {u"./", u""},
      {u"../", u""},
      {u"/.", u"/"},
      {u"/..", u"/"},
      {u"/../g", u"/g"},
      {u"/a/..", u"/"},
      {u"/a/../", u"/"},
      {u"a/..", u"/"},
      {u"../a/./b/../c", u"a/c"},
      {u"/a/.b/..c/...", u"/a/.b/..c/..."},
      {u"/a//../b", u"/a/b"},
      {u"//a/./b", u"//a/b"},
      {u"/a/b/./", u"/a/b/"},
      {u"/a/%2E/b", u"/a/%2E/b"},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(U8(RemoveDotSegments(row.input)), U8(row.expected)) << U8(row.input);
    // A result must contain nothing more to remove, so a second pass has to return it as it is.
    EXPECT_EQ(U8(RemoveDotSegments(row.expected)), U8(row.expected)) << U8(row.input) << ": not at rest";
  }
}

// RFC 3986 section 5.4: every normal and abnormal example, against the
// base the section gives.
TEST(Resolve, TheExamplesOfSection54) {
  // A relative path replaces what follows the last "/" of the base path, so g is merged into
  // /b/c/g. With ../../../g the merged path climbs once more than it has segments, and the surplus
  // ".." is dropped, giving /g. A reference of only a query or fragment keeps d;p, and one with a
  // scheme ignores the base altogether.
  const std::u16string base = u"http://a/b/c/d;p?q";
  const TRow rows[] = {
      // 5.4.1, normal examples
      {u"g:h", u"g:h"},
      {u"g", u"http://a/b/c/g"},
      {u"./g", u"http://a/b/c/g"},
      {u"g/", u"http://a/b/c/g/"},
      {u"/g", u"http://a/g"},
      {u"//g", u"http://g"},
      {u"?y", u"http://a/b/c/d;p?y"},
      {u"g?y", u"http://a/b/c/g?y"},
      {u"#s", u"http://a/b/c/d;p?q#s"},
      {u"g#s", u"http://a/b/c/g#s"},
      {u"g?y#s", u"http://a/b/c/g?y#s"},
      {u";x", u"http://a/b/c/;x"},
      {u"g;x", u"http://a/b/c/g;x"},
      {u"g;x?y#s", u"http://a/b/c/g;x?y#s"},
      {u"", u"http://a/b/c/d;p?q"},
      {u".", u"http://a/b/c/"},
      {u"./", u"http://a/b/c/"},
      {u"..", u"http://a/b/"},
      {u"../", u"http://a/b/"},
      {u"../g", u"http://a/b/g"},
      {u"../..", u"http://a/"},
      {u"../../", u"http://a/"},
      {u"../../g", u"http://a/g"},
      // 5.4.2, abnormal examples
      {u"../../../g", u"http://a/g"},
      {u"../../../../g", u"http://a/g"},
      {u"/./g", u"http://a/g"},
      {u"/../g", u"http://a/g"},
      {u"g.", u"http://a/b/c/g."},
      {u".g", u"http://a/b/c/.g"},
      {u"g..", u"http://a/b/c/g.."},
      {u"..g", u"http://a/b/c/..g"},
      {u"./../g", u"http://a/b/g"},
      {u"./g/.", u"http://a/b/c/g/"},
      {u"g/./h", u"http://a/b/c/g/h"},
      {u"g/../h", u"http://a/b/c/h"},
      {u"g;x=1/./y", u"http://a/b/c/g;x=1/y"},
      {u"g;x=1/../y", u"http://a/b/c/y"},
      {u"g?y/./x", u"http://a/b/c/g?y/./x"},
      {u"g?y/../x", u"http://a/b/c/g?y/../x"},
      {u"g#s/./x", u"http://a/b/c/g#s/./x"},
      {u"g#s/../x", u"http://a/b/c/g#s/../x"},
      {u"http:g", u"http:g"}, // the strict reading
  };
  const TResolver resolver(base);
  // One resolver and one output string serve every row, so text left from an earlier, longer
  // result or state kept between calls would show up as a mismatch.
  std::u16string reused;
  for (const TRow& row : rows) {
    EXPECT_EQ(U8(Resolve(base, row.input)), U8(row.expected)) << U8(row.input);
    resolver.Resolve(row.input, reused);
    EXPECT_EQ(U8(reused), U8(row.expected)) << U8(row.input) << " (TResolver)";
  }
}

// What the section's base does not reach: other bases, and the repair.
TEST(Resolve, OtherBases) {
  struct TCase {
    std::u16string base, ref, expected;
  };
  // For s:/a/b and ..//x the merged path /a/..//x shrinks to //x. Without an authority that would
  // be read as one, so the result becomes s:/.//x. An empty base path gets a "/" in the merge only
  // if the base has an authority.
  const TCase cases[] = {
      {u"http://a", u"g", u"http://a/g"},                      // the merge of an empty path with an authority
      {u"http://a", u"?q", u"http://a?q"},                     // an empty path stays empty
      {u"http://a/b?q#f", u"", u"http://a/b?q"},               // the base's fragment never counts
      {u"http://a/b?q#f", u"#g", u"http://a/b?q#g"},           //
      {u"s:a/b", u"c", u"s:a/c"},                              // no authority, a rootless path
      {u"s:a", u"b", u"s:b"},                                  //
      {u"s:/a/b", u"..//x", u"s:/.//x"},                       // "//" without authority, repaired
      {u"http://a/b/c", u"//h/./x/../y", u"http://h/y"},       // the reference's authority and path
      {u"http://a/b/c", u"HTTP://H/%2E/x", u"HTTP://H/%2E/x"}, // nothing normalised
      {u"http://a/b/c/../d", u"", u"http://a/b/c/../d"},       // the base's path as it is
      {u"http://a/b/c", u"?", u"http://a/b/c?"},               // an empty query is a query
      {u"http://a/b/c?q", u"#", u"http://a/b/c?q#"},           //
      {u"http://a/b/c", u"g:", u"g:"},                         //
  };
  for (const TCase& c : cases)
    EXPECT_EQ(U8(Resolve(c.base, c.ref)), U8(c.expected)) << U8(c.base) << " + " << U8(c.ref);
}

TEST(Resolve, BaseWithoutSchemeThrows) {
  for (const std::u16string base : {u"", u"//a/b", u"/a/b", u"a/b", u":a"}) {
    // A try block instead of EXPECT_THROW, since the message and class name are inspected as well.
    // The constructor itself must throw, before anything is resolved. In ":a" the scheme would be
    // empty, which counts as having none.
    try {
      TResolver resolver(base);
      ADD_FAILURE() << U8(base) << ": no exception";
    } catch (const EIdBaseURIException& e) {
      EXPECT_EQ(U8(e.Message()), "the base URI has no scheme: " + U8(base));
      EXPECT_STREQ(e.ClassName(), "EIdBaseURIException");
    }
    EXPECT_THROW(Resolve(base, u"g"), EIdURIException) << U8(base);
  }
}

TEST(Resolve, ResolverCopiesViewTheirOwnBase) {
  std::u16string out;
  // Starts with another base, so that the assignment has to replace both the text and everything
  // derived from it.
  TResolver copy(u"http://x/");
  {
    // The original dies at the end of this block while copy is used afterwards. A copy whose parts
    // still pointed into the original's text would then read freed memory, so copying must aim
    // them at its own text.
    const TResolver original(u"http://a/b/c");
    copy = original;
    const TResolver constructed(original);
    constructed.Resolve(u"d", out);
    EXPECT_EQ(U8(out), "http://a/b/d");
  }
  copy.Resolve(u"d", out);
  EXPECT_EQ(U8(out), "http://a/b/d");
  EXPECT_EQ(U8(copy.Base()), "http://a/b/c");
}

// Escapes are decoded before dot segments are removed, so /a/%2E%2E/b becomes /b. A relative path
// without scheme or authority keeps its dots, as in a/../b, because what they mean depends on a
// base. A default port is recognised by value, so 080 goes for http, but it needs a known scheme:
// //h:80/ keeps its port.
TEST(Normalize, Table) {
  // Decoding must not create a new escape. In %4%31 the digit 1 would turn the text into %41,
  // which a second pass would decode to A, so the escape stays. In %4%2e the dot completes nothing
  // and is decoded.
  const TRow rows[] = {
      {u"HTTP://EXAMPLE.COM:80/./a/../b/%7euser", u"http://example.com/b/~user"},
      {u"", u""},
      // case: scheme and host only
      {u"HtTp://User:PW@Host.Example/Path?Q=A#Frag", u"http://User:PW@host.example/Path?Q=A#Frag"},
      {u"HTTP://[FE80::A%25EN0]:8080/", u"http://[fe80::a%25en0]:8080/"},
      {u"http://[::FFFF:1.2.3.4]", u"http://[::ffff:1.2.3.4]/"},
      {u"MAILTO:Joe@Example.COM", u"mailto:Joe@Example.COM"},
      // escapes: upper-case digits, unreserved ones decoded, nothing else
      {u"http://h/%2f%2F%25%3a%41%7A%30%2D%2E%5F%7E", u"http://h/%2F%2F%25%3AAz0-._~"},
      {u"http://h/%c3%a9?%e2%82%ac#%f0%9f%98%80", u"http://h/%C3%A9?%E2%82%AC#%F0%9F%98%80"},
      {u"http://%75%73%65r:%50%57@%48%4fst/", u"http://user:PW@host/"},
      {u"http://h/?a=%7e%2f&b=%20", u"http://h/?a=~%2F&b=%20"},
      {u"http://h/#%7E%23", u"http://h/#~%23"},
      {u"http://h/caf\u00e9 x", u"http://h/caf\u00e9 x"},
      {u"http://h/\u65e5\u672c?\u00e9", u"http://h/\u65e5\u672c?\u00e9"},
      // a "%" that starts no escape stays, and no escape is made of it
      {u"http://h/100%", u"http://h/100%"},
      {u"http://h/%zz%4", u"http://h/%zz%4"},
      {u"http://h/%%7e", u"http://h/%~"},
      {u"http://h/%%616", u"http://h/%%616"},
      {u"http://h/%4%31", u"http://h/%4%31"},
      {u"http://h/%4%2e", u"http://h/%4."},
      {u"http://h/%%4a%41", u"http://h/%JA"},
      {u"http://H%%41/", u"http://h%%41/"},
      // dot segments, after decoding
      {u"http://h/a/./b/../c", u"http://h/a/c"},
      {u"http://h/a/%2E%2E/b", u"http://h/b"},
      {u"http://h/a/%2e/b", u"http://h/a/b"},
      {u"http://h/../../x", u"http://h/x"},
      {u"http://h/a/.%2E", u"http://h/"},
      {u"/a/../b", u"/b"},
      {u"//H/a/./b", u"//h/a/b"},
      {u"a/../b", u"a/../b"},
      {u"../%41", u"../A"},
      {u"s:a/../b", u"s:/b"},
      {u"http:/.//a", u"http:/.//a"},
      {u"http:/a/..//b", u"http:/.//b"},
      // ports
      {u"http://h:80/", u"http://h/"},
      {u"http://h:080/", u"http://h/"},
      {u"http://h:/", u"http://h/"},
      {u"http://h:8080", u"http://h:8080/"},
      {u"http://h:443/", u"http://h:443/"},
      {u"https://h:443", u"https://h/"},
      {u"HTTPS://h:0443/x", u"https://h/x"},
      {u"ws://h:80", u"ws://h"},
      {u"wss://h:443/", u"wss://h/"},
      {u"ftp://h:21/f", u"ftp://h/f"},
      {u"ftp://h:80/f", u"ftp://h:80/f"},
      {u"foo://h:80/", u"foo://h:80/"},
      {u"//h:80/", u"//h:80/"},
      {u"http://h:8x0/", u"http://h:8x0/"},
      {u"http://h:0/", u"http://h:0/"},
      {u"http://[::1]:80", u"http://[::1]/"},
      {u"http://u@h:80", u"http://u@h/"},
      // the empty path of http(s) with an authority
      {u"http://h", u"http://h/"},
      {u"https://h?q", u"https://h/?q"},
      {u"http://h#f", u"http://h/#f"},
      {u"http://", u"http:///"},
      {u"http:", u"http:"},
      {u"ftp://h", u"ftp://h"},
      // empty components stay as defined
      {u"http://h/?", u"http://h/?"},
      {u"http://h/#", u"http://h/#"},
      {u"http://@h/", u"http://@h/"},
  };
  std::u16string reused;
  for (const TRow& row : rows) {
    EXPECT_EQ(U8(Normalize(row.input)), U8(row.expected)) << U8(row.input);
    // Each expected text is fed back in as well, so a row cannot list a result that would change
    // on the next pass.
    EXPECT_EQ(U8(Normalize(row.expected)), U8(row.expected)) << U8(row.input) << ": not its own normal form";
    // The overload with an output parameter must replace what the previous row left in the string,
    // not append to it.
    Normalize(row.input, reused);
    EXPECT_EQ(U8(reused), U8(row.expected)) << U8(row.input) << " (reused output)";
  }
}

TEST(Normalize, DefaultPorts) {
  EXPECT_EQ(U8(DefaultPort(u"http")), "80");
  EXPECT_EQ(U8(DefaultPort(u"https")), "443");
  EXPECT_EQ(U8(DefaultPort(u"ws")), "80");
  EXPECT_EQ(U8(DefaultPort(u"wss")), "443");
  EXPECT_EQ(U8(DefaultPort(u"ftp")), "21");
  // An empty result means that no default is known. Callers have to lower the case of the scheme
  // before they ask.
  EXPECT_EQ(U8(DefaultPort(u"HTTP")), ""); // the lower-case scheme only
  EXPECT_EQ(U8(DefaultPort(u"gopher")), "");
}

// Short texts over the characters that the rules turn on, seeded: each is
// normalised twice, and the second pass changes nothing.
TEST(Normalize, IsItsOwnNormalFormOnGeneratedTexts) {
  // The repeated "%" and the many hex digits make whole, broken and nested escapes frequent, and
  // the dots and slashes do the same for dot segments.
  const std::u16string alphabet = u"%%%2eE4a1Ff7~/./..:?#@[]hH80";
  std::mt19937 rng(2024);
  std::u16string text, once, twice;
  const std::u16string prefixes[] = {u"http://", u"HTTP://h:", u"s:", u"//", u"", u"/"};
  for (int n = 0; n < 200000; ++n) {
    // Taking remainders of the raw engine output, with no distribution object, gives the same
    // texts with every standard library, so a failure can be repeated elsewhere.
    text = prefixes[rng() % std::size(prefixes)];
    for (int k = static_cast<int>(rng() % 14); k > 0; --k) text.push_back(alphabet[rng() % alphabet.size()]);
    Normalize(text, once);
    Normalize(once, twice);
    // Fatal, so that one broken rule reports its first text and not thousands.
    ASSERT_EQ(U8(twice), U8(once)) << U8(text);
  }
}

TEST(Normalize, IsItsOwnNormalFormOnTheCorpus) {
  const std::vector<std::u16string> urls = tests::CorpusUrls();
  // The skip leaves the test at once, so the count checks at the end never see an empty corpus.
  if (urls.empty()) GTEST_SKIP() << "no URL corpus at " << tests::CorpusDir();
  std::u16string once, twice;
  // Counts the URLs that the first pass altered. A Normalize that merely copied its input would
  // satisfy the comparison of the two passes, and a count of zero exposes that.
  std::size_t changed = 0;
  for (const std::u16string& url : urls) {
    Normalize(url, once);
    Normalize(once, twice);
    ASSERT_EQ(U8(twice), U8(once)) << U8(url);
    changed += once != url;
  }
  // Most corpus URLs are written in normal form already; some are not.
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, urls.size());
}

TEST(Recompose, GivesEveryCorpusUrlBack) {
  const std::vector<std::u16string> urls = tests::CorpusUrls();
  if (urls.empty()) GTEST_SKIP() << "no URL corpus at " << tests::CorpusDir();
  std::u16string text;
  for (const std::u16string& url : urls) {
    // The parts are views into url, and text is overwritten for each one. Splitting drops only
    // delimiters, which the flags let Recompose put back, so the comparison is for exact equality
    // with no normalizing.
    Recompose(SplitReference(url), text);
    ASSERT_EQ(U8(text), U8(url));
  }
}

} // namespace
