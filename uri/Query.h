/// \file
/// Query: what urlkit and the Python package read on top of the record's
/// fields, the standard way: the key=value pairs of the query, as parse's
/// "query" array and get's {query:KEY} read them, and the fragment. The
/// record keeps a "#" that follows the "?" in its params; here it ends the
/// query.
#pragma once

#include <string_view>

#include "IdURI.h"

namespace IdURI {

/// Calls AOnPair(key, value) for each pair of AParams (the raw text after
/// "?"), in order: the text up to its first "#" is split at every "&", each
/// piece at its first "=". A piece without "=" is a key with an empty
/// value; an empty piece (from "&&", or a leading or trailing "&") is
/// skipped, as browsers do. Nothing is decoded: "+" and "\%XX" stay as
/// written. No pairs for empty AParams.
template <class TOnPair>
void ForEachQueryPair(std::u16string_view AParams, TOnPair&& AOnPair) {
  AParams = AParams.substr(0, AParams.find(u'#'));
  while (!AParams.empty()) {
    const std::size_t amp = AParams.find(u'&');
    const std::u16string_view piece = AParams.substr(0, amp);
    AParams = amp == std::u16string_view::npos ? std::u16string_view() : AParams.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find(u'=');
    if (eq == std::u16string_view::npos) AOnPair(piece, std::u16string_view());
    else AOnPair(piece.substr(0, eq), piece.substr(eq + 1));
  }
}

/// The fragment as a user means it, raw: the bookmark, or else what follows
/// the first "#" of the params (http://h/s?q=1#top gives "top"); empty
/// without either.
inline std::u16string_view Fragment(std::u16string_view ABookmark, std::u16string_view AParams) noexcept {
  if (!ABookmark.empty()) return ABookmark;
  const std::size_t hash = AParams.find(u'#');
  return hash == std::u16string_view::npos ? std::u16string_view() : AParams.substr(hash + 1);
}
/// The same of a record's bookmark and params.
inline std::u16string_view Fragment(const IdURI::TIdURI& AURI) noexcept {
  return Fragment(AURI.Bookmark(), AURI.Params());
}

} // namespace IdURI
