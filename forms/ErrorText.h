// The texts of the error boxes, kept free of Windows headers so that
// they are tested natively as well.
#pragma once

#include <exception>
#include <string>

namespace forms {

// The message of one exception: Message() of an rtl::Exception, else
// what() read as UTF-8 (ill-formed bytes become U+FFFD).
std::u16string ExceptionMessage(const std::exception& E);

// The text of the error box for E: its message, or the message of the
// innermost exception of its std::nested_exception chain when that one
// is not empty; then "." appended when the text is not empty and its
// last UTF-16 unit is above U+002E. So "Failed." and "Failed!" stay,
// "Failed" and "失敗" get a full stop.
std::u16string ErrorBoxText(const std::exception& E);

// The class name shown by the last-chance box: ClassName() of an
// rtl::Exception, else the demangled C++ type name.
std::u16string ExceptionClassName(const std::exception& E);

} // namespace forms
