// The JSON object that urlkit parse prints for one input, shared with the
// web page's module so that both print the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "uri/IdURI.h"

namespace urlkit {

// Writes, in UTF-8 and with no line end, the object for AText, which AURI
// holds parsed: the nine fields under their names (uri/Fields.h),
// "ipVersion", "normalized" (AText after TIdURI::NormalizePath) and
// "query" (the params' key=value pairs). ABuffer and ANormalized are
// scratch space, kept by the caller from input to input so that a run
// allocates only for a longer text; the view returned points into ABuffer
// and lasts until ABuffer's next use.
std::string_view WriteParseRecord(std::string& ABuffer, const IdURI::TIdURI& AURI, std::u16string_view AText,
                                  std::u16string& ANormalized);

} // namespace urlkit
