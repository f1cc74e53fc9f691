/// \file
/// Idna: host names between their Unicode form and their ASCII form, in
/// which each international label is "xn--" and its Punycode. The work is
/// the platform's own IDNA: libidn2 natively (UTS #46 non-transitional
/// processing, as browsers do), IdnToAscii and IdnToUnicode on Windows
/// (IDNA2003). The two agree on everyday names; for rare characters (such
/// as "ß", or symbols) each platform gives its own answer.
///
/// ```cpp
///   idna::HostToAscii(u"b\u00fccher.example");        // u"xn--bcher-kva.example"
///   idna::HostToUnicode(u"xn--bcher-kva.example");   // u"b\u00fccher.example"
///   idna::HostToAscii(u"www.Example.com");           // u"www.Example.com" (ASCII stays as it is)
/// ```
///
/// A host goes label by label, the labels split at ".":
///   - to ASCII, a label of ASCII characters only is copied as it is (its
///     case too, and unchecked), so a plain host never reaches the platform;
///     every other label is converted (mapped to lower case and normalised
///     by the platform's rules), and its "。" or other full stops, which the
///     platform reads as dots, may split it further;
///   - to Unicode, a label that begins with "xn--" (either case) is decoded
///     and checked: its Unicode form must convert back to the same label.
///     Every other label is copied as it is.
/// Empty text gives empty text, and empty labels stay ("a..b", a trailing
/// "."). An IPv6 literal, being ASCII, is copied.
#pragma once

#include <string>
#include <string_view>

#include "../rtl/Exception.h"

namespace idna {

/// Raised for a label that the platform cannot convert. The message names
/// the label and the direction, then gives the platform's reason:
/// ```text
///   cannot convert the host label "-b\u00fccher" to ASCII: <reason>
///   cannot convert the host label "xn--a" to Unicode: <reason>
/// ```
/// with the code rtl::TErrorCode::IdnaToAscii or IdnaToUnicode.
class EIdna : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EIdna"; }
};

/// AHost with each non-ASCII label in its ASCII form. Replaces AOut, whose
/// storage is used again; AOut must not view AHost. Throws EIdna.
void HostToAscii(std::u16string_view AHost, std::u16string& AOut);
std::u16string HostToAscii(std::u16string_view AHost);

/// AHost with each "xn--" label in its Unicode form. Replaces AOut, whose
/// storage is used again; AOut must not view AHost. Throws EIdna.
void HostToUnicode(std::u16string_view AHost, std::u16string& AOut);
std::u16string HostToUnicode(std::u16string_view AHost);

} // namespace idna
