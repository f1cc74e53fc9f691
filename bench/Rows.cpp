#include "bench/Rows.h"

namespace bench {

namespace {
std::vector<Row>& Registry() {
  static std::vector<Row> rows;
  return rows;
}
} // namespace

bool AddRow(Row ARow) {
  Registry().push_back(std::move(ARow));
  return true;
}

const std::vector<Row>& Rows() { return Registry(); }

} // namespace bench
