// The rows of the benchmark table. Each row is one pass over its input set;
// the same pass runs under Google Benchmark for time and under callgrind for
// instructions, so the two columns measure the same work.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bench/Corpus.h"

namespace bench {

struct TRow {
  std::string Name;  // "parse/TIdURI": group, then who does the work
  bool Peer = false; // a library we compare against
  // One pass over the inputs; returns the number of items processed.
  std::size_t (*Pass)() = nullptr;
  // The inputs: their UTF-8 bytes give the MB/s column, their name the label.
  const TCorpus& (*Input)() = nullptr;
};

// Adds a row; called from the static initialisers of the row sources.
bool AddRow(TRow ARow);
const std::vector<TRow>& Rows();

} // namespace bench
