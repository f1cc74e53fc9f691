#include "rtl/Exception.h"

#include "rtl/Utf.h"

namespace rtl {

Exception::Exception(std::u16string_view AMsg) : FMessage(AMsg), FWhat(Utf16ToUtf8(AMsg)) {}

} // namespace rtl
