/// \file
/// The stable codes of the system's errors, one per thing that can go
/// wrong, carried by every rtl::Exception (Exception::Code).
///
/// ```cpp
///   try {
///     IdURI::TIdURI(u"http:///x").URI();
///   } catch (const rtl::Exception& e) {
///     e.Code();                      // rtl::TErrorCode::HostEmpty
///     rtl::ErrorCodeName(e.Code());  // "host-empty"
///     e.Message();                   // u"ホスト フィールドが空です" (what the window shows)
///     e.EnglishMessage();            // u"empty host"
///   }
/// ```
///
/// Messages are for people and may be reworded; the codes are for programs
/// and scripts that tell errors apart. A code's name and number never
/// change once released, and a new code is added at the end. The codes of
/// every library of the system are listed here, so that one table serves
/// each program that reports them (urlkit prints "[host-empty]", the Python
/// package raises URIError with .code "host-empty").
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rtl {

enum class TErrorCode : std::uint16_t {
  /// "unspecified": raised without a code of its own (a message alone).
  Unspecified = 0,
  /// "aborted": EAbort, the silent exception.
  Aborted = 1,
  /// "protocol-empty": composing a URL without a protocol (EIdURIException).
  ProtocolEmpty = 2,
  /// "host-empty": composing a URL without a host (EIdURIException).
  HostEmpty = 3,
  /// "lone-surrogate": percent-encoding text that holds a surrogate code unit
  /// without its pair (rtl::EArgumentException).
  LoneSurrogate = 4,
  /// "base-no-scheme": resolving against a base URI without a scheme
  /// (EIdBaseURIException).
  BaseNoScheme = 5,
  /// "listing-too-long": a listing stopped at its limits (EListingTooLong).
  ListingTooLong = 6,
  /// "suffix-list-unreadable": the Public Suffix List cannot be read
  /// (EPublicSuffixList).
  SuffixListUnreadable = 7,
  /// "idna-to-ascii": a host label without an ASCII form (EIdna).
  IdnaToAscii = 8,
  /// "idna-to-unicode": an "xn--" label that is not the ASCII form of any
  /// label (EIdna).
  IdnaToUnicode = 9,
  /// "protocol-invalid" to "bookmark-invalid": a field that a checked
  /// composition refuses, as it would make another URL (EIdURIException;
  /// urlkit compose and the Python compose check their fields).
  ProtocolInvalid = 10,
  UsernameInvalid = 11,
  PasswordInvalid = 12,
  HostInvalid = 13,
  PortInvalid = 14,
  PathInvalid = 15,
  DocumentInvalid = 16,
  ParamsInvalid = 17,
  BookmarkInvalid = 18,
  /// "unknown-field": a record's key that names no field (IdURI::SetField,
  /// rtl::EArgumentException).
  UnknownField = 19,
  /// "bad-ip-version": an ipVersion other than "IPv4" and "IPv6"
  /// (IdURI::SetField, rtl::EArgumentException).
  BadIPVersion = 20,
};

/// Every code, in the order of their numbers.
inline constexpr std::array<TErrorCode, 21> kErrorCodes{
    TErrorCode::Unspecified,     TErrorCode::Aborted,
    TErrorCode::ProtocolEmpty,   TErrorCode::HostEmpty,
    TErrorCode::LoneSurrogate,   TErrorCode::BaseNoScheme,
    TErrorCode::ListingTooLong,  TErrorCode::SuffixListUnreadable,
    TErrorCode::IdnaToAscii,     TErrorCode::IdnaToUnicode,
    TErrorCode::ProtocolInvalid, TErrorCode::UsernameInvalid,
    TErrorCode::PasswordInvalid, TErrorCode::HostInvalid,
    TErrorCode::PortInvalid,     TErrorCode::PathInvalid,
    TErrorCode::DocumentInvalid, TErrorCode::ParamsInvalid,
    TErrorCode::BookmarkInvalid, TErrorCode::UnknownField,
    TErrorCode::BadIPVersion,
};

/// The stable name of ACode, lower case with "-" between words
/// ("host-empty"); "unspecified" for a value outside the enumeration.
constexpr std::string_view ErrorCodeName(TErrorCode ACode) noexcept {
  switch (ACode) {
  case TErrorCode::Unspecified: break;
  case TErrorCode::Aborted: return "aborted";
  case TErrorCode::ProtocolEmpty: return "protocol-empty";
  case TErrorCode::HostEmpty: return "host-empty";
  case TErrorCode::LoneSurrogate: return "lone-surrogate";
  case TErrorCode::BaseNoScheme: return "base-no-scheme";
  case TErrorCode::ListingTooLong: return "listing-too-long";
  case TErrorCode::SuffixListUnreadable: return "suffix-list-unreadable";
  case TErrorCode::IdnaToAscii: return "idna-to-ascii";
  case TErrorCode::IdnaToUnicode: return "idna-to-unicode";
  case TErrorCode::ProtocolInvalid: return "protocol-invalid";
  case TErrorCode::UsernameInvalid: return "username-invalid";
  case TErrorCode::PasswordInvalid: return "password-invalid";
  case TErrorCode::HostInvalid: return "host-invalid";
  case TErrorCode::PortInvalid: return "port-invalid";
  case TErrorCode::PathInvalid: return "path-invalid";
  case TErrorCode::DocumentInvalid: return "document-invalid";
  case TErrorCode::ParamsInvalid: return "params-invalid";
  case TErrorCode::BookmarkInvalid: return "bookmark-invalid";
  case TErrorCode::UnknownField: return "unknown-field";
  case TErrorCode::BadIPVersion: return "bad-ip-version";
  }
  return "unspecified";
}

} // namespace rtl
