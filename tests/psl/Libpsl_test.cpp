// The matcher against libpsl, natively, on the same list file: every host
// of the URL corpus, every rule of the list with a label or two before it
// (in Unicode and, through libidn2, in ACE form), and a table of odd
// hosts. The same public suffix and registrable domain for each, and the
// same answer to "is a public suffix" for each section, with and without
// the implicit rule.
//
// Where the two differ on purpose (see psl/PublicSuffix.h), libpsl is
// asked about what the matcher reads: a host with a trailing "." as the
// name before it, the dot added to libpsl's answer; an IP address or a
// name with an empty label must give nothing at all. libpsl wants lower
// case, so it gets the host with its ASCII letters lowered, and the
// matcher's views are compared lowered too.
#include <gtest/gtest.h>

#include <libpsl.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <idn2.h>

#include "psl/PublicSuffix.h"
#include "rtl/Utf.h"
#include "tests/UrlCorpus.h"
#include "uri/IdURI.h"

namespace {

using psl::TPublicSuffixList;
using psl::TSections;

std::string Lower(std::string AText) {
  for (char& c : AText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return AText;
}

std::string Text(const char* AText) { return AText ? AText : ""; }

struct TLists {
  TPublicSuffixList Ours;
  psl_ctx_t* Theirs = nullptr;
  ~TLists() { psl_free(Theirs); }
};

// The hosts made from each rule of the list file.
std::set<std::string> RuleHosts(const std::string& APath) {
  std::set<std::string> hosts;
  std::ifstream in(APath, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with("//")) continue;
    std::string rule = line.substr(0, line.find_first_of(" \t\r"));
    if (rule.starts_with("!")) rule.erase(0, 1);
    if (rule.starts_with("*.")) rule.replace(0, 1, "wild");
    for (const std::string& host : {rule, "x." + rule, "y.x." + rule}) {
      hosts.insert(host);
      char* ace = nullptr;
      if (idn2_to_ascii_8z(host.c_str(), &ace, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) == IDN2_OK) hosts.insert(ace);
      idn2_free(ace);
    }
  }
  return hosts;
}

// Is AHost what the matcher gives nothing for? Then the name set aside.
bool NoHostName(const std::string& AHost) {
  const TPublicSuffixList empty;
  return empty.PublicSuffix(rtl::Utf8ToUtf16(AHost).value_or(u"")).empty();
}

TEST(PublicSuffixAgainstLibpsl, SameAnswersForEveryHost) {
  const std::string path = rtl::Utf16ToUtf8(TPublicSuffixList::DefaultPath());
  if (!std::ifstream(path)) GTEST_SKIP() << "no Public Suffix List at " << path;
  TLists lists{TPublicSuffixList::Load(path), psl_load_file(path.c_str())};
  ASSERT_NE(lists.Theirs, nullptr);
  EXPECT_EQ(lists.Ours.RuleCount(),
            static_cast<std::size_t>(psl_suffix_count(lists.Theirs) + psl_suffix_exception_count(lists.Theirs)));

  std::set<std::string> hosts = RuleHosts(path);
  const std::size_t fromRules = hosts.size();
  std::size_t fromCorpus = 0;
  for (const std::u16string& url : tests::CorpusUrls()) {
    fromCorpus += hosts.insert(rtl::Utf16ToUtf8(IdURI::TIdURI(url).Host())).second;
  }
  for (const char* odd : {"",
                          ".",
                          "..",
                          "a..com",
                          ".com",
                          "com.",
                          "www.example.co.uk.",
                          "EXAMPLE.COM",
                          "Www.City.Kawasaki.JP",
                          "192.168.1.1",
                          "1.2.3.04",
                          "256.1.1.1",
                          "::1",
                          "[::1]",
                          "a b.com",
                          "a%2e.com",
                          "x.unlisted",
                          "unlisted",
                          "b\xC3\xBC"
                          "cher.de",
                          "xn--bcher-kva.de",
                          "www.ck",
                          "a.www.ck",
                          "a.b.ck"})
    hosts.insert(odd);

  std::size_t compared = 0, setAside = 0, mismatches = 0;
  for (const std::string& host : hosts) {
    const std::u16string wide = rtl::Utf8ToUtf16(host).value_or(u"");
    const std::string suffix = Lower(rtl::Utf16ToUtf8(lists.Ours.PublicSuffix(wide)));
    const std::string registrable = Lower(rtl::Utf16ToUtf8(lists.Ours.RegistrableDomain(wide)));
    if (NoHostName(host)) {
      ++setAside;
      EXPECT_EQ(suffix + "|" + registrable, "|") << host;
      EXPECT_FALSE(lists.Ours.IsPublicSuffix(wide)) << host;
      continue;
    }
    ++compared;
    std::string name = Lower(host), dot;
    if (name.ends_with(".")) name.pop_back(), dot = ".";
    const char* theirRegistrable = psl_registrable_domain(lists.Theirs, name.c_str());
    const std::string want = Text(psl_unregistrable_domain(lists.Theirs, name.c_str())) + dot + "|" +
                             (theirRegistrable ? Text(theirRegistrable) + dot : "");
    std::string got = suffix + "|" + registrable;
    struct TType {
      int Theirs;
      TSections Sections;
      bool Implicit;
    };
    for (const TType t : {TType{PSL_TYPE_ANY, TSections::All, true}, TType{PSL_TYPE_ICANN, TSections::Icann, true},
                          TType{PSL_TYPE_PRIVATE, TSections::Private, true},
                          TType{PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE, TSections::All, false},
                          TType{PSL_TYPE_ICANN | PSL_TYPE_NO_STAR_RULE, TSections::Icann, false}}) {
      const bool theirs = psl_is_public_suffix2(lists.Theirs, name.c_str(), t.Theirs) != 0;
      const bool ours = lists.Ours.IsPublicSuffix(wide, t.Sections, t.Implicit);
      if (theirs != ours) got += " is-suffix(type " + std::to_string(t.Theirs) + ")=" + (ours ? "1" : "0");
    }
    if (got != want) {
      if (++mismatches <= 20) ADD_FAILURE() << host << ": ours " << got << ", libpsl " << want;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  std::printf(
      "%zu hosts compared with libpsl (%zu from the list's rules, %zu more from the corpus), "
      "%zu that are no host name set aside\n",
      compared, fromRules, fromCorpus, setAside);
  if (tests::CorpusUrls().empty())
    std::printf("no URL corpus at %s: its hosts were not compared\n", tests::CorpusDir().c_str());
}

} // namespace
