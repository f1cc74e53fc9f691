/*
 * Keeps the rows in a function-local static, so AddRow works whichever static initialiser runs
 * first.
 */
#include "bench/Rows.h"

namespace bench {

namespace {
std::vector<TRow>& Registry() {
  static std::vector<TRow> rows;
  return rows;
}
} // namespace

bool AddRow(TRow ARow) {
  Registry().push_back(std::move(ARow));
  return true;
}

const std::vector<TRow>& Rows() { return Registry(); }

} // namespace bench
