// Text helpers of the URI module, internal to it. Positions are 1-based and
// 0 means "not found", which keeps the parse close to its description.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace IdURI::detail {

using Text = std::u16string_view;

// First position of ACh in AText; 0 if it does not occur.
inline std::size_t Pos(char16_t ACh, Text AText) noexcept {
  const std::size_t p = AText.find(ACh);
  return p == Text::npos ? 0 : p + 1;
}

// Cuts AText at the first ADelim: returns what precedes it and leaves in
// AText what follows it. Without ADelim, returns all of AText and empties it.
inline Text Fetch(Text& AText, char16_t ADelim) noexcept {
  const std::size_t p = AText.find(ADelim);
  if (p == Text::npos) {
    const Text all = AText;
    AText = {};
    return all;
  }
  const Text before = AText.substr(0, p);
  AText.remove_prefix(p + 1);
  return before;
}

// Last position that holds a "/", by a backward scan; 0 if none. Plain
// equality: the locale-aware comparison it stands for ranks no other
// character equal to "/" in the locales the program is used with.
inline std::size_t RPosSlash(Text AText) noexcept {
  const std::size_t p = AText.rfind(u'/');
  return p == Text::npos ? 0 : p + 1;
}

} // namespace IdURI::detail
