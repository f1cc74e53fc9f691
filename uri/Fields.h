/// \file
/// Fields: the fields of a TIdURI by name, as urlkit and the Python package
/// read and write them (JSON keys, --set, dict keys), and the checks that a
/// URL composed from fields given by a user reads back with those fields.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "IdURI.h"

namespace IdURI {

/// One field of the record: its name and its accessors.
struct TField {
  const char* Name;
  const std::u16string& (IdURI::TIdURI::*Get)() const noexcept;
  void (IdURI::TIdURI::*Set)(std::u16string_view);
};

/// The nine fields in the order of a URL: protocol, username, password,
/// host, port, path, document, params, bookmark.
extern const std::array<TField, 9> kFields;

/// The field called AName, or nullptr.
const TField* FindField(std::string_view AName) noexcept;

/// "IPv4" or "IPv6".
const char* IPVersionName(IdURI::TIdIPVersion AVersion) noexcept;

/// Sets what the key AName (UTF-8) of a record names, as compose reads one
/// (a JSON object of urlkit, a dict in Python): a field of kFields, or
/// "ipVersion", "IPv4" or "IPv6". The keys that a parse derives
/// ("normalized", "query", "fragment") are taken and left alone, since
/// composing reads none of them. Throws rtl::EArgumentException with
/// `unknown field "NAME"` (code rtl::TErrorCode::UnknownField), or
/// `ipVersion is neither "IPv4" nor "IPv6"` (BadIPVersion).
void SetField(TIdURI& AURI, std::string_view AName, std::u16string_view AValue);

/// The same, with the value read only once AName is known to be a key, so
/// that an unknown name is reported before anything about its value:
/// AValue() gives the text, or throws the caller's own error for a value
/// that is none.
void SetField(TIdURI& AURI, std::string_view AName, const std::function<std::u16string()>& AValue);

/// AURI.GetFullURI(AOptionalFields), for fields that come from a user
/// (urlkit compose, the Python compose): first each field that the URL will
/// hold is checked, so that the URL, parsed again, gives back the same
/// protocol, user information, host, port, and path and document (as one
/// text), and that no URL reader takes it for another URL. Throws
/// IdURI::EIdURIException: with the library's messages for an empty
/// protocol or host, else with one that names the first field that fails
/// and the code of that field (rtl::TErrorCode::PortInvalid for the port,
/// and so on), in the order of a URL:
/// ```text
///   protocol  a letter, then letters, digits, "+", "-" and "."
///   username  no ":", "/", "?", "#", "\", "[" (written with ofAuthInfo)
///   password  no "/", "?", "#", "\", "[" (written after a username)
///   host      no "/", "?", "#", "\", "@", "[", "]", space; and no ":"
///             unless in brackets: with ipVersion IPv6, or written with
///             them ("[::1]"), where ":" is fine inside
///   port      digits (written unless empty or the protocol's default)
///   path      empty or starting with "/" (when empty, the document
///             starts with "/"); path and document hold no "?", "#", "\"
///   bookmark  no "/" unless there are params, and then a path before it
///             (written with ofBookmark)
/// ```
/// and no field holds a control character (U+0000 to U+001F), such as a
/// line break. A "#" in the params stays: the record keeps a fragment after
/// a query there.
std::u16string ComposeChecked(const IdURI::TIdURI& AURI, IdURI::TIdURIOptionalFieldsSet AOptionalFields);

/// ComposeChecked's check of a host alone, for a writer of its own (urlkit
/// edit): the host rule of the table above, inside the brackets when
/// ABrackets (written in them; a host that begins with "[" must end with
/// "]"). Throws EIdURIException as ComposeChecked does.
void CheckHost(std::u16string_view AHost, bool ABrackets);

/// ComposeChecked's check of a port alone: digits only, so that the empty
/// port passes. Throws EIdURIException ("port must be digits").
void CheckPort(std::u16string_view APort);

} // namespace IdURI
