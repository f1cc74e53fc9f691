/*
 * Finds the nearest name by computing an edit distance to each candidate and keeping the smallest
 * one under a limit that grows with the word's length.
 */
#include "cli/Suggest.h"

#include <algorithm>

namespace urlkit {

namespace {

constexpr char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::size_t EditDistance(std::string_view A, std::string_view B) {
  // Three rows of the table, the one before the last for the swaps.
  std::vector<std::size_t> before(B.size() + 1), last(B.size() + 1), row(B.size() + 1);
  // Making the first j characters of B from nothing takes j insertions.
  for (std::size_t j = 0; j <= B.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= A.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= B.size(); ++j) {
      const bool same = Lower(A[i - 1]) == Lower(B[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      // For "hots" and "host" at i = j = 4 the last two letters are crossed, so the cost is
      // before[2] + 1 = 1.
      if (i > 1 && j > 1 && Lower(A[i - 1]) == Lower(B[j - 2]) && Lower(A[i - 2]) == Lower(B[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[B.size()];
}

std::optional<std::string> NearestName(std::string_view AWord, const std::vector<std::string>& ACandidates) {
  // Five characters allow 1 edit, six allow 2. An exact match ends the search, but "HOST" against
  // "host" is a candidate at distance 0.
  const std::size_t limit = std::max<std::size_t>(1, AWord.size() / 3);
  std::optional<std::string> best;
  std::size_t bestDistance = limit + 1;
  for (const std::string& name : ACandidates) {
    if (name == AWord) return std::nullopt;
    const std::size_t d = EditDistance(AWord, name);
    if (d < bestDistance) {
      best = name;
      bestDistance = d;
    }
  }
  return best;
}

} // namespace urlkit
