/// \file
/// Base of every exception this system raises.
///
/// The message is UTF-16 text, as everywhere else in the system. what()
/// gives the same message as UTF-8 for code that only knows std::exception
/// (lone surrogates come out as U+FFFD there).
///
/// Each exception also carries a stable code (rtl/ErrorCode.h) for programs
/// that tell errors apart, and its message in English: the system's own
/// messages are partly Japanese, as the window shows them, and a program
/// whose users read English prints EnglishMessage() instead.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "ErrorCode.h"

namespace rtl {

class Exception : public std::exception {
public:
  /// An exception without a code of its own: TErrorCode::Unspecified.
  explicit Exception(std::u16string_view AMsg);
  /// An exception with the code ACode and the message AMsg; AEnglish is the
  /// message in English when AMsg is in another language, else empty.
  Exception(TErrorCode ACode, std::u16string_view AMsg, std::u16string_view AEnglish = {});

  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }
  TErrorCode Code() const noexcept { return FCode; }
  /// The message in English: the English text given at construction, or
  /// Message() when none was (the message is English already).
  const std::u16string& EnglishMessage() const noexcept { return FEnglish.empty() ? FMessage : FEnglish; }

  /// The class name shown by the last-chance error box; derived classes
  /// override it so that the box names the class that was raised.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  TErrorCode FCode = TErrorCode::Unspecified;
  std::u16string FMessage;
  std::u16string FEnglish;
  std::string FWhat;
};

/// The silent exception: the application object drops it without a box.
class EAbort : public Exception {
public:
  using Exception::Exception;
  EAbort() : Exception(TErrorCode::Aborted, u"Operation aborted") {}
  const char* ClassName() const noexcept override { return "EAbort"; }
};

/// An argument outside what the called routine accepts.
class EArgumentException : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EArgumentException"; }
};

} // namespace rtl
