// JSON strings written by hand: parse prints one object per input, and a
// general JSON library costs more per line than the parse itself.
#pragma once

#include <string>
#include <string_view>

namespace urlkit {

// Appends AText as a JSON string, quotes included, in UTF-8: '"' and '\'
// escaped, \b \f \n \r \t for those controls, \u00xx (lower-case hex) for
// the other controls below U+0020, everything else as it is. A lone
// surrogate becomes U+FFFD, so the output is always valid UTF-8.
void AppendJsonString(std::string& AOut, std::u16string_view AText);

} // namespace urlkit
