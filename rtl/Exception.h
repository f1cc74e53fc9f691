/// \file
/// Base of every exception this system raises.
///
/// The message is UTF-16 text, as everywhere else in the system. what()
/// gives the same message as UTF-8 for code that only knows std::exception
/// (lone surrogates come out as U+FFFD there).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::u16string_view AMsg);

  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }

  /// The class name shown by the last-chance error box; derived classes
  /// override it so that the box names the class that was raised.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::u16string FMessage;
  std::string FWhat;
};

/// The silent exception: the application object drops it without a box.
class EAbort : public Exception {
public:
  using Exception::Exception;
  EAbort() : Exception(u"Operation aborted") {}
  const char* ClassName() const noexcept override { return "EAbort"; }
};

/// An argument outside what the called routine accepts.
class EArgumentException : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EArgumentException"; }
};

} // namespace rtl
