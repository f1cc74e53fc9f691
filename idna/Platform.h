// The platform's IDNA for one label, internal to the idna library: one
// implementation file per platform (IdnaLibidn2.cpp, IdnaWindows.cpp),
// chosen by the build.
#pragma once

#include <string>
#include <string_view>

namespace idna::platform {

// Appends the ASCII form of ALabel, which holds a non-ASCII character, to
// AOut. False with the platform's reason in AReason when it cannot.
bool LabelToAscii(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason);

// Appends the Unicode form of the ACE label ALabel (lower case, beginning
// with "xn--") to AOut; the platform's decoding only, the round trip is
// checked by the caller. False with the platform's reason in AReason.
bool LabelToUnicode(std::u16string_view ALabel, std::u16string& AOut, std::u16string& AReason);

} // namespace idna::platform
