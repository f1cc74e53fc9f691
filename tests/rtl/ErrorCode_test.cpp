/*
 * Holds the libraries to their error codes: the number and hyphenated name behind each code, and
 * the class, code and two messages an exception carries. The first two tests walk rtl::kErrorCodes
 * and raise nothing, while the later ones build exceptions or make calls that must throw and look
 * at what they catch. Most raising cases sit in one table, whose rows hold the call as a function,
 * so the loop decides when it runs and catches the result through rtl::Exception. No test leaves
 * state for another, so they can run in any order.
 */
#include "rtl/ErrorCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "idna/Idna.h"
#include "listing/ParentURL.h"
#include "psl/PublicSuffix.h"
#include "rtl/Exception.h"
#include "rtl/Utf.h"
#include "uri/Component.h"
#include "uri/Fields.h"
#include "uri/IdURI.h"
#include "uri/Rfc3986.h"

namespace {

using rtl::TErrorCode;

// Narrow text on both sides of a comparison lets gtest print a mismatch readably, and lets the
// same text follow <<.
std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// A record with one field set after the parse, for the checked composition.
IdURI::TIdURI With(std::u16string_view AURL, void (IdURI::TIdURI::*ASet)(std::u16string_view),
                   std::u16string_view AValue) {
  IdURI::TIdURI uri(AURL);
  (uri.*ASet)(AValue);
  return uri;
}

// The names and numbers are what scripts and the Python package match:
// released once, they never change. A new code goes at the end.
TEST(ErrorCode, NamesAndNumbersAreStable) {
  // Rows stand in the order of rtl::kErrorCodes, as the loop below pairs the two by index. The
  // numbers are written out rather than taken from the enum, so a code inserted in the middle
  // shifts the later ones and fails here.
  const struct {
    TErrorCode code;
    unsigned number;
    std::string_view name;
  } rows[] = {
      {TErrorCode::Unspecified, 0, "unspecified"},
      {TErrorCode::Aborted, 1, "aborted"},
      {TErrorCode::ProtocolEmpty, 2, "protocol-empty"},
      {TErrorCode::HostEmpty, 3, "host-empty"},
      {TErrorCode::LoneSurrogate, 4, "lone-surrogate"},
      {TErrorCode::BaseNoScheme, 5, "base-no-scheme"},
      {TErrorCode::ListingTooLong, 6, "listing-too-long"},
      {TErrorCode::SuffixListUnreadable, 7, "suffix-list-unreadable"},
      {TErrorCode::IdnaToAscii, 8, "idna-to-ascii"},
      {TErrorCode::IdnaToUnicode, 9, "idna-to-unicode"},
      {TErrorCode::ProtocolInvalid, 10, "protocol-invalid"},
      {TErrorCode::UsernameInvalid, 11, "username-invalid"},
      {TErrorCode::PasswordInvalid, 12, "password-invalid"},
      {TErrorCode::HostInvalid, 13, "host-invalid"},
      {TErrorCode::PortInvalid, 14, "port-invalid"},
      {TErrorCode::PathInvalid, 15, "path-invalid"},
      {TErrorCode::DocumentInvalid, 16, "document-invalid"},
      {TErrorCode::ParamsInvalid, 17, "params-invalid"},
      {TErrorCode::BookmarkInvalid, 18, "bookmark-invalid"},
      {TErrorCode::UnknownField, 19, "unknown-field"},
      {TErrorCode::BadIPVersion, 20, "bad-ip-version"},
  };
  // Must stop the test on a mismatch: the loop indexes both arrays with one counter and would
  // otherwise read past the end of the shorter one.
  ASSERT_EQ(std::size(rows), rtl::kErrorCodes.size()) << "a code without a row here";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rtl::kErrorCodes[i], rows[i].code) << rows[i].name;
    EXPECT_EQ(static_cast<unsigned>(rows[i].code), rows[i].number) << rows[i].name;
    EXPECT_EQ(rtl::ErrorCodeName(rows[i].code), rows[i].name);
  }
}

TEST(ErrorCode, NamesAreDistinctWordsJoinedByHyphens) {
  // Holds views, not copies, so the names must stay valid for the whole loop.
  std::set<std::string_view> seen;
  for (TErrorCode code : rtl::kErrorCodes) {
    const std::string_view name = rtl::ErrorCodeName(code);
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    // An assertion, not an expectation, because front() and back() of an empty view are undefined.
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.front(), '-');
    EXPECT_NE(name.back(), '-');
    for (char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << name;
  }
  // 999 lies beyond the last number, 20, and falls back to the name of code 0 instead of failing.
  EXPECT_EQ(rtl::ErrorCodeName(static_cast<TErrorCode>(999)), "unspecified");
}

TEST(ErrorCode, ExceptionCarriesCodeAndEnglish) {
  // With one text and no code, that text serves as both messages and the code is 0.
  const rtl::Exception plain(u"plain");
  EXPECT_EQ(plain.Code(), TErrorCode::Unspecified);
  EXPECT_EQ(plain.EnglishMessage(), u"plain");
  const rtl::Exception translated(TErrorCode::HostEmpty, u"ホスト フィールドが空です", u"empty host");
  EXPECT_EQ(translated.Code(), TErrorCode::HostEmpty);
  EXPECT_EQ(translated.Message(), u"ホスト フィールドが空です");
  // what() gives the message the window shows, in UTF-8, and not the English one.
  EXPECT_EQ(std::string(translated.what()), "ホスト フィールドが空です");
  EXPECT_EQ(translated.EnglishMessage(), u"empty host");
  EXPECT_EQ(rtl::EAbort().Code(), TErrorCode::Aborted);
}

// Every place in the libraries that raises: its class, code, message (as
// the window shows it) and English message.
TEST(ErrorCode, EveryLibraryErrorHasItsCode) {
  // An empty message marks a row whose wording comes from the platform; the loop then checks it
  // differently. Surrogate positions count from 1: in "ab\xD800" two units come before the lone
  // half, so the message says 3. The listing row gives a line limit of 8 to a URL of 14
  // characters.
  const struct {
    const char* what;
    std::function<void()> raise;
    const char* className;
    TErrorCode code;
    std::u16string message, english;
  } rows[] = {
      {"compose without protocol", [] { IdURI::TIdURI(u"h/x").GetFullURI(); }, "EIdURIException",
       TErrorCode::ProtocolEmpty, u"プロトコル フィールドが空です", u"empty protocol"},
      {"compose without host", [] { IdURI::TIdURI(u"http:///x").URI(); }, "EIdURIException", TErrorCode::HostEmpty,
       u"ホスト フィールドが空です", u"empty host"},
      {"URLEncode of relative text", [] { IdURI::TIdURI::URLEncode(u"a b"); }, "EIdURIException",
       TErrorCode::ProtocolEmpty, u"プロトコル フィールドが空です", u"empty protocol"},
      {"URLEncodeKeepingEscapes without host", [] { IdURI::URLEncodeKeepingEscapes(u"http://"); }, "EIdURIException",
       TErrorCode::HostEmpty, u"ホスト フィールドが空です", u"empty host"},
      {"PathEncode of a lone surrogate", [] { IdURI::TIdURI::PathEncode(u"ab\xD800"); }, "EArgumentException",
       TErrorCode::LoneSurrogate, u"Lone surrogate at position 3", u"Lone surrogate at position 3"},
      {"ComponentEncode of a lone surrogate", [] { IdURI::ComponentEncode(u"\xDC00"); }, "EArgumentException",
       TErrorCode::LoneSurrogate, u"Lone surrogate at position 1", u"Lone surrogate at position 1"},
      {"resolve against a base without scheme", [] { IdURI::Resolve(u"//h/a", u"b"); }, "EIdBaseURIException",
       TErrorCode::BaseNoScheme, u"the base URI has no scheme: //h/a", u"the base URI has no scheme: //h/a"},
      {"a resolver without scheme", [] { IdURI::TResolver(u"a/b"); }, "EIdBaseURIException", TErrorCode::BaseNoScheme,
       u"the base URI has no scheme: a/b", u"the base URI has no scheme: a/b"},
      {"a listing over its limit", [] { ListParentURLsLimited(u"http://h/a/b/c", 8, 100, [](std::u16string_view) {}); },
       "EListingTooLong", TErrorCode::ListingTooLong,
       u"一覧が長すぎるため、途中で打ち切りました (1 行は 8 文字まで、全体で 100 文字まで)",
       u"the listing is too long and was cut short (at most 8 characters a line, 100 in all)"},
      {"a record key that names no field",
       [] {
         IdURI::TIdURI uri;
         IdURI::SetField(uri, "anchor", u"x");
       },
       "EArgumentException", TErrorCode::UnknownField, u"unknown field \"anchor\"", u"unknown field \"anchor\""},
      {"an ipVersion of neither kind",
       [] {
         // The key is a known one here, so it is the value that gets refused, with a code of its
         // own.
         IdURI::TIdURI uri;
         IdURI::SetField(uri, "ipVersion", u"IPv5");
       },
       "EArgumentException", TErrorCode::BadIPVersion, u"ipVersion is neither \"IPv4\" nor \"IPv6\"",
       u"ipVersion is neither \"IPv4\" nor \"IPv6\""},
      {"a checked composition with a port that is no number",
       [] { IdURI::ComposeChecked(With(u"http://h/", &IdURI::TIdURI::SetPort, u"8a"), {}); }, "EIdURIException",
       TErrorCode::PortInvalid, u"port must be digits", u"port must be digits"},
      {"a checked composition with a host that holds a \"/\"",
       [] { IdURI::ComposeChecked(With(u"http://h/", &IdURI::TIdURI::SetHost, u"a/b"), {}); }, "EIdURIException",
       TErrorCode::HostInvalid, u"host must not hold \"/\"", u"host must not hold \"/\""},
      {"a checked composition with a protocol that is no scheme",
       [] { IdURI::ComposeChecked(With(u"http://h/", &IdURI::TIdURI::SetProtocol, u"1http"), {}); }, "EIdURIException",
       TErrorCode::ProtocolInvalid, u"protocol must start with a letter", u"protocol must start with a letter"},
      {"a checked composition without host", [] { IdURI::ComposeChecked(IdURI::TIdURI(u"http:///x"), {}); },
       "EIdURIException", TErrorCode::HostEmpty, u"ホスト フィールドが空です", u"empty host"},
      {"a label without ASCII form", // longer than 63 once converted, on every platform
       [] { idna::HostToAscii(u"a.\u00fc" + std::u16string(70, u'a') + u".example"); }, "EIdna",
       TErrorCode::IdnaToAscii, u"", u""},
      {"an xn-- label of nothing", [] { idna::HostToUnicode(u"xn--a.example"); }, "EIdna", TErrorCode::IdnaToUnicode,
       u"", u""},
  };
  for (const auto& row : rows) {
    // One try for each row, so a row that fails to raise is reported by its label and the rows
    // after it still run.
    try {
      row.raise();
      ADD_FAILURE() << row.what << ": nothing raised";
    } catch (const rtl::Exception& e) {
      // The catch is by reference to the base class, which keeps the raised object whole, so
      // ClassName still names the derived class.
      EXPECT_STREQ(e.ClassName(), row.className) << row.what;
      EXPECT_EQ(e.Code(), row.code) << row.what << ": " << rtl::ErrorCodeName(e.Code());
      if (!row.message.empty()) {
        EXPECT_EQ(U8(e.Message()), U8(row.message)) << row.what;
        EXPECT_EQ(U8(e.EnglishMessage()), U8(row.english)) << row.what;
      } else {
        // Only the two idna rows come here. Equal texts show that no separate translation was
        // attached.
        EXPECT_EQ(e.EnglishMessage(), e.Message()) << row.what; // the platform's reason, in English
      }
    }
  }
}

TEST(ErrorCode, UnreadableSuffixList) {
  try {
    psl::TPublicSuffixList::Load("no such folder/public_suffix_list.dat");
    ADD_FAILURE() << "nothing raised";
  } catch (const psl::EPublicSuffixList& e) {
    EXPECT_EQ(e.Code(), TErrorCode::SuffixListUnreadable);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the colon is the system's reason and differs between platforms.
    EXPECT_EQ(U8(e.Message()).rfind("cannot read the Public Suffix List no such folder/public_suffix_list.dat: ", 0),
              0U)
        << U8(e.Message());
    EXPECT_EQ(e.EnglishMessage(), e.Message());
  }
}

// Toss with a code raises the class it is called on, with the code.
TEST(ErrorCode, TossCarriesTheCode) {
  try {
    // Called on the derived class but caught as its base, so the class name below shows which one
    // was really thrown.
    IdURI::EIdBaseURIException::Toss(TErrorCode::BaseNoScheme, u"m", u"e");
  } catch (const IdURI::EIdURIException& e) {
    EXPECT_STREQ(e.ClassName(), "EIdBaseURIException");
    EXPECT_EQ(e.Code(), TErrorCode::BaseNoScheme);
    EXPECT_EQ(e.Message(), u"m");
    EXPECT_EQ(e.EnglishMessage(), u"e");
  }
  try {
    // Without a code, Toss leaves it at Unspecified, like the one-argument constructor. The
    // handler names EIdException, so it also relies on EIdURIException being catchable as that
    // type.
    IdURI::EIdURIException::Toss(u"m");
  } catch (const IdURI::EIdException& e) {
    EXPECT_EQ(e.Code(), TErrorCode::Unspecified);
  }
}

} // namespace
