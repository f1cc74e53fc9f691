// The JSON object that urlkit parse prints for one input, shared with the
// web page's module so that both print the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "uri/IdURI.h"

namespace urlkit {

// Appends to ALine, in UTF-8, the object for AText, which AURI holds
// parsed: the nine fields under their names (cli/Fields.h), "ipVersion",
// "normalized" (AText after TIdURI::NormalizePath) and "query" (the
// params' key=value pairs), with no line end. ANormalized is scratch
// space, kept by the caller from input to input.
void AppendParseRecord(std::string& ALine, const IdURI::TIdURI& AURI, std::u16string_view AText,
                       std::u16string& ANormalized);

} // namespace urlkit
