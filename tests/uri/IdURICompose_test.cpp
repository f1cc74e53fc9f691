#include "uri/IdURI.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "fuzz/Probe.h"
#include "rtl/Utf.h"

namespace {

using IdURI::EIdException;
using IdURI::EIdURIException;
using IdURI::TIdURI;
using IdURI::TIdURIOptionalFieldsSet;
using IdURI::ofAuthInfo;
using IdURI::ofBookmark;

constexpr std::u16string_view kNoProtocol = u"プロトコル フィールドが空です";
constexpr std::u16string_view kNoHost = u"ホスト フィールドが空です";

using fuzz::Probe;

// The four compositions of one record, in a fixed order:
// both optional fields | ofAuthInfo | ofBookmark | none.
std::string Compositions(const TIdURI& u) {
  std::u16string s;
  s.append(u.GetFullURI({ofAuthInfo, ofBookmark})).push_back(u'|');
  s.append(u.GetFullURI({ofAuthInfo})).push_back(u'|');
  s.append(u.GetFullURI({ofBookmark})).push_back(u'|');
  s.append(u.GetFullURI({}));
  return rtl::Utf16ToUtf8(s);
}

struct ComposeCase {
  const char16_t* input;
  const char* compositions; // both|auth|bookmark|none
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << rtl::Utf16ToUtf8(c.input); }

class Compose : public testing::TestWithParam<ComposeCase> {};

TEST_P(Compose, WritesTheParsedFieldsBack) {
  const ComposeCase& c = GetParam();
  TIdURI u(c.input);
  EXPECT_EQ(Compositions(u), c.compositions);
  // Reading URI is the composition without optional fields.
  const std::string none = rtl::Utf16ToUtf8(u.GetFullURI({}));
  EXPECT_EQ(rtl::Utf16ToUtf8(u.URI()), none);
  // The default argument asks for both.
  EXPECT_EQ(u.GetFullURI(), u.GetFullURI({ofAuthInfo, ofBookmark}));
  // Split's views compose as the record does, into a text used again.
  std::u16string text = c.input, out = u"longer than any of the URLs in the table, left from before";
  const IdURI::TIdURISplit split = TIdURI::Split(text);
  for (const TIdURIOptionalFieldsSet set :
       {TIdURIOptionalFieldsSet{ofAuthInfo, ofBookmark}, {ofAuthInfo}, {ofBookmark}, {}}) {
    TIdURI::GetFullURI(split, set, out);
    EXPECT_EQ(rtl::Utf16ToUtf8(out), rtl::Utf16ToUtf8(u.GetFullURI(set)));
  }
}

// One case per row, as the table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Compose, testing::Values(
  ComposeCase{u"http://U:P@host:8080/a/b.htm#frag",
              "http://U:P@host:8080/a/b.htm#frag|http://U:P@host:8080/a/b.htm|"
              "http://host:8080/a/b.htm#frag|http://host:8080/a/b.htm"},
  // User information: an empty password writes no ":", a password without
  // a user name is never written.
  ComposeCase{u"http://user:@host/", "http://user@host/|http://user@host/|http://host/|http://host/"},
  ComposeCase{u"http://user@host/", "http://user@host/|http://user@host/|http://host/|http://host/"},
  ComposeCase{u"http://:P@host/", "http://host/|http://host/|http://host/|http://host/"},
  // Default ports: the protocol ignoring letter case, the port as text.
  ComposeCase{u"HTTP://host:80/", "HTTP://host/|HTTP://host/|HTTP://host/|HTTP://host/"},
  ComposeCase{u"Https://host:443/x", "Https://host/x|Https://host/x|Https://host/x|Https://host/x"},
  ComposeCase{u"ftp://host:21/pub/", "ftp://host/pub/|ftp://host/pub/|ftp://host/pub/|ftp://host/pub/"},
  ComposeCase{u"https://host:80/x",
              "https://host:80/x|https://host:80/x|https://host:80/x|https://host:80/x"},
  ComposeCase{u"http://host:443/", "http://host:443/|http://host:443/|http://host:443/|http://host:443/"},
  ComposeCase{u"ftp://host:0021/pub/",
              "ftp://host:0021/pub/|ftp://host:0021/pub/|ftp://host:0021/pub/|ftp://host:0021/pub/"},
  ComposeCase{u"http://host:080/", "http://host:080/|http://host:080/|http://host:080/|http://host:080/"},
  ComposeCase{u"gopher://host:80/",
              "gopher://host:80/|gopher://host:80/|gopher://host:80/|gopher://host:80/"},
  ComposeCase{u"httpx://host:80/", "httpx://host:80/|httpx://host:80/|httpx://host:80/|httpx://host:80/"},
  ComposeCase{u"http://host:1:2/", "http://host:1:2/|http://host:1:2/|http://host:1:2/|http://host:1:2/"},
  ComposeCase{u"http://host:/x", "http://host/x|http://host/x|http://host/x|http://host/x"},
  // Path "/" from the parser; empty parameters and bookmark write nothing.
  ComposeCase{u"http://host", "http://host/|http://host/|http://host/|http://host/"},
  ComposeCase{u"http://host/p?", "http://host/p|http://host/p|http://host/p|http://host/p"},
  ComposeCase{u"http://host/p#", "http://host/p|http://host/p|http://host/p|http://host/p"},
  // A "#" after the query is part of the parameters, bookmark or not.
  ComposeCase{u"http://host/p?x=1#y",
              "http://host/p?x=1#y|http://host/p?x=1#y|http://host/p?x=1#y|http://host/p?x=1#y"},
  ComposeCase{u"http://host/p#b?x",
              "http://host/p?x#b|http://host/p?x|http://host/p?x#b|http://host/p?x"},
  // An IPv6 host gets its brackets back.
  ComposeCase{u"http://[::1]:8080/a/b.htm",
              "http://[::1]:8080/a/b.htm|http://[::1]:8080/a/b.htm|http://[::1]:8080/a/b.htm|"
              "http://[::1]:8080/a/b.htm"},
  ComposeCase{u"http://u:p@[fe80::1]x:81/#f",
              "http://u:p@[fe80::1]:81/#f|http://u:p@[fe80::1]:81/|http://[fe80::1]:81/#f|http://[fe80::1]:81/"},
  ComposeCase{u"http://ab[c]:80/", "http://[c]/|http://[c]/|http://[c]/|http://[c]/"},
  ComposeCase{u"http://h\u00f6st/\u65e5\u672c/%41#\u8a9e?\u00e9",
              "http://h\u00f6st/\u65e5\u672c/%41?\u00e9#\u8a9e|http://h\u00f6st/\u65e5\u672c/%41?\u00e9|"
              "http://h\u00f6st/\u65e5\u672c/%41?\u00e9#\u8a9e|http://h\u00f6st/\u65e5\u672c/%41?\u00e9"}
));
// clang-format on

// Composing the parse with both optional fields gives the text back.
TEST(Compose, GivesBackTheURLOfAnIPv6Host) {
  for (const char16_t* url : {
           u"http://[::1]/",
           u"http://[::1]:8080/",
           u"http://[::1]/a/b.htm",
           u"http://[2001:db8::7]:8080/api/v2/items?fields=id",
           u"http://u@[::1]/a/",
           u"http://u:p@[::1]:8080/a/b.htm",
           u"http://[::1]/a/b.htm#sec",
           u"https://u:p@[fe80::1%25eth0]:8443/a/b/c.htm?x=1&y=2#top",
           u"ftp://[::ffff:192.0.2.1]:2121/pub/#f",
       }) {
    const TIdURI u(url);
    EXPECT_EQ(u.IPVersion(), IdURI::Id_IPv6) << rtl::Utf16ToUtf8(url);
    EXPECT_EQ(rtl::Utf16ToUtf8(u.GetFullURI()), rtl::Utf16ToUtf8(url));
  }
}

TEST(Compose, FieldsSetByHandAreWrittenAsStored) {
  TIdURI u(u"http://host/");
  u.SetPath(u"a/");
  u.SetDocument(u"b");
  EXPECT_EQ(u.GetFullURI(), u"http://hosta/b"); // no "/" is inserted

  TIdURI v(u"http://[::1]/");
  v.SetHost(u"[::1]"); // stored with its brackets: written as it stands
  EXPECT_EQ(v.GetFullURI(), u"http://[::1]/");
  v.SetIPVersion(IdURI::Id_IPv4);
  EXPECT_EQ(v.GetFullURI(), u"http://[::1]/");
  v.SetHost(u"::1"); // no brackets asked for
  EXPECT_EQ(v.GetFullURI(), u"http://::1/");
  v.SetIPVersion(IdURI::Id_IPv6);
  EXPECT_EQ(v.URI(), u"http://[::1]/");

  TIdURI w(u"http://host/");
  w.SetPassword(u"secret"); // without a user name
  EXPECT_EQ(w.GetFullURI(), u"http://host/");
  w.SetUsername(u"me");
  EXPECT_EQ(w.GetFullURI(), u"http://me:secret@host/");
}

TEST(Compose, GetPathAndParamsNeedsNoProtocolNorHost) {
  struct Case {
    const char16_t* input;
    const char16_t* expected;
  } const cases[] = {
      {u"http://h/a/b.htm?x=1#f", u"/a/b.htm?x=1#f"}, // the "#" is in the parameters
      {u"http://h/a/b.htm#f", u"/a/b.htm"},
      {u"dir/page.htm?q", u"dir/page.htm?q"},
      {u"http://h/p?", u"/p"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TIdURI(c.input).GetPathAndParams(), c.expected) << rtl::Utf16ToUtf8(c.input);
}

TEST(Compose, MissingProtocolIsReportedBeforeMissingHost) {
  struct Case {
    const char16_t* input;
    std::u16string_view message;
  } const cases[] = {
      {u"", kNoProtocol},      {u"dir/page.htm", kNoProtocol}, {u"://h/a", kNoProtocol},
      {u"http:///x", kNoHost}, {u"http://:80/x", kNoHost},     {u"http://u:p@/x", kNoHost},
  };
  for (const Case& c : cases) {
    for (TIdURIOptionalFieldsSet set : {TIdURIOptionalFieldsSet{}, TIdURIOptionalFieldsSet{ofAuthInfo, ofBookmark}}) {
      try {
        TIdURI(c.input).GetFullURI(set);
        ADD_FAILURE() << "no exception for " << rtl::Utf16ToUtf8(c.input);
      } catch (const EIdURIException& e) {
        EXPECT_EQ(e.Message(), c.message) << rtl::Utf16ToUtf8(c.input);
        EXPECT_STREQ(e.ClassName(), "EIdURIException");
      }
    }
    TIdURI u(c.input);
    try {
      u.URI();
      ADD_FAILURE() << "no exception for " << rtl::Utf16ToUtf8(c.input);
    } catch (const EIdURIException& e) {
      EXPECT_EQ(e.Message(), c.message) << rtl::Utf16ToUtf8(c.input);
    }
  }
}

TEST(Compose, ReadingURIStoresTheFullTextAndKeepsItWhenItFails) {
  Probe p(u"http://U:P@host:8080/a\\b.htm#frag");
  EXPECT_EQ(p.Stored(), u"http://U:P@host:8080/a/b.htm#frag"); // the parse's copy
  p.SetHost(u"other");
  p.GetFullURI();
  p.GetPathAndParams();
  EXPECT_EQ(p.Stored(), u"http://U:P@host:8080/a/b.htm#frag"); // only URI writes it

  EXPECT_EQ(p.URI(), u"http://other:8080/a/b.htm");
  EXPECT_EQ(p.Stored(), u"http://U:P@other:8080/a/b.htm#frag");

  p.SetHost(u"");
  EXPECT_THROW(p.URI(), EIdURIException);
  EXPECT_EQ(p.Stored(), u"http://U:P@other:8080/a/b.htm#frag");
  p.SetProtocol(u"");
  EXPECT_THROW(p.URI(), EIdURIException);
  EXPECT_EQ(p.Stored(), u"http://U:P@other:8080/a/b.htm#frag");
}

// A class of a caller's own, one level further down.
class EMine : public IdURI::TIdTossable<EMine, EIdURIException> {
public:
  using TIdTossable::TIdTossable;
  const char* ClassName() const noexcept override { return "EMine"; }
};

template <class E>
const std::type_info& TossedType(std::u16string_view AMsg) {
  try {
    E::Toss(AMsg);
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), AMsg);
    EXPECT_EQ(std::string(e.what()), rtl::Utf16ToUtf8(AMsg));
    return typeid(e);
  }
  ADD_FAILURE() << "Toss returned";
  return typeid(void);
}

TEST(Exceptions, TossRaisesTheVeryClassItIsCalledOn) {
  EXPECT_EQ(TossedType<EIdException>(u"a"), typeid(EIdException));
  EXPECT_EQ(TossedType<EIdURIException>(kNoHost), typeid(EIdURIException));
  EXPECT_EQ(TossedType<EMine>(u"m"), typeid(EMine));

  // And each is caught as its bases.
  EXPECT_THROW(EMine::Toss(u"m"), EIdURIException);
  EXPECT_THROW(EIdURIException::Toss(u"m"), EIdException);
  EXPECT_STREQ(EIdException(u"x").ClassName(), "EIdException");
}

TEST(OptionalFields, AreATwoBitMask) {
  static_assert(TIdURIOptionalFieldsSet{}.Bits() == 0);
  static_assert(TIdURIOptionalFieldsSet{ofAuthInfo}.Bits() == 1);
  static_assert(TIdURIOptionalFieldsSet{ofBookmark}.Bits() == 2);
  static_assert(TIdURIOptionalFieldsSet::FromBits(7) == TIdURIOptionalFieldsSet{ofAuthInfo, ofBookmark});
  constexpr TIdURIOptionalFieldsSet both{ofAuthInfo, ofBookmark};
  static_assert(both - TIdURIOptionalFieldsSet{ofAuthInfo} == TIdURIOptionalFieldsSet{ofBookmark});
  static_assert(TIdURIOptionalFieldsSet{ofAuthInfo} - both == TIdURIOptionalFieldsSet{});
  static_assert((both * TIdURIOptionalFieldsSet{ofAuthInfo}).Contains(ofAuthInfo));
  static_assert(!(both * TIdURIOptionalFieldsSet{ofAuthInfo}).Contains(ofBookmark));
  TIdURIOptionalFieldsSet s;
  s.Include(ofBookmark).Include(ofAuthInfo).Exclude(ofBookmark);
  EXPECT_EQ(s, TIdURIOptionalFieldsSet{ofAuthInfo});
  EXPECT_EQ(TIdURI(u"http://u:p@h/#b").GetFullURI(TIdURIOptionalFieldsSet::FromBits(2)), u"http://h/#b");
}

} // namespace
