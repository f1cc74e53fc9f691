/*
 * Stores an exception's texts, converting to UTF-8 up front so what() can stay noexcept.
 */
#include "rtl/Exception.h"

#include "rtl/Utf.h"

namespace rtl {

Exception::Exception(std::u16string_view AMsg) : FMessage(AMsg), FWhat(Utf16ToUtf8(AMsg)) {}

// FWhat comes from AMsg even when AEnglish is given.
Exception::Exception(TErrorCode ACode, std::u16string_view AMsg, std::u16string_view AEnglish)
    : FCode(ACode), FMessage(AMsg), FEnglish(AEnglish), FWhat(Utf16ToUtf8(AMsg)) {}

} // namespace rtl
