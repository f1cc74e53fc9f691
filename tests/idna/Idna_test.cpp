#include "idna/Idna.h"

#include <gtest/gtest.h>

#include <string>

#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

struct TRow {
  std::u16string unicode, ascii;
};

// Both ways: what either platform gives alike.
TEST(Idna, BothWays) {
  const TRow rows[] = {
      {u"b\u00fccher.example", u"xn--bcher-kva.example"},
      {u"m\u00fcnchen.de", u"xn--mnchen-3ya.de"},
      {u"\u4f8b\u3048.\u30c6\u30b9\u30c8", u"xn--r8jz45g.xn--zckzah"},
      {u"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", u"xn--e1afmkfd.xn--p1ai"},
      {u"www.b\u00fccher.example.", u"www.xn--bcher-kva.example."},
      {u"example.com", u"example.com"},
      {u"", u""},
      {u"a..b", u"a..b"},
      {u"[::1]", u"[::1]"},
  };
  std::u16string reused;
  for (const TRow& row : rows) {
    EXPECT_EQ(U8(idna::HostToAscii(row.unicode)), U8(row.ascii)) << U8(row.unicode);
    EXPECT_EQ(U8(idna::HostToUnicode(row.ascii)), U8(row.unicode)) << U8(row.ascii);
    idna::HostToAscii(row.unicode, reused);
    EXPECT_EQ(U8(reused), U8(row.ascii)) << U8(row.unicode) << " (reused)";
    idna::HostToUnicode(row.ascii, reused);
    EXPECT_EQ(U8(reused), U8(row.unicode)) << U8(row.ascii) << " (reused)";
  }
}

// One way: what is copied as it is, and what the platform maps.
TEST(Idna, OneWay) {
  const TRow toAscii[] = {
      {u"WWW.Example.COM", u"WWW.Example.COM"},           // ASCII labels are left alone
      {u"B\u00dcCHER.Example", u"xn--bcher-kva.Example"}, // the platform lowers what it converts
      {u"xn--bcher-kva.example", u"xn--bcher-kva.example"},
  };
  for (const TRow& row : toAscii) EXPECT_EQ(U8(idna::HostToAscii(row.unicode)), U8(row.ascii)) << U8(row.unicode);
  const TRow toUnicode[] = {
      {u"b\u00fccher.example", u"XN--BCHER-KVA.example"}, // the ACE prefix and letters in either case
      {u"b\u00fccher.Example", u"b\u00fccher.Example"},   // labels without "xn--" stay
      {u"www.Example.COM", u"www.Example.COM"},
  };
  for (const TRow& row : toUnicode) EXPECT_EQ(U8(idna::HostToUnicode(row.ascii)), U8(row.unicode)) << U8(row.ascii);
}

TEST(Idna, InvalidLabelThrowsNamingIt) {
  struct TCase {
    std::u16string host, label;
    bool toAscii;
  };
  const std::u16string tooLong = u"\u00fc" + std::u16string(70, u'a');
  const TCase cases[] = {
      {u"www." + tooLong + u".example", tooLong, true}, // longer than 63 once converted
      {u"xn--bcher-kva!.example", u"xn--bcher-kva!", false},
      {u"a.xn--ab-", u"xn--ab-", false},
      {u"xn--a.example", u"xn--a", false},       // decodes to nothing
      {u"xn--abc-.example", u"xn--abc-", false}, // decodes to ASCII, which no encoder writes so
  };
  for (const TCase& c : cases) {
    try {
      const std::u16string got = c.toAscii ? idna::HostToAscii(c.host) : idna::HostToUnicode(c.host);
      ADD_FAILURE() << U8(c.host) << ": no exception, gave " << U8(got);
    } catch (const idna::EIdna& e) {
      const std::string prefix =
          "cannot convert the host label \"" + U8(c.label) + "\" to " + (c.toAscii ? "ASCII" : "Unicode") + ": ";
      EXPECT_EQ(U8(e.Message()).substr(0, prefix.size()), prefix) << U8(e.Message());
      EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
      EXPECT_STREQ(e.ClassName(), "EIdna");
    }
  }
}

} // namespace
