// Shell-style patterns for query keys (--keep-query, --drop-query).
//
//   TGlob(u"utm_*").Matches(u"utm_source")   // true
//   TGlob(u"utm_*").Matches(u"UTM_source")   // false: case counts
//   TGlob(u"id?").Matches(u"id7")            // true
//   TGlob(u"[!a-c]x").Matches(u"dx")          // true
//   TGlob(u"filter\\[0\\]").Matches(u"filter[0]")  // true
#pragma once

#include <string>
#include <string_view>

namespace urlkit {

// A pattern: "*" stands for any run of characters (none too), "?" for one
// character, "[...]" for one character of the set ("a-z" a range, "!" or
// "^" first for the characters not in it, "]" first for itself), and "\"
// makes the character after it stand for itself. A "[" without its "]"
// and a "\" at the end stand for themselves. Every other character stands
// for itself, letter case included. The whole text must match. Characters
// are code points: a surrogate pair is one.
class TGlob {
public:
  explicit TGlob(std::u16string_view APattern);

  bool Matches(std::u16string_view AText) const noexcept;

private:
  std::u16string FPattern;
  bool FLiteral = false; // no "*", "?", "[" or "\": a plain comparison
};

} // namespace urlkit
