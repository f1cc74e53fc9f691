// "Did you mean": the known name nearest to a mistyped one, for the hints
// after an unknown command, option or placeholder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urlkit {

// The edit distance of A and B, ASCII letters compared without case: the
// fewest insertions, deletions, substitutions and swaps of two neighbours
// that turn one into the other ("hots" to "host" is 1, as is "parnets" to
// "parents").
std::size_t EditDistance(std::string_view A, std::string_view B);

// The candidate nearest to AWord, when it is near enough to be a slip of
// the fingers: at most one edit per three characters of AWord, and at
// least one. The first of equally near candidates wins; none when AWord
// is one of them or none is near.
std::optional<std::string> NearestName(std::string_view AWord, const std::vector<std::string>& ACandidates);

} // namespace urlkit
