/// \file
/// Component: percent notation for one value at a time, for forms, and for
/// a whole URL that is already partly escaped. The same encoder as PathEncode
/// and ParamsEncode (IdURI.h), with other escape sets.
///
/// ```cpp
///   IdURI::ComponentEncode(u"a&b=c/d?e#f+g");          // u"a%26b%3Dc%2Fd%3Fe%23f%2Bg"
///   IdURI::FormDecode(u"a+b%2Bc");                     // u"a b+c"
///   IdURI::URLEncodeKeepingEscapes(u"http://h/a%20b c");  // u"http://h/a%20b%20c"
///   IdURI::TIdURI::URLEncode(u"http://h/a%20b c");        // u"http://h/a%2520b%20c"
/// ```
///
/// Bytes are those of AByteEncoding (null means rtl::TEncoding::UTF8()),
/// which stays the caller's. Escapes are written "\%XX" in upper-case hex.
#pragma once

#include <string>
#include <string_view>

#include "../rtl/Encoding.h"

namespace IdURI {

/// Escapes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~),
/// so that the text may stand as one query key or value, or one path
/// segment, whatever it holds: "/", "?", "#", "&", "=", "+" and "%" are
/// escaped too. Empty text gives empty text. Throws rtl::EArgumentException
/// naming the 1-based position of a lone surrogate, as PathEncode does.
std::u16string ComponentEncode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);

/// Reads text as an HTML form sends it (application/x-www-form-urlencoded):
/// every "+" is a space, then escapes are decoded as TIdURI::URLDecode does
/// (so "\%2B" gives "+", and bytes that are not well-formed UTF-8 give empty
/// text). Never throws unless the encoding's GetString does.
std::u16string FormDecode(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);
/// The same into AResult, whose storage is used again; ASrc may view it.
void FormDecode(std::u16string_view ASrc, std::u16string& AResult, const rtl::TEncoding* AByteEncoding = nullptr);

/// TIdURI::URLEncode for text that may be escaped already: the same parse,
/// escape sets and composition (user information, bookmark and a default
/// port dropped), but a "%" followed by two hex digits is kept with its
/// digits as written, so that encoding an encoded URL again changes nothing:
/// URLEncodeKeepingEscapes(URLEncodeKeepingEscapes(t)) ==
/// URLEncodeKeepingEscapes(t). A "%" that starts no such escape ("\%u20AC",
/// "100%") is escaped as \%25. Throws as URLEncode: EIdURIException for text
/// without protocol or host, rtl::EArgumentException for a lone surrogate
/// (at its position in ASrc).
std::u16string URLEncodeKeepingEscapes(std::u16string_view ASrc, const rtl::TEncoding* AByteEncoding = nullptr);

} // namespace IdURI
