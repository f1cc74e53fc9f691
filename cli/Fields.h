// The fields of a TIdURI as urlkit names them, in JSON keys and --set.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "uri/IdURI.h"

namespace urlkit {

struct TField {
  const char* Name;
  const std::u16string& (IdURI::TIdURI::*Get)() const noexcept;
  void (IdURI::TIdURI::*Set)(std::u16string_view);
};

// In the order of a URL: protocol, username, password, host, port, path,
// document, params, bookmark.
extern const std::array<TField, 9> kFields;

// The field called AName, or nullptr.
const TField* FindField(std::string_view AName) noexcept;

// "IPv4" or "IPv6".
const char* IPVersionName(IdURI::TIdIPVersion AVersion) noexcept;

} // namespace urlkit
