/*
 * Checks that one URI text gives the same nine parts and IP version whichever way it enters: the
 * constructor, SetURI on a used record, the record-free Split, or SetUtf8URI. Each route is
 * flattened to one bar-separated string, so a single comparison covers all parts. The table fixes
 * the expected split and holds the reference parse to the same rows; the random test then leans on
 * that reference for texts nobody wrote down. Probe passes as a record and also shows its stored
 * text, so the slash rewriting is compared too.
 */
#include "uri/IdURI.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/Probe.h"
#include "fuzz/Reference.h"
#include "rtl/Utf.h"
#include "uri/IdText.h"

namespace {

using IdURI::TIdURI;
using namespace std::string_literals;

// All fields in a fixed order, so that one row shows the whole split.
std::string Fields(const TIdURI& u) {
  // Each part is followed by a bar even when empty, so positions never shift: an empty record
  // gives nine bars and then IPv4. Bars are not escaped, so test inputs should not contain one.
  std::u16string s;
  // The addresses of the results are taken, which needs accessors that return references into the
  // record, not temporaries.
  for (const std::u16string* f : {&u.Protocol(), &u.Username(), &u.Password(), &u.Host(), &u.Port(), &u.Path(),
                                  &u.Document(), &u.Params(), &u.Bookmark()})
    s.append(*f).push_back(u'|');
  s.append(u.IPVersion() == IdURI::Id_IPv6 ? u"IPv6" : u"IPv4");
  return rtl::Utf16ToUtf8(s);
}

// The fields of a split, joined as Fields joins the record's; AText
// becomes the normalized text, which the views point into.
std::string SplitFields(std::u16string& AText) {
  // Split rewrites AText in place and returns views into it, so AText must stay alive and
  // unchanged until the parts have been copied into s.
  const IdURI::TIdURISplit f = TIdURI::Split(AText);
  std::u16string s;
  for (std::u16string_view p :
       {f.Protocol, f.Username, f.Password, f.Host, f.Port, f.Path, f.Document, f.Params, f.Bookmark})
    s.append(p).push_back(u'|');
  s.append(f.IPVersion == IdURI::Id_IPv6 ? u"IPv6" : u"IPv4");
  return rtl::Utf16ToUtf8(s);
}

using fuzz::Probe;

// The reference parse's fields, joined as Fields joins the record's.
std::string RefFields(std::u16string_view AText) {
  const fuzz::TRefFields f = fuzz::RefParse(AText);
  std::u16string all;
  for (const std::u16string* p :
       {&f.Protocol, &f.Username, &f.Password, &f.Host, &f.Port, &f.Path, &f.Document, &f.Params, &f.Bookmark})
    all.append(*p).push_back(u'|');
  all.append(f.IPv6 ? u"IPv6" : u"IPv4");
  return rtl::Utf16ToUtf8(all);
}

struct ParseCase {
  std::u16string input;
  const char* fields; // protocol|user|password|host|port|path|document|params|bookmark|ip
};

// The instantiated suite is called Table/Parse, so the plain TEST(Parse, ...) cases further down
// can use the same suite name with a different fixture.
class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, SplitsIntoFields) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Fields(TIdURI(c.input)), c.fields) << rtl::Utf16ToUtf8(c.input);
  EXPECT_EQ(RefFields(c.input), c.fields) << rtl::Utf16ToUtf8(c.input); // the reference reads the rules alike
  // The old record has user, password, port and query set, so a row without them exposes any value
  // that SetURI leaves behind.
  TIdURI reused(u"gopher://old:1@x:9/y/z?q#b");
  reused.SetURI(c.input); // every field is replaced
  EXPECT_EQ(Fields(reused), c.fields) << rtl::Utf16ToUtf8(c.input);
  // A copy, because Split normalizes its argument. Afterwards the copy must equal what a record
  // stores for the same input, which ties the two routes together.
  std::u16string text = c.input; // the parse without a record
  EXPECT_EQ(SplitFields(text), c.fields) << rtl::Utf16ToUtf8(c.input);
  EXPECT_EQ(text, Probe(c.input).Stored());
  Probe fromUtf8(u"gopher://old:1@x:9/y/z?q#b"); // the table holds no lone surrogate
  // Fatal on failure: a rejected text empties the record, and the two comparisons after it would
  // only report the same failure again.
  ASSERT_TRUE(fromUtf8.SetUtf8URI(rtl::Utf16ToUtf8(c.input))) << rtl::Utf16ToUtf8(c.input);
  EXPECT_EQ(Fields(fromUtf8), c.fields) << rtl::Utf16ToUtf8(c.input);
  EXPECT_EQ(fromUtf8.Stored(), text);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a parameter is printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << rtl::Utf16ToUtf8(c.input); }

// One case per row, as the table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Parse, testing::Values(
  ParseCase{u"http://host/dir1/dir2/page.htm", "http|||host||/dir1/dir2/|page.htm|||IPv4"},
  ParseCase{u"http://host/dir1/dir2/", "http|||host||/dir1/dir2/||||IPv4"},
  ParseCase{u"http://host", "http|||host||/||||IPv4"},
  ParseCase{u"http://host/", "http|||host||/||||IPv4"},
  // "?" and "#": the query starts at the first "?", even after a "#"; "#"
  // counts only in the document text.
  ParseCase{u"http://host/a/b?q=/x/y", "http|||host||/a/|b|q=/x/y||IPv4"},
  ParseCase{u"http://host/a/b.htm#sec", "http|||host||/a/|b.htm||sec|IPv4"},
  ParseCase{u"http://host/a#b/c.htm", "http|||host||/a#b/|c.htm|||IPv4"},
  ParseCase{u"http://host/a/b?x=1#y", "http|||host||/a/|b|x=1#y||IPv4"},
  ParseCase{u"http://host/a/b.htm#s?x", "http|||host||/a/|b.htm|x|s|IPv4"},
  ParseCase{u"http://host#frag", "http|||host#frag||/||||IPv4"},
  ParseCase{u"http://host?x", "http|||host||/||x||IPv4"},
  // User information.
  ParseCase{u"http://U:P@host/a/b.htm", "http|U|P|host||/a/|b.htm|||IPv4"},
  ParseCase{u"http://:P@host/a/b.htm", "http|||host||/a/|b.htm|||IPv4"},
  ParseCase{u"http://user@host/a/", "http|user||host||/a/||||IPv4"},
  // The last "@" ends it, so that a raw "@" in a password stays there;
  // after a "[" an "@" belongs to the bracketed host.
  ParseCase{u"http://a@b@host/x", "http|a@b||host||/|x|||IPv4"},
  ParseCase{u"http://user:secret@pw@h/x/y", "http|user|secret@pw|h||/x/|y|||IPv4"},
  ParseCase{u"https://@test@test@example:800/x/", "https|@test@test||example|800|/x/||||IPv4"},
  ParseCase{u"http://a:b:c@d@h:1/", "http|a|b:c@d|h|1|/||||IPv4"},
  ParseCase{u"http://:p@q@h/", "http|||h||/||||IPv4"},
  ParseCase{u"http://u@[a@b]/x/y", "http|u||a@b||/x/|y|||IPv6"},
  ParseCase{u"http://x@[::1]@y:2/", "http|x||::1|2|/||||IPv6"},
  ParseCase{u"http://[a@b", "http|||[a@b||/||||IPv4"},
  ParseCase{u"http://a]b@c[d]/", "http|a]b||d||/||||IPv6"},
  ParseCase{u"http://h:1@2/", "http|h|1|2||/||||IPv4"},
  ParseCase{u"http://h#x@y/", "http|h#x||y||/||||IPv4"},
  ParseCase{u"http://host/p@q:r/x", "http|||host||/p@q:r/|x|||IPv4"},
  // Ports, as written.
  ParseCase{u"http://host:8080/a/b.htm", "http|||host|8080|/a/|b.htm|||IPv4"},
  ParseCase{u"http://host:1:2/", "http|||host|1:2|/||||IPv4"},
  ParseCase{u"http://host:/x", "http|||host||/|x|||IPv4"},
  // Brackets.
  ParseCase{u"http://[::1]/a/b.htm", "http|||::1||/a/|b.htm|||IPv6"},
  ParseCase{u"http://[::1]:8080/a/b.htm", "http|||::1|8080|/a/|b.htm|||IPv6"},
  ParseCase{u"http://[fe80::1]x:81/", "http|||fe80::1|81|/||||IPv6"},
  ParseCase{u"http://ab[c]:80/", "http|||c|80|/||||IPv6"},
  ParseCase{u"http://h]x[y:80/", "http|||h]x[y|80|/||||IPv4"},
  ParseCase{u"http://[::1", "http|||[|:1|/||||IPv4"},
  ParseCase{u"http://u:p@[::1]:8/", "http|u|p|::1|8|/||||IPv6"},
  // Backslashes become "/" up to the query or fragment.
  ParseCase{u"http://host\\a\\b.htm", "http|||host||/a/|b.htm|||IPv4"},
  ParseCase{u"http://ho\\st/a", "http|||ho||/st/|a|||IPv4"},
  ParseCase{u"http://host/a#b\\c?d\\e", "http|||host||/|a|d\\e|b\\c|IPv4"},
  ParseCase{u"http:\\\\host\\a\\b.htm", "|||||http:\\\\host/a/|b.htm|||IPv4"},
  ParseCase{u"http:/\\host\\a\\b.htm", "|||||http:/\\host/a/|b.htm|||IPv4"},
  ParseCase{u"http:\\/host\\a\\b.htm", "|||||http:\\/host/a/|b.htm|||IPv4"},
  ParseCase{u"a\\b:c\\d", "|||||a\\b:c/|d|||IPv4"},
  ParseCase{u"file:///c:/dir/f.txt", "file|||||/c:/dir/|f.txt|||IPv4"},
  ParseCase{u"://h/a", "|||h||/|a|||IPv4"},
  // The relative form: no "://".
  ParseCase{u"dir1/dir2/page.htm", "|||||dir1/dir2/|page.htm|||IPv4"},
  ParseCase{u"page.htm#top", "||||||page.htm||top|IPv4"},
  ParseCase{u"urn:a:b", "||||||urn:a:b|||IPv4"},
  ParseCase{u"a/b?c/d#e", "|||||a/|b|c/d#e||IPv4"},
  ParseCase{u"a/b?u=http://h/c", "a/b?u=http|||h||/|c|||IPv4"},
  // Blanks are data.
  ParseCase{u" http://host ", " http|||host ||/||||IPv4"},
  ParseCase{u"", "|||||||||IPv4"}
));
// clang-format on

TEST(Parse, KeepsTheNormalizedTextAndLeavesTheInputAlone) {
  const std::u16string input = u"http://host\\a\\b.htm";
  const Probe p(input);
  EXPECT_EQ(p.Stored(), u"http://host/a/b.htm");
  EXPECT_EQ(input, u"http://host\\a\\b.htm");
  // The scan stops at the first "#", so both later backslashes stay in the stored text, the one
  // behind the "?" included.
  EXPECT_EQ(Probe(u"http://host/a#b\\c?d\\e").Stored(), u"http://host/a#b\\c?d\\e");
}

TEST(Parse, EmptyTextAssignedOrConstructedGivesTheNewRecord) {
  // The starting text has a bracketed host, so emptying the record must also set the IP version
  // back to IPv4, not just clear the strings.
  TIdURI assigned(u"http://u:p@[::1]:80/a/b?c#d");
  assigned.SetURI(u"");
  EXPECT_EQ(Fields(assigned), Fields(TIdURI(u"")));
  EXPECT_EQ(Fields(assigned), Fields(TIdURI()));
}

TEST(Parse, IllFormedUtf8EmptiesTheRecord) {
  // Four ways to be ill-formed: a byte that UTF-8 never uses, a two-byte sequence cut short by
  // "/", an encoded surrogate, and a three-byte sequence cut off at the end of a longer text. In
  // the last one the error comes only after many good characters, so nothing converted before it
  // may remain in the record.
  for (const char* bad : {"http://h/\xFF", "http://h\xC3/a", "\xED\xA0\x80", "http://host/a-longer-text\xE6\x97"}) {
    Probe u(u"http://u:p@[::1]:80/a/b?c#d");
    EXPECT_FALSE(u.SetUtf8URI(bad)) << bad;
    EXPECT_EQ(Fields(u), Fields(TIdURI())) << bad;
    EXPECT_EQ(u.Stored(), u"") << bad;
    ASSERT_TRUE(u.SetUtf8URI("http://h/x")); // and the record parses on
    EXPECT_EQ(Fields(u), "http|||h||/|x|||IPv4");
  }
}

TEST(Accessors, WriteOnlyTheirOwnField) {
  TIdURI u(u"http://h/a/b");
  // The setters take values as given: "x" is accepted as a port, and IPv6 can be set for a host
  // that never had brackets. Path and document must come through untouched.
  u.SetHost(u"other");
  u.SetPort(u"x");
  u.SetIPVersion(IdURI::Id_IPv6);
  EXPECT_EQ(Fields(u), "http|||other|x|/a/|b|||IPv6");
}

TEST(NormalizePath, StartsAfterTheFirstColonAndItsTwoSeparators) {
  // The two characters after the first ":" are spared only if both are separators, of either kind.
  // In x:\\h\p that leaves just the last backslash to change, while in x:\a the single one is
  // changed. The scan then runs to the first "?" or "#".
  struct Case {
    std::u16string in, out;
  } const cases[] = {
      {u"a\\b\\c", u"a/b/c"},        // no ":": from the first character
      {u"a\\b:c\\d", u"a\\b:c/d"},   // before the ":" stays
      {u"x:\\\\h\\p", u"x:\\\\h/p"}, // the two after ":" stay
      {u"x:/\\h\\p", u"x:/\\h/p"},
      {u"x:\\a", u"x:/a"}, // only one separator: changed
      {u"x:", u"x:"},      // nothing after the ":"
      {u"x:\\", u"x:/"},
      {u"\\?\\#", u"/?\\#"},               // "?" ends the scan
      {u"h:\\a#\\b?\\c", u"h:/a#\\b?\\c"}, // so does "#"
      {u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string s = c.in;
    TIdURI::NormalizePath(s);
    EXPECT_EQ(s, c.out) << rtl::Utf16ToUtf8(c.in);
  }
}

TEST(TextHelpers, PositionsAreOneBasedAndZeroMeansAbsent) {
  using namespace IdURI::detail;
  // The first "?" of a/b?c? has index 3, hence position 4. Counting from one is what leaves zero
  // free to mean not found.
  EXPECT_EQ(Pos(u'?', u"a/b?c?"), 4u);
  EXPECT_EQ(Pos(u'?', u"a/b"), 0u);
  EXPECT_EQ(Pos(u'?', u""), 0u);
  EXPECT_EQ(RPosSlash(u"/a/b"), 3u);
  EXPECT_EQ(RPosSlash(u"ab"), 0u);
  // Fetch returns what precedes the delimiter and removes both from t, so repeated calls walk
  // through the pieces. With no delimiter left it hands over the whole text and leaves t empty.
  Text t = u"a:b:c";
  EXPECT_EQ(Fetch(t, u':'), u"a");
  EXPECT_EQ(t, u"b:c");
  t = u"abc";
  EXPECT_EQ(Fetch(t, u':'), u"abc");
  EXPECT_EQ(t, u"");
}

// Texts made mostly of the delimiters the parse looks for.
std::u16string RandomUrlish(std::mt19937& rng) {
  // Eight delimiters appear twice, so 16 of the 25 characters are delimiters. The two surrogate
  // halves are drawn singly and so mostly end up alone, which exercises the UTF-16 side with
  // ill-formed text.
  static const std::u16string alphabet = u":/\\?#@[]:/\\?#@[]ab.1%\u00e9\xD800\xDC00 ";
  // The standard fixes the engine's numbers but not how distributions map them, so the same seed
  // can give other texts with another standard library.
  std::uniform_int_distribution<int> len(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::u16string s;
  // About a third get a scheme, since "://" seldom arises by chance and the host, port and user
  // rules would otherwise be reached rarely.
  if (rng() % 3 == 0) s = u"http://";
  for (int n = len(rng); n > 0; --n) s.push_back(alphabet[pick(rng)]);
  return s;
}

// Nothing here catches exceptions: one that escapes fails the test, which is how the first half of
// the name is checked.
TEST(ParseProperty, NeverThrowsAndSplitsAsTheReferenceDoes) {
  std::mt19937 rng(20261221);
  for (int i = 0; i < 5000; ++i) {
    const std::u16string s = RandomUrlish(rng);
    std::u16string n = s;
    // Normalization is compared before the fields, so a later mismatch points to the splitting and
    // not to the slashes.
    TIdURI::NormalizePath(n);
    ASSERT_EQ(n, fuzz::RefNormalize(s)) << rtl::Utf16ToUtf8(s);
    const Probe p(s);
    ASSERT_EQ(p.Stored(), n);
    ASSERT_EQ(Fields(p), RefFields(s)) << rtl::Utf16ToUtf8(s);
    // Here the old host is in brackets, so the IP version starts as IPv6 and has to be reset by
    // most texts.
    TIdURI reused(u"gopher://old:1@[x]:9/y/z?q#b");
    reused.SetURI(s);
    ASSERT_EQ(Fields(reused), Fields(p)) << rtl::Utf16ToUtf8(s);
    std::u16string text = s;
    ASSERT_EQ(SplitFields(text), Fields(p)) << rtl::Utf16ToUtf8(s);
    ASSERT_EQ(text, n);
    const std::string bytes = rtl::Utf16ToUtf8(s); // a lone surrogate as U+FFFD
    // The expected record is built from the converted bytes, not from s, because a lone surrogate
    // in s has already become U+FFFD there. Dereferencing needs no check, as the bytes come from
    // Utf16ToUtf8 and are well-formed.
    const Probe wide(*rtl::Utf8ToUtf16(bytes));
    Probe fromUtf8(u"gopher://old:1@[x]:9/y/z?q#b");
    ASSERT_TRUE(fromUtf8.SetUtf8URI(bytes));
    ASSERT_EQ(Fields(fromUtf8), Fields(wide)) << bytes;
    ASSERT_EQ(fromUtf8.Stored(), wide.Stored()) << bytes;
  }
}

} // namespace
