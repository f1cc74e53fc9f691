// The Windows headers as the forms layer takes them, and the one
// conversion of text at the Win32 boundary.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace forms {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 text is UTF-16");
inline const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }
inline const wchar_t* W(const char16_t* AText) { return reinterpret_cast<const wchar_t*>(AText); }

} // namespace forms
