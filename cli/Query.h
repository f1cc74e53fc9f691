// The key=value pairs of a URL's parameters, as parse's "query" array and
// get's {query:KEY} read them.
#pragma once

#include <string_view>

namespace urlkit {

// Calls AOnPair(key, value) for each pair of AParams (the raw text after
// "?"), in order: the text is split at every "&", each piece at its first
// "=". A piece without "=" is a key with an empty value; an empty piece
// (from "&&", or a leading or trailing "&") is skipped, as browsers do.
// Nothing is decoded: "+" and "%XX" stay as written. No pairs for empty
// AParams.
template <class TOnPair>
void ForEachQueryPair(std::u16string_view AParams, TOnPair&& AOnPair) {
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

} // namespace urlkit
