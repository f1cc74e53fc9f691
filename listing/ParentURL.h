/// \file
/// The parent-directory derivation of the main window, kept free of any
/// Windows header so that urlkit shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../rtl/Exception.h"
#include "../uri/IdURI.h"

/// The URL of the directory that encloses AURL: the server, then the path
/// up to its last "/" (one trailing "/" of AURL's path dropped first). With
/// AWithTrailingSlash false that "/" is left off. The server is protocol,
/// "://", the host (in brackets when AURL gave it in brackets) and ":" with
/// the port as written when AURL has a non-empty port. User information,
/// parameters and bookmark never reach the result.
///
/// Empty when AURL is not at least two UTF-16 code units longer than that
/// server; that is what ends a listing. Never throws for any text, and AURL
/// is used exactly as passed (not trimmed).
///
/// ```cpp
///   GetParentURL(u"http://host/a/b.htm", true)       == u"http://host/a/"
///   GetParentURL(u"http://host/a/", false)          == u"http://host"
///   GetParentURL(u"http://host/", true)             == u""
///   GetParentURL(u"http://u:p@host:8080/a/", true)  == u"http://host:8080/"
///   GetParentURL(u"http://[::1]/a/b.htm", true)     == u"http://[::1]/a/"
/// ```
std::u16string GetParentURL(std::u16string_view AURL, bool AWithTrailingSlash);

/// The listing of one press: trims code units up to U+0020 at both ends of
/// AText, then feeds it through GetParentURL(.., true) again and again,
/// calling AOnLine with each non-empty result, nearest directory first.
/// The trimmed text itself is not listed. Always ends: every result after
/// the first is shorter than the one before. Gives exactly the lines of that
/// loop, but parses at most the text and the first line for an absolute URL
/// (most URLs: the text alone): from the first line that begins with its
/// parent's server as the parent writes it, every parent is that line cut
/// back, no further parse needed.
void ListParentURLs(std::u16string_view AText, const std::function<void(std::u16string_view)>& AOnLine);

/// The same listing, collected.
std::vector<std::u16string> ListParentURLs(std::u16string_view AText);

/// ListParentURLs with its texts kept from one listing to the next, for a
/// loop over many texts: after the first ones it allocates only for a text
/// longer than those before. One per thread; not for a listing started from
/// inside AOnLine.
class TParentLister {
public:
  /// At most AMaxLines of the listing: the nearest ones, and no step is
  /// taken past the last of them.
  void List(std::u16string_view AText, const std::function<void(std::u16string_view)>& AOnLine,
            std::size_t AMaxLines = SIZE_MAX);

private:
  std::u16string FText, FLine; // a text being parsed, a line being written
};

/// A listing stopped at a limit of ListParentURLsLimited. Its message says
/// so, in Japanese, with the two limits; for the window's limits:
/// "一覧が長すぎるため、途中で打ち切りました (1 行は 8192 文字まで、全体で 1048576 文字まで)".
/// Its code is rtl::TErrorCode::ListingTooLong, its English message "the
/// listing is too long and was cut short (at most 8192 characters a line,
/// 1048576 in all)".
class EListingTooLong : public rtl::Exception {
public:
  EListingTooLong(std::size_t ALineLimit, std::size_t ALimit);
  const char* ClassName() const noexcept override { return "EListingTooLong"; }
};

/// The listing with limits, for an output that cannot take any length:
/// ListParentURLs(AText, AOnLine), except that before handing on a line
/// longer than ALineLimit, or one whose length plus 2 (its CR LF) would
/// bring the sum over ALimit, it throws EListingTooLong(ALineLimit, ALimit).
/// The lines handed on before stay handed on. Nothing to list never throws,
/// whatever the limits. The window passes its memo's limits (kMemoLineLimit
/// and kMemoLimit in app/Unit1.h); urlkit streams and uses the unlimited
/// ListParentURLs.
void ListParentURLsLimited(std::u16string_view AText, std::size_t ALineLimit, std::size_t ALimit,
                           const std::function<void(std::u16string_view)>& AOnLine);
