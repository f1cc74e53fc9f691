// uri_bench: every row of the benchmark table in one process, over one
// corpus (bench/Corpus.h).
//
//   uri_bench [Google Benchmark flags]   time every row
//   uri_bench --rows                     list the row names
//   uri_bench --instructions=ROW         one pass of ROW with callgrind
//                                        collecting, for instructions/item
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "bench/Corpus.h"
#include "bench/Rows.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

void Time(benchmark::State& AState, const bench::TRow& ARow) {
  ARow.Pass(); // warm: the corpus loads and caches fill outside the timing
  const std::uint64_t allocs0 = bench::Allocations();
  std::size_t items = 0;
  for (auto _ : AState) items += ARow.Pass();
  const std::uint64_t allocs = bench::Allocations() - allocs0;
  AState.SetItemsProcessed(static_cast<std::int64_t>(items));
  AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * ARow.Input().bytes));
  AState.counters["ns/item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // operator new only: C libraries that call malloc directly show 0.
  AState.counters["allocs/item"] = static_cast<double>(allocs) / static_cast<double>(items);
  AState.counters["peer"] = ARow.Peer ? 1 : 0; // for bench/report.py
  AState.SetLabel(ARow.Input().name);
}

std::vector<const bench::TRow*> Sorted() {
  std::vector<const bench::TRow*> rows;
  for (const bench::TRow& r : bench::Rows()) rows.push_back(&r);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->Name < b->Name; });
  return rows;
}

int Instructions(const char* AName) {
  for (const bench::TRow* row : Sorted()) {
    if (row->Name != AName) continue;
    row->Pass(); // warm-up, not collected
    CALLGRIND_TOGGLE_COLLECT;
    const std::size_t items = row->Pass();
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%s items=%zu\n", AName, items);
    return 0;
  }
  std::fprintf(stderr, "uri_bench: no row '%s' (see --rows)\n", AName);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0) {
      for (const bench::TRow* row : Sorted()) std::printf("%s\n", row->Name.c_str());
      return 0;
    }
    if (std::strncmp(argv[i], "--instructions=", 15) == 0) return Instructions(argv[i] + 15);
  }
  for (const bench::TRow* row : Sorted())
    benchmark::RegisterBenchmark(row->Name.c_str(), [row](benchmark::State& s) { Time(s, *row); });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
