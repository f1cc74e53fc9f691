/*
 * Checks how text without a scheme is read as an address once a default one is put in front, and
 * which names count as schemes. Both tests go through tables, and compare or report in UTF-8 so
 * that a failure prints as text.
 */
#include "cli/DefaultScheme.h"

#include <gtest/gtest.h>

#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

TEST(DefaultScheme, Table) {
  struct TRow {
    std::u16string input, read;
  };
  const TRow rows[] = {
      {u"//cdn.example.com/x.js", u"https://cdn.example.com/x.js"},
      {u"example.com/a/b", u"https://example.com/a/b"},
      {u"example.com", u"https://example.com"},
      {u"  example.com/a  ", u"https://example.com/a"},
      {u"example.com:80/x", u"https://example.com:80/x"}, // a port, not a scheme
      {u"localhost:8080", u"https://localhost:8080"},
      {u"h:1?q", u"https://h:1?q"},
      {u"h:65535#f", u"https://h:65535#f"},
      {u"h:123456/x", u"h:123456/x"}, // six digits are no port: the scheme h
      {u"[::1]:8080/x", u"https://[::1]:8080/x"},
      {u"user@example.com/x", u"https://user@example.com/x"},
      {u"a b/c", u"https://a b/c"},
      {u"http://h/x", u"http://h/x"},
      {u"  HTTP://h/x", u"  HTTP://h/x"}, // as it was: the command trims or not
      {u"mailto:a@b.example", u"mailto:a@b.example"},
      {u"urn:isbn:0451450523", u"urn:isbn:0451450523"},
      {u"com.example.app:/cb", u"com.example.app:/cb"},
      {u"tel:+1-555", u"tel:+1-555"},
      {u"1a:b", u"https://1a:b"}, // not a scheme name
      {u"/a/b", u"/a/b"},         // no host to read
      {u"?q", u"?q"},
      {u"#f", u"#f"},
      {u"", u""},
      {u"  ", u"  "},
  };
  // One buffer serves every row, so a result must not depend on what an earlier row left there;
  // each is compared before the next call.
  std::u16string buffer;
  for (const TRow& row : rows)
    EXPECT_EQ(U8(urlkit::WithDefaultScheme(row.input, u"https", buffer)), U8(row.read)) << U8(row.input);
}

TEST(DefaultScheme, SchemeNames) {
  for (const char16_t* name : {u"http", u"a", u"svn+ssh", u"z39.50r", u"x-y", u"H2"})
    EXPECT_TRUE(urlkit::IsSchemeName(name)) << U8(name);
  // A digit or "+" may follow the first letter but not replace it: "H2" passes, "1a" fails.
  for (const char16_t* name : {u"", u"1a", u"+a", u"a b", u"a:", u"https://", u"\u00e9"})
    EXPECT_FALSE(urlkit::IsSchemeName(name)) << U8(name);
}

} // namespace
