// How urlkit words an error: its English message and its stable code,
// "empty host [host-empty]". The library's codes come with its exceptions
// (rtl/ErrorCode.h); urlkit's own errors carry theirs in EUrlkitError.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace urlkit {

// An error of urlkit's own (an input it rejects, a write that fails), with
// the code printed after the message: "not-absolute", "invalid-json" and
// the others of urlkit's manual. ACode is a literal, kept by pointer.
class EUrlkitError : public rtl::Exception {
public:
  EUrlkitError(const char* ACode, std::u16string_view AMsg) : rtl::Exception(AMsg), FCode(ACode) {}
  EUrlkitError(const char* ACode, std::string_view AMsg);
  const char* ClassName() const noexcept override { return "EUrlkitError"; }
  const char* CodeName() const noexcept { return FCode; }

private:
  const char* FCode;
};

// The message of AError in English, then its code in brackets: "empty
// host [host-empty]". An error without a code (rtl::TErrorCode::Unspecified
// and no EUrlkitError) has its message alone.
std::string ErrorText(const rtl::Exception& AError);

// AMessage with ACode in brackets after it, as ErrorText writes it.
std::string WithCode(std::string_view AMessage, std::string_view ACode);

} // namespace urlkit
