// The text a TIdURI stores and no accessor shows: the normalized copy that
// a parse keeps, or what reading URI last composed. For the fuzz targets
// and the unit tests.
#pragma once

#include <string>

#include "uri/IdURI.h"

namespace fuzz {

struct Probe : IdURI::TIdURI {
  using TIdURI::TIdURI;
  const std::u16string& Stored() const { return FURI; }
};

} // namespace fuzz
