/*
 * Pins down the text an error box shows for an exception and the class name reported for it. Chain
 * builds nested exceptions from a list of messages, and TextOf throws such a chain again so that
 * ErrorBoxText receives a caught std::exception. The innermost message is shown if it has text,
 * otherwise the outermost.
 */
#include "forms/ErrorText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "rtl/Exception.h"
#include "rtl/Utf.h"

namespace {

std::string U8(std::u16string_view s) { return rtl::Utf16ToUtf8(s); }

// The boundary is the full stop itself, U+002E: "-" (U+002D) gains nothing, while "/" (U+002F)
// becomes "/.". An empty message has no last unit and stays empty.
TEST(ErrorBoxText, FullStopAfterUnitsAboveIt) {
  struct Case {
    std::u16string message, text;
  } cases[] = {
      {u"Done.", u"Done."},
      {u"Stop!", u"Stop!"},
      {u"(x)", u"(x)"},
      {u"a,", u"a,"},
      {u"a-", u"a-"},
      {u"a ", u"a "},
      {u"a/", u"a/."},
      {u"abc", u"abc."},
      {u"v2", u"v2."},
      {u"key:", u"key:."},
      {u"失敗", u"失敗."},
      {u"", u""},
      {u".", u"."},
      {u"/", u"/."},
      // The unit that decides is the last UTF-16 unit: a surrogate is above.
      {u"x\U0001F600", u"x\U0001F600."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(forms::ErrorBoxText(rtl::Exception(c.message))), U8(c.text)) << U8(c.message);
}

std::exception_ptr Chain(std::initializer_list<const char16_t*> AMessages) {
  // Outermost first.
  std::vector<const char16_t*> msgs(AMessages);
  std::exception_ptr result;
  // Works from the inside out: each pass wraps the exception kept in result, so the last message
  // is thrown first. An empty list would return null, which TextOf must not rethrow.
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
    try {
      if (result) {
        try {
          // throw_with_nested stores the exception being handled, so the inner one has to be
          // active again here.
          std::rethrow_exception(result);
        } catch (...) {
          std::throw_with_nested(rtl::Exception(*it));
        }
      }
      throw rtl::Exception(*it);
    } catch (...) {
      result = std::current_exception();
    }
  }
  return result;
}

std::string TextOf(const std::exception_ptr& AError) {
  try {
    std::rethrow_exception(AError);
  } catch (const std::exception& e) {
    return U8(forms::ErrorBoxText(e));
  }
}

TEST(ErrorBoxText, InnermostNonEmptyMessageOfTheChain) {
  EXPECT_EQ(TextOf(Chain({u"outer", u"inner"})), "inner.");
  EXPECT_EQ(TextOf(Chain({u"outer", u"middle", u"inner!"})), "inner!");
  EXPECT_EQ(TextOf(Chain({u"outer", u""})), "outer.");
  // Only the innermost one counts: an empty innermost leaves the outer text.
  EXPECT_EQ(TextOf(Chain({u"outer", u"middle", u""})), "outer.");
  EXPECT_EQ(TextOf(Chain({u"", u"inner"})), "inner.");
}

TEST(ErrorBoxText, StandardExceptionsGiveWhat) {
  EXPECT_EQ(U8(forms::ErrorBoxText(std::runtime_error("disk full"))), "disk full.");
  EXPECT_EQ(U8(forms::ErrorBoxText(std::runtime_error("bad \xFF byte"))), "bad \xEF\xBF\xBD byte.");
}

TEST(ExceptionClassName, OwnAndStandardClasses) {
  EXPECT_EQ(U8(forms::ExceptionClassName(rtl::EArgumentException(u"x"))), "EArgumentException");
  EXPECT_EQ(U8(forms::ExceptionClassName(rtl::EAbort())), "EAbort");
  EXPECT_EQ(U8(forms::ExceptionClassName(std::out_of_range("x"))), "std::out_of_range");
}

} // namespace
