/*
 * Ties each URL field name to its getter and setter in one table, so that callers can reach a
 * field by name.
 */
#include "cli/Fields.h"

namespace urlkit {

using IdURI::TIdURI;

const std::array<TField, 9> kFields{{
    {"protocol", &TIdURI::Protocol, &TIdURI::SetProtocol},
    {"username", &TIdURI::Username, &TIdURI::SetUsername},
    {"password", &TIdURI::Password, &TIdURI::SetPassword},
    {"host", &TIdURI::Host, &TIdURI::SetHost},
    {"port", &TIdURI::Port, &TIdURI::SetPort},
    {"path", &TIdURI::Path, &TIdURI::SetPath},
    {"document", &TIdURI::Document, &TIdURI::SetDocument},
    {"params", &TIdURI::Params, &TIdURI::SetParams},
    {"bookmark", &TIdURI::Bookmark, &TIdURI::SetBookmark},
}};

// Matches exactly, letter case included: "host" is found, "Host" gives nullptr. The pointer leads
// into kFields, so the caller must not free it.
const TField* FindField(std::string_view AName) noexcept {
  for (const TField& f : kFields)
    if (AName == f.Name) return &f;
  return nullptr;
}

const char* IPVersionName(IdURI::TIdIPVersion AVersion) noexcept {
  return AVersion == IdURI::Id_IPv6 ? "IPv6" : "IPv4";
}

} // namespace urlkit
