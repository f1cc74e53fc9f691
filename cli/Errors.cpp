/*
 * Builds urlkit's own errors and words an error as its message, with the code in brackets where
 * there is one.
 */
#include "cli/Errors.h"

#include "rtl/Utf.h"

namespace urlkit {

EUrlkitError::EUrlkitError(const char* ACode, std::string_view AMsg)
    : EUrlkitError(ACode, rtl::Utf8ToUtf16(AMsg).value_or(u"invalid input")) {}

std::string WithCode(std::string_view AMessage, std::string_view ACode) {
  std::string text(AMessage);
  return text.append(" [").append(ACode).append("]");
}

std::string ErrorText(const rtl::Exception& AError) {
  const std::string message = rtl::Utf16ToUtf8(AError.EnglishMessage());
  // Tested before Code(), because an EUrlkitError keeps its code in a field of its own and passes
  // none to the base class.
  if (const auto* own = dynamic_cast<const EUrlkitError*>(&AError)) return WithCode(message, own->CodeName());
  if (AError.Code() == rtl::TErrorCode::Unspecified) return message;
  return WithCode(message, rtl::ErrorCodeName(AError.Code()));
}

} // namespace urlkit
