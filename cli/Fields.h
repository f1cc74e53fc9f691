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

// AURI.GetFullURI(AOptionalFields), for fields that come from a user
// (urlkit compose, the Python compose): first each field that the URL will
// hold is checked, so that the URL, parsed again, gives back the same
// protocol, user information, host, port, and path and document (as one
// text), and that no URL reader takes it for another URL. Throws
// IdURI::EIdURIException: with the library's messages for an empty
// protocol or host, else with one that names the first field that fails,
// in the order of a URL:
//   protocol  a letter, then letters, digits, "+", "-" and "."
//   username  no ":", "/", "?", "#", "\", "[" (written with ofAuthInfo)
//   password  no "/", "?", "#", "\", "[" (written after a username)
//   host      no "/", "?", "#", "\", "@", "[", "]", space; and no ":"
//             unless in brackets: with ipVersion IPv6, or written with
//             them ("[::1]"), where ":" is fine inside
//   port      digits (written unless empty or the protocol's default)
//   path      empty or starting with "/" (when empty, the document
//             starts with "/"); path and document hold no "?", "#", "\"
//   bookmark  no "/" unless there are params, and then a path before it
//             (written with ofBookmark)
// and no field holds a control character (U+0000 to U+001F), such as a
// line break. A "#" in the params stays: the record keeps a fragment after
// a query there.
std::u16string ComposeChecked(const IdURI::TIdURI& AURI, IdURI::TIdURIOptionalFieldsSet AOptionalFields);

} // namespace urlkit
