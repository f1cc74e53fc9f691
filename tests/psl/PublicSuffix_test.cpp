#include "psl/PublicSuffix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "rtl/Utf.h"

namespace {

using psl::TPublicSuffixList;
using psl::TSections;

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// A small list in the file's format, with each kind of rule and both
// sections; blanks and comments as the real file has them.
constexpr std::string_view kList =
    "// The test list.\n"
    "// ===BEGIN ICANN DOMAINS===\n"
    "com\n"
    "uk\n"
    "co.uk\n"
    "jp\n"
    "kawasaki.jp\n"
    "*.kawasaki.jp\n"
    "!city.kawasaki.jp\n"
    "*.ck\n"
    "!www.ck\n"
    "\xD1\x80\xD1\x84\n" // рф
    "cn\n"
    "com.cn\n"
    "\xE9\xA3\x9F\xE7\x8B\xAE.com.cn\n"       // 食狮.com.cn
    "\t  io   trailing words are ignored\r\n" // blanks before and after
    "\n"
    "// ===END ICANN DOMAINS===\n"
    "// ===BEGIN PRIVATE DOMAINS===\n"
    "github.io\n"
    "blogspot.com\n"
    "s3.amazonaws.com\n"
    "\xFF\xFE.bad\n" // not UTF-8: skipped
    "// ===END PRIVATE DOMAINS===\n";

const TPublicSuffixList& List() {
  static const TPublicSuffixList list = TPublicSuffixList::Parse(kList);
  return list;
}

struct TRow {
  std::u16string host;
  std::u16string suffix, registrable; // both sections
  bool isSuffix;
};

TEST(PublicSuffix, Table) {
  const TRow rows[] = {
      {u"www.example.com", u"com", u"example.com", false},
      {u"example.com", u"com", u"example.com", false},
      {u"com", u"com", u"", true},
      {u"WWW.Example.COM", u"COM", u"Example.COM", false},
      {u"a.b.example.co.uk", u"co.uk", u"example.co.uk", false},
      {u"co.uk", u"co.uk", u"", true},
      {u"uk", u"uk", u"", true},
      // wildcards and their exceptions
      {u"a.b.kawasaki.jp", u"b.kawasaki.jp", u"a.b.kawasaki.jp", false},
      {u"b.kawasaki.jp", u"b.kawasaki.jp", u"", true},
      {u"kawasaki.jp", u"kawasaki.jp", u"", true},
      {u"city.kawasaki.jp", u"kawasaki.jp", u"city.kawasaki.jp", false},
      {u"www.city.kawasaki.jp", u"kawasaki.jp", u"city.kawasaki.jp", false},
      {u"a.ck", u"a.ck", u"", true},
      {u"b.a.ck", u"a.ck", u"b.a.ck", false},
      {u"ck", u"ck", u"", true}, // the wildcard needs a label; the implicit rule takes it
      {u"www.ck", u"ck", u"www.ck", false},
      {u"x.www.ck", u"ck", u"www.ck", false},
      // the implicit rule
      {u"example.unlisted", u"unlisted", u"example.unlisted", false},
      {u"unlisted", u"unlisted", u"", true},
      {u"a.b.c.d", u"d", u"c.d", false},
      // private rules; and a rule whose parent is none
      {u"me.github.io", u"github.io", u"me.github.io", false},
      {u"github.io", u"github.io", u"", true},
      {u"x.blogspot.com", u"blogspot.com", u"x.blogspot.com", false},
      {u"b.s3.amazonaws.com", u"s3.amazonaws.com", u"b.s3.amazonaws.com", false},
      {u"b.amazonaws.com", u"com", u"amazonaws.com", false},
      // international names, in either form but not mixed within a rule
      {u"\u4f8b.\u0440\u0444", u"\u0440\u0444", u"\u4f8b.\u0440\u0444", false},
      {u"a.xn--p1ai", u"xn--p1ai", u"a.xn--p1ai", false},
      {u"XN--P1AI", u"XN--P1AI", u"", true},
      {u"x.\u98df\u72ee.com.cn", u"\u98df\u72ee.com.cn", u"x.\u98df\u72ee.com.cn", false},
      {u"x.xn--85x722f.com.cn", u"xn--85x722f.com.cn", u"x.xn--85x722f.com.cn", false},
      {u"\u0420\u0424", u"\u0420\u0424", u"", true}, // upper-case Cyrillic: no rule, the implicit one
      {u"a.\u0420\u0424", u"\u0420\u0424", u"a.\u0420\u0424", false},
      // the trailing dot of a fully qualified name
      {u"www.example.com.", u"com.", u"example.com.", false},
      {u"com.", u"com.", u"", true},
      {u"io.", u"io.", u"", true},
      // what is no host name
      {u"", u"", u"", false},
      {u".", u"", u"", false},
      {u"..", u"", u"", false},
      {u".com", u"", u"", false},
      {u"a..com", u"", u"", false},
      {u"com..", u"", u"", false},
      {u"192.168.1.1", u"", u"", false},
      {u"0.0.0.0", u"", u"", false},
      {u"255.255.255.255.", u"", u"", false},
      {u"::1", u"", u"", false},
      {u"[::1]", u"", u"", false},
      {u"[v1.x]", u"", u"", false},
      // names that look like addresses
      {u"1.2.3.04", u"04", u"3.04", false},
      {u"256.1.1.1", u"1", u"1.1", false},
      {u"1.2.3", u"3", u"2.3", false},
      {u"1.2.3.4.5", u"5", u"4.5", false},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(U8(List().PublicSuffix(row.host)), U8(row.suffix)) << U8(row.host);
    EXPECT_EQ(U8(List().RegistrableDomain(row.host)), U8(row.registrable)) << U8(row.host);
    EXPECT_EQ(List().IsPublicSuffix(row.host), row.isSuffix) << U8(row.host);
  }
}

// One section at a time: the rules of the other do not count, so the
// implicit rule (or a shorter rule) takes their place.
TEST(PublicSuffix, Sections) {
  struct TCase {
    std::u16string host;
    TSections sections;
    std::u16string suffix;
    bool isSuffix, isSuffixWithoutImplicitRule;
  };
  const TCase cases[] = {
      {u"me.github.io", TSections::All, u"github.io", false, false},
      {u"me.github.io", TSections::Icann, u"io", false, false},
      {u"me.github.io", TSections::Private, u"github.io", false, false},
      {u"github.io", TSections::Icann, u"io", false, false},
      {u"github.io", TSections::Private, u"github.io", true, true},
      {u"co.uk", TSections::Private, u"uk", false, false},
      {u"uk", TSections::Private, u"uk", true, false},
      {u"a.ck", TSections::Private, u"ck", false, false},
      {u"a.ck", TSections::Icann, u"a.ck", true, true},
      {u"unlisted", TSections::All, u"unlisted", true, false},
      {u"city.kawasaki.jp", TSections::Private, u"jp", false, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(U8(List().PublicSuffix(c.host, c.sections)), U8(c.suffix)) << U8(c.host);
    EXPECT_EQ(List().IsPublicSuffix(c.host, c.sections), c.isSuffix) << U8(c.host);
    EXPECT_EQ(List().IsPublicSuffix(c.host, c.sections, false), c.isSuffixWithoutImplicitRule) << U8(c.host);
  }
}

TEST(PublicSuffix, CountsEachRuleOnce) {
  EXPECT_EQ(List().RuleCount(), 17u); // the two IDN rules once each, the line that is not UTF-8 not at all
  const TPublicSuffixList empty;
  EXPECT_EQ(U8(empty.PublicSuffix(u"www.example.com")), "com");
  EXPECT_EQ(U8(empty.RegistrableDomain(u"www.example.com")), "example.com");
}

TEST(PublicSuffix, Punycode) {
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"b\u00fccher", u"bcher-kva"},
      {u"m\u00fcnchen", u"mnchen-3ya"},
      {u"\u0440\u0444", u"p1ai"},
      {u"\u98df\u72ee", u"85x722f"},
      {u"\u2615", u"53h"},
      {u"\u00fc", u"tda"},
      {u"\u65e5\u672c\u8a9e", u"wgv71a119e"},
      {u"fa\u00df", u"fa-hia"},
      {u"\U0001F4A9", u"ls8h"},
      {u"abc", u"abc-"},
  };
  for (const auto& [label, ace] : rows) EXPECT_EQ(U8(psl::Punycode(label)), U8(ace)) << U8(label);
}

class PublicSuffixFile : public ::testing::Test {
protected:
  // A folder of each test's own: ctest runs the tests of this fixture at
  // once, in processes of their own, and one's TearDown would remove the
  // folder that another still reads; other runs share the folder too.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("urllist-psl-test-" + std::string(Current()->name()) + "-" + std::to_string(std::random_device()()));
  static const ::testing::TestInfo* Current() { return ::testing::UnitTest::GetInstance()->current_test_info(); }
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PublicSuffixFile, LoadsTheFile) {
  const std::filesystem::path file = dir / "list.dat";
  std::ofstream(file, std::ios::binary) << kList;
  const TPublicSuffixList list = TPublicSuffixList::Load(file);
  EXPECT_EQ(list.RuleCount(), List().RuleCount());
  EXPECT_EQ(U8(list.RegistrableDomain(u"www.city.kawasaki.jp")), "city.kawasaki.jp");
}

TEST_F(PublicSuffixFile, MissingFileOrFolderThrows) {
  for (const std::filesystem::path& path : {dir / "missing.dat", dir}) {
    try {
      TPublicSuffixList::Load(path);
      ADD_FAILURE() << path << ": no exception";
    } catch (const psl::EPublicSuffixList& e) {
      const std::string prefix = "cannot read the Public Suffix List " + U8(path.u16string()) + ": ";
      EXPECT_EQ(U8(e.Message()).substr(0, prefix.size()), prefix);
      EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
      EXPECT_STREQ(e.ClassName(), "EPublicSuffixList");
    }
  }
}

TEST(PublicSuffix, DefaultPathIsConfigured) { EXPECT_FALSE(TPublicSuffixList::DefaultPath().empty()); }

} // namespace
